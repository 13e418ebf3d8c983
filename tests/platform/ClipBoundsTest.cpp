/*
 * Checks that a clip's measured bounds stay right when something beneath it changes. Three levels
 * are nested, root, box and inner, and the changes are made low down while the bounds are read
 * higher up. The steps build on one another, so each expected rectangle depends on all the changes
 * before it.
 */
#include "StageFixture.h"

namespace {

class ClipBoundsTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout("clip Root frames=1\nclip box frames=all at=100,100 class=Box\n");
        addLayout(
            "clip Box frames=1\nrect a at=0,0 size=10,10 fill=#ffffff\nclip inner at=50,50 class=Inner\n",
            "box.layout");
        addLayout("clip Inner frames=1\nrect b at=0,0 size=20,20 fill=#ffffff\n", "inner.layout");
        root = start("Root");
        ASSERT_NE(root, nullptr);
        box = root->clip("box");
        ASSERT_NE(box, nullptr);
        inner = box->clip("inner");
        ASSERT_NE(inner, nullptr);
    }
    stage::Clip* root = nullptr;
    stage::Clip* box = nullptr;
    stage::Clip* inner = nullptr;
};

void expectRect(const stage::Rect& got, const stage::Rect& want) {
    // Exact comparison is fine for these cases, since every coordinate is a whole number.
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

// A clip measures its children once and keeps the figure: each change below it, however deep, must show.
TEST_F(ClipBoundsTest, aClipsBoundsFollowEveryChangeBelowIt) {
    // Box sits at 100,100 and inner at 50,50 within it, with a 20 wide square: 50 + 20 = 70 each
    // way. Reading here also makes the clips measure once, so the later steps test a figure
    // already kept.
    expectRect(root->localBounds(), {100, 100, 70, 70});
    stage::DisplayObject* b = inner->child("b");

    b->setSize(40, 40);
    expectRect(box->localBounds(), {0, 0, 90, 90});
    expectRect(root->localBounds(), {100, 100, 90, 90});

    inner->setVisible(false);
    expectRect(root->localBounds(), {100, 100, 10, 10});
    b->setPosition(100, 0); // while hidden
    expectRect(root->localBounds(), {100, 100, 10, 10});
    // The move made while hidden counts now: the right edge is 50 + 100 + 40 = 190, and the bottom
    // 50 + 40 = 90.
    inner->setVisible(true);
    expectRect(root->localBounds(), {100, 100, 190, 90});

    box->child("a")->setMask(inner->shared_from_this());
    expectRect(box->localBounds(), {0, 0, 10, 10}); // a mask counts for nothing
    // Inner remains a mask after the object it masked is gone, so box has nothing left to measure,
    // wherever inner is moved.
    box->removeChild(box->child("a"));
    box->child("inner")->setPosition(0, 0);
    EXPECT_TRUE(box->localBounds().isEmpty());
    inner->setPosition(10, 10);
    EXPECT_TRUE(root->localBounds().isEmpty()) << "only the mask is left";
}

} // namespace
