/*
 * Simulates web views as a list of visited addresses and hands them out from a factory. The
 * factory keeps plain pointers to views the app owns, and each view takes its own pointer out when
 * destroyed.
 */
#include "platform/fake/FakeRichWebViews.h"

#include <algorithm>

namespace fake {
namespace {

// Removes itself from the factory's list of live views when the app lets it go.
class TrackedView : public FakeRichWebView {
public:
    explicit TrackedView(std::weak_ptr<std::vector<FakeRichWebView*>> live) : m_live(std::move(live)) {}
    ~TrackedView() override {
        if (auto live = m_live.lock()) {
            live->erase(std::remove(live->begin(), live->end(), this), live->end());
        }
    }

private:
    // Weak, so a view that outlives the factory finds no list and skips the removal.
    std::weak_ptr<std::vector<FakeRichWebView*>> m_live;
};

} // namespace

void FakeRichWebView::open(const std::string& url, int atX, int atY, int width, int height) {
    x = atX;
    y = atY;
    widthPx = width;
    heightPx = height;
    m_open = true;
    // Opening starts a new history, so there is nothing to go back to until follow() is called.
    m_history = {url};
}

void FakeRichWebView::goBack() {
    // The first page always stays: a, b becomes a, and a further call changes nothing.
    if (m_history.size() > 1) {
        m_history.pop_back();
    }
}

void FakeRichWebView::follow(const std::string& url) {
    m_history.push_back(url);
}

void FakeRichWebView::pressBackKey() {
    if (m_open && m_events.backKey) {
        m_events.backKey();
    }
}

std::unique_ptr<platform::RichWebView> FakeRichWebViews::create() {
    auto view = std::make_unique<TrackedView>(m_live);
    m_live->push_back(view.get());
    ++m_created;
    return view;
}

// When the newest view is destroyed, this falls back to the one created before it.
FakeRichWebView* FakeRichWebViews::latest() const {
    return m_live->empty() ? nullptr : m_live->back();
}

} // namespace fake
