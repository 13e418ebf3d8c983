/*
 * Supplies web views that load nothing and keep no history, tracking only whether they have been
 * disposed.
 */
#include "platform/EmbeddedWebView.h"

namespace platform {
namespace {

class UnavailableView : public EmbeddedWebView {
public:
    // The handlers are discarded, so a caller gets neither loadComplete nor error after load().
    void setEvents(EmbeddedWebEvents) override {}
    void load(const std::string&) override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void goBack() override {}
    void goForward() override {}
    void reload() override {}
    void stop() override {}
    void dispose() override { m_open = false; }
    bool isOpen() const override { return m_open; }

private:
    bool m_open = true;
};

class UnavailableViews : public EmbeddedWebViews {
public:
    // The viewport is ignored; each call gives the caller a separate view, open until its own
    // dispose().
    std::unique_ptr<EmbeddedWebView> create(const DesignRect&) override {
        return std::make_unique<UnavailableView>();
    }
};

} // namespace

EmbeddedWebViews& embeddedWebViewsUnavailable() {
    static UnavailableViews views;
    return views;
}

} // namespace platform
