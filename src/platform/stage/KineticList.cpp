#include "platform/stage/KineticList.h"

#include "platform/stage/Fling.h"
#include "platform/stage/RowStop.h"
#include "platform/stage/ShownText.h"
#include "platform/stage/Stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace stage {

// The part of the owner that takes the list's presses and drags: the window's hit area, the content and the
// mask over it. It claims drags, so a drag begun on a row is the list's.
class KineticList::Window : public Clip {
public:
    explicit Window(KineticList& list) : m_list(&list) {}
    void forget() {
        m_list = nullptr;
        setFocusStop(nullptr);
    }

protected:
    bool claimsDrags() const override { return true; }
    void pressWithin(Point at) override {
        if (m_list) {
            m_list->pressed(at);
        }
    }
    void dragBegan(Point, Point now) override {
        if (m_list) {
            m_list->m_dragging = true;
            m_list->moved(now);
        }
    }
    void dragMoved(Point now) override {
        if (m_list && m_list->m_dragging) {
            m_list->moved(now);
        }
    }
    void dragEnded(Point now) override {
        if (m_list && m_list->m_dragging) {
            m_list->released(now);
        }
    }
    bool wheelScrolled(double delta) override { return m_list && m_list->wheeled(delta); }

private:
    KineticList* m_list;
};

KineticList::KineticList(Clip& owner, KineticGeometry geometry, StopRole role)
    : m_owner(owner), m_geometry(geometry), m_role(role) {}

KineticList::KineticList(Clip& owner, std::string windowName, StopRole role)
    : m_owner(owner), m_role(role), m_windowName(std::move(windowName)) {}

bool KineticList::readGeometryFromLayout() {
    const DisplayObject* window = m_owner.child(m_windowName);
    const PlacedControl* line = window ? m_owner.placementOf(window) : nullptr;
    if (!line) {
        m_owner.log(m_owner.className() + ": no '" + m_windowName + "' in the layout for the list's window");
        return false;
    }
    auto number = [line](const char* key) { return std::strtod(line->property(key, "0").c_str(), nullptr); };
    m_geometry = {{window->x(), window->y(), window->width(), window->height()},
                  number("row-x"),
                  number("first-row-y"),
                  number("row-spacing")};
    return true;
}

KineticList::~KineticList() {
    if (m_window) {
        m_window->forget();
    }
}

void KineticList::setUp() {
    if (!m_windowName.empty() && !readGeometryFromLayout()) {
        return;
    }
    stopThrow();
    if (m_window) {
        m_window->forget();
        m_owner.removeChild(m_window.get());
    }
    m_dragging = false;
    m_rows = 0;
    const Rect& w = m_geometry.window;
    m_window = std::make_shared<Window>(*this);
    m_window->setName("kinetic");
    m_window->setFocusStop(std::make_unique<RowStop>(*this, m_role));
    m_window->setReaderLabel(m_readerLabel);
    // On the stage first: what is added to it then is on the stage too (and row clips start).
    m_owner.addChild(m_window, ChildLifetime::Clip);
    // Behind the content, so that a press between rows still reaches the list.
    auto hitArea = std::make_shared<Shape>();
    hitArea->setName("window");
    hitArea->setPosition(w.x, w.y);
    hitArea->setSize(w.width, w.height);
    m_window->addChild(hitArea, ChildLifetime::Clip);
    m_content = std::make_shared<Clip>();
    m_content->setName("content");
    m_content->setPosition(w.x, w.y);
    m_window->addChild(m_content, ChildLifetime::Clip);
    auto mask = std::make_shared<Shape>();
    mask->setName("mask");
    mask->setPosition(w.x, w.y);
    mask->setSize(w.width, w.height);
    m_window->addChild(mask, ChildLifetime::Clip);
    m_content->setMask(mask);
}

void KineticList::addRow(std::shared_ptr<Clip> row) {
    if (!m_content || !row) {
        return;
    }
    row->setPosition(m_geometry.rowX, m_geometry.firstRowY + m_geometry.rowSpacing * m_rows);
    Clip* added = row.get();
    m_content->addChild(std::move(row), ChildLifetime::Clip);
    ++m_rows;
    showIfInWindow(*added);
}

double KineticList::contentY() const {
    return m_content ? m_content->y() : top();
}

double KineticList::overlap() const {
    if (!m_content) {
        return 0;
    }
    // Measured row by row: rows outside the window are hidden, and a clip's bounds leave hidden children out.
    double height = 0;
    for (const auto& row : m_content->children()) {
        const Rect bounds = row->localBounds();
        if (!bounds.isEmpty()) {
            height = std::max(height, row->y() + bounds.y + bounds.height);
        }
    }
    return std::max(0.0, height - m_geometry.window.height);
}

void KineticList::showIfInWindow(DisplayObject& row) const {
    const Rect bounds = row.localBounds();
    const double rowTop = contentY() + row.y() + bounds.y;
    // A row with nothing to measure yet (its picture still coming) counts as one spacing high.
    const double rowBottom = rowTop + (bounds.isEmpty() ? m_geometry.rowSpacing : bounds.height);
    const Rect& w = m_geometry.window;
    row.setVisible(rowBottom > w.y && rowTop < w.y + w.height);
}

std::int64_t KineticList::now() const {
    return m_owner.stage() ? m_owner.stage()->monotonicMs() : 0;
}

void KineticList::stopThrow() {
    m_throw.stop();
    m_settle.stop();
}

void KineticList::pressed(Point at) {
    stopThrow();
    m_dragging = false;
    m_y1 = m_y2 = contentY();
    m_grabOffset = at.y - contentY();
    m_overlapAtPress = overlap();
    m_t1 = m_t2 = m_lastMoveMs = now();
}

void KineticList::moved(Point at) {
    const double target = at.y - m_grabOffset;
    const double bottom = top() - m_overlapAtPress;
    double y = target;
    if (target > top()) {
        y = (target + top()) / 2;
    } else if (target < bottom) {
        y = (target + bottom) / 2;
    }
    const std::int64_t t = now();
    if (y != contentY()) {
        m_lastMoveMs = t;
    }
    // Moving the content asks the window for a repaint on this very event, not at the next frame tick.
    moveContentTo(y);
    sampleIfDue(t);
}

void KineticList::sampleIfDue(std::int64_t t) {
    if (static_cast<double>(t - m_t2) > kSampleIntervalMs) {
        m_y2 = m_y1;
        m_t2 = m_t1;
        m_y1 = contentY();
        m_t1 = t;
    }
}

void KineticList::released(Point at) {
    moved(at);
    m_dragging = false;
    m_releaseVelocity = velocityAtRelease(now());
    throwWith(m_releaseVelocity);
}

double KineticList::velocityAtRelease(std::int64_t t) const {
    // Two samples taken while the finger moved would still carry that speed after it stopped.
    if (static_cast<double>(t - m_lastMoveMs) > kSampleIntervalMs) {
        return 0;
    }
    const double elapsed = static_cast<double>(t - m_t2) / 1000;
    return elapsed > 0 ? (contentY() - m_y2) / elapsed : 0;
}

void KineticList::moveContentTo(double y) {
    if (!m_content || y == m_content->y()) {
        return;
    }
    m_content->setPosition(m_geometry.window.x, y);
    // Rows outside the window cost neither drawing nor hit-testing.
    for (const auto& row : m_content->children()) {
        showIfInWindow(*row);
    }
}

void KineticList::throwWith(double velocity) {
    stopThrow();
    Stage* stage = m_owner.stage();
    if (!stage || !m_content) {
        return;
    }
    const double y0 = contentY();
    const double high = top();
    const double low = top() - overlap();
    const Fling fling(velocity);
    const double target = y0 + fling.distance();
    const double limit = std::clamp(target, low, high);
    const bool startsOutside = y0 > high || y0 < low;

    if (startsOutside && (fling.speed() < 1 || std::clamp(y0, low, high) == limit)) {
        settleBackFrom(y0, std::clamp(y0, low, high));
        return;
    }
    if (fling.speed() < 1) {
        return;
    }
    if (target == limit) {
        m_throw.start(
            *stage,
            {y0, target, fling.durationMs(), Easing::QuintOut, [this](double y) { moveContentTo(y); }, {}});
        return;
    }
    // Past an end: carry on beyond it by a bounded stretch, then come back to it.
    const double direction = target > limit ? 1 : -1;
    const double overshoot = std::min(std::abs(target - limit), m_geometry.window.height / 8);
    const double turn = limit + direction * overshoot;
    m_throw.start(*stage, {y0, turn, fling.durationMsToTravel(turn - y0), Easing::QuintOut,
                           [this](double y) { moveContentTo(y); },
                           [this, turn, limit] { settleBackFrom(turn, limit); }});
}

void KineticList::settleBackFrom(double y, double limit) {
    Stage* stage = m_owner.stage();
    if (!stage) {
        return;
    }
    // The further out, the longer the way back, within the overshoot's second.
    const double ms = std::clamp(std::abs(y - limit) * 4, Fling::kShortestMs, kLongestOvershootMs);
    m_settle.start(*stage, {y, limit, ms, Easing::CubicOut, [this](double v) { moveContentTo(v); }, {}});
}

Clip* KineticList::window() const {
    return m_window.get();
}

DisplayObject* KineticList::row(int index) const {
    if (!m_content || index < 0 || index >= static_cast<int>(m_content->children().size())) {
        return nullptr;
    }
    return m_content->children()[static_cast<std::size_t>(index)].get();
}

std::string KineticList::rowLabel(int index) const {
    const DisplayObject* shown = row(index);
    return shown ? shownText(*shown) : std::string();
}

int KineticList::rowsPerPage() const {
    const double spacing = m_geometry.rowSpacing > 0 ? m_geometry.rowSpacing : m_geometry.window.height;
    return std::max(1, static_cast<int>(std::floor(m_geometry.window.height / spacing)));
}

void KineticList::showRow(int index) {
    DisplayObject* shown = row(index);
    if (!shown) {
        return;
    }
    stopThrow();
    const Rect bounds = shown->localBounds();
    const double height = bounds.isEmpty() ? m_geometry.rowSpacing : bounds.height;
    const double rowTop = contentY() + shown->y() + bounds.y;
    const Rect& w = m_geometry.window;
    double y = contentY();
    if (rowTop < w.y) {
        y += w.y - rowTop;
    } else if (rowTop + height > w.y + w.height) {
        // A row taller than the window shows from its top.
        y -= std::min(rowTop - w.y, rowTop + height - (w.y + w.height));
    }
    moveContentTo(std::clamp(y, top() - overlap(), top()));
    if (Stage* stage = m_owner.stage()) {
        stage->markChanged(); // the ring moves with the selection
    }
}

void KineticList::chooseRow(int index) {
    const auto area = rowArea(index);
    if (Stage* stage = m_owner.stage(); stage && area) {
        stage->tapAt(area->centre());
    }
}

std::optional<Rect> KineticList::rowArea(int index) const {
    const DisplayObject* shown = row(index);
    if (!shown || !shown->visible() || !m_window) {
        return std::nullopt;
    }
    // The part of the row inside the window: a tap there reaches it, and the ring stays in view.
    const Rect bounds = shown->globalBounds();
    const Point origin = m_window->globalPosition();
    const Rect& w = m_geometry.window;
    const double top = std::max(bounds.y, origin.y + w.y);
    const double bottom = std::min(bounds.y + bounds.height, origin.y + w.y + w.height);
    if (bottom <= top) {
        return std::nullopt;
    }
    return Rect{bounds.x, top, bounds.width, bottom - top};
}

bool KineticList::wheeled(double delta) {
    if (!m_content || m_dragging) {
        return false;
    }
    const double low = top() - overlap();
    if (low >= top()) {
        return false;
    }
    stopThrow();
    moveContentTo(std::clamp(contentY() + delta, low, top()));
    return true;
}

} // namespace stage
