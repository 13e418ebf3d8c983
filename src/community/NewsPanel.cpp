#include "community/NewsPanel.h"

#include "net/ServiceClient.h"

namespace community {

NewsPanel::NewsPanel() : m_panel(*this, "panel"), m_position(*this) {
    onFrame("closed", [this] {
        if (!m_position.isSubscribed()) {
            m_position.subscribe();
        }
        frameClosed();
    });
    onFrame("closed_again", [this] { frameClosed(); });
    onFrame("opening", [this] { m_panel.openUntil("open"); });
    onFrame("open", [this] { frameOpen(); });
    onFrame("closing", [this] { frameClosing(); });
}

std::vector<std::string> NewsPanel::requiredLabels() {
    return {"closed", "opening", "open", "closing", "closed_again"};
}

std::vector<stage::ControlRequirement> NewsPanel::requiredControls() {
    using stage::ControlKind;
    return {
        {"drop", ControlKind::Button, {"closed"}},
        {"drop", ControlKind::Button, {"closed_again"}},
        {"ext", ControlKind::Button, {"open"}},
        {"info", ControlKind::Text, {"open"}},
        {"lat", ControlKind::Value, {"closed", "closed_again"}},
        {"lon", ControlKind::Value, {"closed", "closed_again"}},
        {"panel", ControlKind::Shape, {"opening", 9}},
    };
}

void NewsPanel::frameClosed() {
    stop();
    m_panel.stop();
    m_modal.closed();
    onClick("drop", [this] { gotoAndPlay("opening"); });
}

void NewsPanel::frameOpen() {
    stop();
    m_panel.settle();
    m_modal.opened([this] { gotoAndPlay("closing"); });
    onClick("ext", [this] { gotoAndPlay("closing"); });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::Network, "/apple_news_info.php")
                     .mayRepeat()
                     .field("requester", "Halverd"),
                 whileShowing(), [this](const net::ReplyVariables& reply) {
                     if (reply.is("ads_flash", "ready")) {
                         setText("info", reply.get("thestuff"));
                     }
                 });
}

void NewsPanel::frameClosing() {
    m_modal.closed();
    m_panel.closeUntil("closed_again");
}

} // namespace community
