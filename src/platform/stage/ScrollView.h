#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/Scrollable.h"
#include "platform/stage/Tween.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace stage {

// A vertical window onto content taller than it: the content is clipped to the window (drawn and hit-tested
// only there), moved by a pixel offset, dragged by the pointer, scrolled by the wheel and thrown on release.
//
// A layout places one as a clip of class ScrollView with its size as the window, optionally naming the
// class of its content and whether its edges give:
//
//     clip wall at=20,100 size=440,300 class=ScrollView content=CommentText elastic
//
// or code adds one and fills content(). Its parts exist once it is on the stage (its first frame).
//
// Dragging: the content follows the pointer, clamped to the scroll range, or, with elastic edges, moving
// half the pointer's distance beyond either end. The velocity is measured from the pointer samples of the
// last kVelocityWindowMs. On release the content is thrown (see throwWith); a handler set with
// setOnRelease takes the release instead. A press stops a throw under way.
class ScrollView : public Clip, public Scrollable {
public:
    static constexpr double kVelocityWindowMs = 100;
    static constexpr double kSettleMs = 300;

    ScrollView();
    static std::vector<ControlRequirement> requiredControls() { return {}; }

    // The clip that scrolls; add rows and texts to it. Null before the view is on the stage.
    Clip* content() const { return m_content.get(); }

    // Scrollable
    double scrollOffset() const override { return m_offset; }
    double maxScrollOffset() const override;
    double viewExtent() const override { return height(); }
    void scrollTo(double offset) override;
    // Scrolls there over a duration on the frame clock.
    void scrollToAnimated(double offset, double durationMs, Easing easing = Easing::CubicInOut);

    // How tall the content is; by default the bottom edge of what content() holds.
    virtual double contentExtent() const;
    // Overrides the measured content height (a list that knows its rows); a negative value measures again.
    void setContentExtent(double extent);

    bool elastic() const { return m_elastic; }
    void setElastic(bool elastic) { m_elastic = elastic; }

    // Throws the content at a velocity (design units per second, positive to scroll towards the end): it
    // slows as a Fling does and comes to rest inside the scroll range, with a quintic ease-out, in
    // Fling::kShortestMs..kLongestMs. Content beyond an end settles back into the range.
    void throwWith(double velocity);
    void stopThrow() { m_motion.stop(); }
    bool isThrowing() const { return m_motion.isRunning(); }

    // The drag velocity now, in design units per second of offset, from the recent pointer samples.
    double velocity() const;

    void setOnRelease(std::function<void(double velocity)> handler) { m_onRelease = std::move(handler); }
    // Runs after every change of the offset.
    void setOnScroll(std::function<void(double offset)> handler) { m_onScroll = std::move(handler); }

    Rect localBounds() const override { return {0, 0, width(), height()}; }

protected:
    void configure(const PlacedControl& placed) override;
    // Runs after the offset changed, before the scroll handler.
    virtual void offsetChanged() {}
    // Places the offset without clamping (elastic drags, throws).
    void setOffset(double offset);

    bool claimsDrags() const override { return true; }
    void pressWithin(Point) override;
    void dragBegan(Point pressedAt, Point now) override;
    void dragMoved(Point now) override;
    void dragEnded(Point now) override;
    bool wheelScrolled(double delta) override;

private:
    struct Sample {
        std::int64_t atMs;
        double offset;
    };
    void build();
    double offsetForPointer(double pointerY) const;
    void sample();

    std::shared_ptr<Shape> m_hitArea;
    std::shared_ptr<Clip> m_content;
    std::shared_ptr<Shape> m_mask;
    std::string m_contentClass;
    double m_offset = 0;
    double m_contentExtent = -1;
    bool m_elastic = false;
    bool m_dragging = false;
    double m_grab = 0; // offset plus pointer y at the drag's start
    std::deque<Sample> m_samples;
    Tween m_motion;
    std::function<void(double)> m_onRelease;
    std::function<void(double)> m_onScroll;
};

// Clips the toolkit itself runs, placed by class name like any other (ScrollView); nullptr for other names.
std::shared_ptr<Clip> createToolkitClip(const std::string& className);
bool isToolkitClip(const std::string& className);

} // namespace stage
