#pragma once

#include "platform/RichWebView.h"

#include <memory>
#include <string>

namespace stage {
class Clip;
}

namespace account {

// The member network's alert page for a fan who has just signed up, in the full-screen rich web view.
// The view lives as long as this object; the back key walks its history and closes it on the first page.
class MemberAlertPage {
public:
    explicit MemberAlertPage(stage::Clip& screen) : m_screen(screen) {}
    void open(const std::string& url);
    bool isOpen() const { return m_view && m_view->isOpen(); }

private:
    void onBackKey();
    stage::Clip& m_screen;
    std::unique_ptr<platform::RichWebView> m_view;
};

} // namespace account
