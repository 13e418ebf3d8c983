#pragma once

#include "platform/EmbeddedWebView.h"
#include "platform/SystemBrowser.h"
#include "qt/QtRichWebViews.h"
#include "qt/RichWebEngine.h"

#include <memory>
#include <vector>

namespace qtplatform {

// Embedded web views from the web engine module, on the session (and so the profile) of the rich web views:
// the engine is loaded when the first page of either kind opens. Without the module the views open their
// pages in the system browser instead, and say so in the log.
class QtEmbeddedWebViews : public platform::EmbeddedWebViews {
public:
    QtEmbeddedWebViews(QtRichWebViews& engine, platform::SystemBrowser& browser)
        : m_engine(engine), m_browser(browser) {}

    // How viewports land in the window the views are laid over (the window given to the rich web views).
    void setMapper(ViewportMapper mapper) { m_mapper = std::move(mapper); }

    std::unique_ptr<platform::EmbeddedWebView> create(const platform::DesignRect& viewport) override;

    // The newest engine view still open, or nullptr.
    EngineEmbeddedView* current() const;

private:
    QtRichWebViews& m_engine;
    platform::SystemBrowser& m_browser;
    ViewportMapper m_mapper;
    std::shared_ptr<std::vector<EngineEmbeddedView*>> m_live =
        std::make_shared<std::vector<EngineEmbeddedView*>>();
};

} // namespace qtplatform
