/*
 * Slides a content clip under a mask by setting its y to minus the offset. Keys, the wheel and
 * code use scrollTo, which clamps; drags and throws call setOffset directly, so an elastic drag
 * can leave the range for a while. setOffset moves the content, then runs offsetChanged, then the
 * scroll handler. A drag goes through pressWithin, dragBegan, dragMoved and dragEnded, gathering
 * the samples from which the release speed is measured.
 */
#include "platform/stage/ScrollView.h"

#include "platform/stage/Fling.h"
#include "platform/stage/RowList.h"
#include "platform/stage/ScrollStop.h"
#include "platform/stage/Stage.h"

#include <algorithm>
#include <cmath>

namespace stage {

ScrollView::ScrollView() {
    setFocusStop(std::make_unique<ScrollStop>(*this));
    onFrame(1, [this] { build(); });
}

void ScrollView::configure(const PlacedControl& placed) {
    m_contentClass = placed.property("content");
    m_elastic = placed.hasFlag("elastic");
}

void ScrollView::build() {
    if (m_content) {
        return;
    }
    // Behind the content, so that a press between rows still reaches the view.
    m_hitArea = std::make_shared<Shape>();
    m_hitArea->setSize(width(), height());
    addChild(m_hitArea, ChildLifetime::Clip);
    m_content = std::make_shared<Clip>();
    m_content->setName("content");
    addChild(m_content, ChildLifetime::Clip);
    m_mask = std::make_shared<Shape>();
    m_mask->setSize(width(), height());
    addChild(m_mask, ChildLifetime::Clip);
    m_content->setMask(m_mask);
    if (!m_contentClass.empty() && stage()) {
        if (auto inner = stage()->createClip(m_contentClass, body())) {
            m_content->addChild(inner, ChildLifetime::Clip);
        }
    }
    offsetChanged();
}

// An extent that was set wins over the measured one. Measuring takes the bottom edge, so content
// starting at y 20 and 500 tall counts as 520.
double ScrollView::contentExtent() const {
    if (m_contentExtent >= 0) {
        return m_contentExtent;
    }
    if (!m_content) {
        return 0;
    }
    const Rect bounds = m_content->localBounds();
    return bounds.isEmpty() ? 0 : std::max(0.0, bounds.y + bounds.height);
}

void ScrollView::setContentExtent(double extent) {
    m_contentExtent = extent;
    scrollTo(m_offset);
}

double ScrollView::maxScrollOffset() const {
    return std::max(0.0, contentExtent() - height());
}

void ScrollView::setOffset(double offset) {
    // An equal offset is not enough to stop here: one set before the content existed has not moved
    // it yet.
    if (offset == m_offset && m_content && m_content->y() == -offset) {
        return;
    }
    m_offset = offset;
    if (m_content) {
        m_content->setPosition(0, -offset);
    }
    offsetChanged();
    if (m_onScroll) {
        auto onScroll = m_onScroll;
        onScroll(m_offset);
    }
}

void ScrollView::scrollTo(double offset) {
    setOffset(std::clamp(offset, 0.0, maxScrollOffset()));
}

void ScrollView::scrollToAnimated(double offset, double durationMs, Easing easing) {
    if (!stage()) {
        scrollTo(offset);
        return;
    }
    const double target = std::clamp(offset, 0.0, maxScrollOffset());
    m_motion.start(
        *stage(),
        TweenOptions{m_offset, target, durationMs, easing, [this](double value) { setOffset(value); }, {}});
}

void ScrollView::throwWith(double velocity) {
    const double limit = maxScrollOffset();
    const bool outside = m_offset < 0 || m_offset > limit;
    // A release slower than 1 unit per second does nothing inside the range, but content beyond an
    // end must still travel back.
    if (!stage() || (std::abs(velocity) < 1 && !outside)) {
        return;
    }
    const Fling fling(velocity);
    // The clamp shortens the way, not the time: from 450 with a limit of 500, a fling of 200 ends
    // at 500.
    const double target = std::clamp(m_offset + fling.distance(), 0.0, limit);
    // Content left beyond an end by a drag settles back in kSettleMs.
    const double durationMs = outside && fling.speed() < 1 ? kSettleMs : fling.durationMs();
    m_motion.start(
        *stage(),
        TweenOptions{
            m_offset, target, durationMs, Easing::QuintOut, [this](double value) { setOffset(value); }, {}});
}

double ScrollView::velocity() const {
    if (m_samples.empty() || !stage()) {
        return 0;
    }
    const std::int64_t now = stage()->monotonicMs();
    // The oldest sample inside the window; a pointer that stood still longer has only its last one.
    const Sample* reference = &m_samples.back();
    for (const Sample& s : m_samples) {
        if (now - s.atMs <= kVelocityWindowMs) {
            reference = &s;
            break;
        }
    }
    const double elapsedMs = static_cast<double>(now - reference->atMs);
    if (elapsedMs <= 0) {
        return 0;
    }
    // From 200 to 230 in 50 ms is 600 units per second.
    return (m_offset - reference->offset) * 1000 / elapsedMs;
}

void ScrollView::sample() {
    const std::int64_t now = stage()->monotonicMs();
    m_samples.push_back({now, m_offset});
    while (m_samples.size() > 1 && now - m_samples.front().atMs > kVelocityWindowMs) {
        m_samples.pop_front();
    }
}

// Pressed at y 200 with offset 100, the grab is 300, so a pointer at 150 wants offset 150. With
// elastic edges and a limit of 500, a wanted 560 gives 530 and a wanted -40 gives -20.
double ScrollView::offsetForPointer(double pointerY) const {
    const double wanted = m_grab - pointerY;
    if (!m_elastic) {
        return std::clamp(wanted, 0.0, maxScrollOffset());
    }
    const double limit = maxScrollOffset();
    if (wanted < 0) {
        return wanted / 2;
    }
    if (wanted > limit) {
        return limit + (wanted - limit) / 2;
    }
    return wanted;
}

void ScrollView::pressWithin(Point) {
    stopThrow();
    // The press is the first sample: the first move's speed counts from it.
    m_samples.clear();
    sample();
}

void ScrollView::dragBegan(Point pressedAt, Point now) {
    m_dragging = true;
    // Taken from the press, not from where the drag was recognised, so the point under the pointer
    // stays under it.
    m_grab = m_offset + pressedAt.y;
    dragMoved(now);
}

void ScrollView::dragMoved(Point now) {
    if (!m_dragging) {
        return;
    }
    setOffset(offsetForPointer(now.y));
    sample();
}

void ScrollView::dragEnded(Point now) {
    if (!m_dragging) {
        return;
    }
    setOffset(offsetForPointer(now.y));
    // Read after the last move, so that it counts, and before the samples are cleared.
    const double releasedAt = velocity();
    m_dragging = false;
    m_samples.clear();
    // With a handler set, nothing is thrown or settled here; that is left to the handler.
    if (m_onRelease) {
        auto onRelease = m_onRelease;
        onRelease(releasedAt);
        return;
    }
    throwWith(releasedAt);
}

std::shared_ptr<Clip> createToolkitClip(const std::string& className) {
    if (className == "ScrollView") {
        return std::make_shared<ScrollView>();
    }
    if (className == "RowList") {
        return std::make_shared<RowList>();
    }
    return nullptr;
}

// Must name the same classes as createToolkitClip.
bool isToolkitClip(const std::string& className) {
    return className == "ScrollView" || className == "RowList";
}

bool ScrollView::wheelScrolled(double delta) {
    if (maxScrollOffset() <= 0) {
        return false;
    }
    // A throw still running would overwrite the wheel's offset on its next step.
    stopThrow();
    scrollTo(m_offset - delta);
    return true;
}

} // namespace stage
