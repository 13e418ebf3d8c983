#include "web/PageViewer.h"

#include "platform/stage/Clip.h"
#include "platform/stage/Stage.h"

namespace web {

PageViewer::PageViewer(stage::Clip& screen) : m_screen(screen) {}

PageViewer::~PageViewer() {
    dispose();
}

platform::DesignRect PageViewer::viewport(double displayWidth, double displayHeight) {
    const double height = displayHeight - kHeaderHeight - kFooterHeight;
    return platform::DesignRect{0, kHeaderHeight, displayWidth, height > 0 ? height : 0};
}

std::vector<stage::ControlRequirement> PageViewer::requiredControls(stage::FrameSpan frames) {
    using stage::ControlKind;
    return {{"mainPanel", ControlKind::Clip, frames},
            {"webBtnsPanel", ControlKind::Clip, frames},
            {"infoBox", ControlKind::Text, frames},
            {"bbc", ControlKind::Button, frames}};
}

void PageViewer::show(const std::string& url, std::function<void()> onClosed) {
    m_screen.stop();
    m_onClosed = std::move(onClosed);
    showPart("infoBox", false);
    showPart("mainPanel", false);
    showPart("webBtnsPanel", false);
    setMessage(kPrompt);
    wireButtons();
    showPart("mainPanel", true);
    showPart("infoBox", true);
    if (!m_view) {
        open(url);
    }
    m_screen.onClick("bbc", [this] { close(); });
    // A showing that ends otherwise than by close (the hub moved on) takes the view with it.
    m_screen.onLeave([this] { dispose(); });
}

void PageViewer::wireButtons() {
    stage::Clip* panel = m_screen.clip("webBtnsPanel");
    if (!panel) {
        return;
    }
    // The panel starts after this frame's set-ups, and its start would drop what is wired now: start it
    // first.
    panel->gotoAndStop("buttons");
    panel->onClick("btnNext", [this] {
        if (m_view && m_view->canGoForward()) {
            m_view->goForward();
        }
    });
    panel->onClick("btnPrev", [this] {
        if (m_view && m_view->canGoBack()) {
            m_view->goBack();
        }
    });
    panel->onClick("btnReload", [this] {
        if (m_view) {
            m_view->reload();
        }
    });
    panel->onClick("btnStop", [this] {
        if (m_view) {
            m_view->stop();
        }
    });
}

void PageViewer::open(const std::string& url) {
    showPart("webBtnsPanel", true);
    setMessage("");
    const stage::Stage* stage = m_screen.stage();
    const stage::StageOptions display = stage ? stage->options() : stage::StageOptions{};
    m_view = m_screen.platform().embeddedWebViews.create(viewport(display.designWidth, display.designHeight));
    // The events die with the view (dispose() sends none after it), so they may refer to this viewer.
    platform::EmbeddedWebEvents events;
    events.error = [this](const std::string& detail) {
        m_screen.log("page not loaded: " + detail);
        setMessage(kNotAvailable);
    };
    events.loadComplete = [this] { setMessage(""); };
    // Links inside the page are followed inside the view.
    events.locationChanging = [](const std::string&) {};
    m_view->setEvents(std::move(events));
    m_view->load(url);
}

void PageViewer::close() {
    if (!m_view) {
        return;
    }
    dispose();
    showPart("webBtnsPanel", false);
    setMessage(kPrompt);
    if (m_onClosed) {
        // The move may end the screen's showing, and with it this viewer's owner: nothing runs after it.
        auto onClosed = m_onClosed;
        onClosed();
    }
}

void PageViewer::dispose() {
    if (!m_view) {
        return;
    }
    m_view->setEvents({});
    m_view->dispose();
    m_view.reset();
}

void PageViewer::setMessage(const std::string& text) {
    m_screen.setText("infoBox", text);
}

void PageViewer::showPart(const char* name, bool shown) {
    if (stage::DisplayObject* part = m_screen.child(name)) {
        part->setVisible(shown);
    }
}

} // namespace web
