/*
 * Asks a NamedControl again and again through in() and checks that it answers with the child that
 * bears its name in the given clip at that moment, or with null when none does. The fixture's
 * Holder clip swaps one title for another between frames and nests a clip with a title of its own.
 * The tests move frames, rename and remove children and switch clips between questions.
 */
#include "StageFixture.h"

#include "platform/stage/NamedControl.h"

namespace {

class NamedControlTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout(R"(
clip Holder frames=3
text title frames=1-2 at=0,0 size=100,20 text="first"
text title frames=3 at=0,0 size=100,20 text="third"
rect bar frames=all at=0,30 size=10,10 fill=#000000
clip inner frames=all at=0,50 class=Inner
)");
        addLayout("clip Inner frames=1\ntext title frames=1 at=0,0 size=100,20 text=\"inner\"\n",
                  "inner.layout");
        root = start("Holder");
        ASSERT_NE(root, nullptr);
    }
    stage::Clip* root = nullptr;
};

TEST_F(NamedControlTest, findsWhatAFreshLookUpFindsAfterEveryChangeOfTheChildren) {
    stage::NamedControl<stage::TextField> title("title");
    ASSERT_NE(title.in(*root), nullptr);
    EXPECT_EQ(title.in(*root)->text(), "first");
    stage::TextField* first = title.in(*root);

    root->gotoAndStop(2); // the same text spans frames 1 and 2
    EXPECT_EQ(title.in(*root), first);

    root->gotoAndStop(3); // another text of that name takes its place
    ASSERT_NE(title.in(*root), nullptr);
    EXPECT_EQ(title.in(*root)->text(), "third");
    EXPECT_EQ(title.in(*root), root->text("title"));

    // No child comes or goes here, only a name changes, so the answer has to follow renames too.
    title.in(*root)->setName("gone");
    EXPECT_EQ(title.in(*root), nullptr);

    stage::NamedControl<stage::DisplayObject> named("title");
    EXPECT_EQ(named.in(*root), nullptr);
    stage::DisplayObject* bar = root->child("bar");
    bar->setName("title");
    EXPECT_EQ(named.in(*root), bar);
    // The text is called gone by now, so the child removed under this name is bar itself.
    root->removeChild(root->child("title"));
    EXPECT_EQ(named.in(*root), nullptr);
}

TEST_F(NamedControlTest, oneLookUpUsedOnTwoClipsFindsEachClipsOwnControl) {
    stage::Clip* inner = root->clip("inner");
    ASSERT_NE(inner, nullptr);
    stage::NamedControl<stage::TextField> title("title");
    // The second round asks root straight after inner, so an answer kept for the wrong clip would
    // show as the wrong text.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(title.in(*root), nullptr);
        EXPECT_EQ(title.in(*root)->text(), "first");
        ASSERT_NE(title.in(*inner), nullptr);
        EXPECT_EQ(title.in(*inner)->text(), "inner");
    }
}

} // namespace
