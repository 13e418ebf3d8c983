#pragma once

#include "platform/EmbeddedWebView.h"
#include "platform/stage/ClipRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stage {
class Clip;
}

namespace web {

// A member page in the embedded web view, laid over the screen that owns this viewer between a header and a
// footer, with next, previous, reload and stop buttons, a message line and a close button. The screen's
// layout places, on the frame that shows the page:
//
//   mainPanel     clip    the header and footer art
//   webBtnsPanel  clip    holding the buttons btnNext, btnPrev, btnReload and btnStop
//   infoBox       text    the message line, under the buttons and left of the exit corner
//   bbc           button  close
//
// At most one view is open; it lives from show() until close (or until the viewer or its screen's showing
// goes). Button presses while no view is open do nothing.
class PageViewer {
public:
    static constexpr const char* kPrompt = "Tap Close to leave the page";
    static constexpr const char* kNotAvailable = "Page is not available. Try reloading.";
    // The header above the view and the footer below it (40 + 20 + 75 + 20), in design units.
    static constexpr double kHeaderHeight = 140;
    static constexpr double kFooterHeight = 155;

    explicit PageViewer(stage::Clip& screen);
    ~PageViewer();
    PageViewer(const PageViewer&) = delete;
    PageViewer& operator=(const PageViewer&) = delete;

    // The set-up of the page's frame: opens `url` in a new view unless one is open; a press on close
    // disposes of the view and then calls onClosed.
    void show(const std::string& url, std::function<void()> onClosed);
    bool isOpen() const { return m_view != nullptr; }

    // The view's rectangle on a display of the given size.
    static platform::DesignRect viewport(double displayWidth, double displayHeight);
    static std::vector<stage::ControlRequirement> requiredControls(stage::FrameSpan frames);

private:
    void wireButtons();
    void open(const std::string& url);
    void close();
    void dispose();
    void setMessage(const std::string& text);
    void showPart(const char* name, bool shown);

    stage::Clip& m_screen;
    std::unique_ptr<platform::EmbeddedWebView> m_view;
    std::function<void()> m_onClosed;
};

} // namespace web
