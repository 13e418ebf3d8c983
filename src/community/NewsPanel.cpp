/*
 * Drives a news panel round a loop of frames: a press on `drop` plays the opening, the open frame
 * stops and asks for the news, and closing plays on to frame 10, which behaves as closed again.
 * The panel motion and the modal state are set anew on each of these frames.
 */
#include "community/NewsPanel.h"

#include "net/ServiceClient.h"

namespace community {
namespace {

constexpr int kOpenFrame = 5;
constexpr int kClosedAgainFrame = 10;

} // namespace

NewsPanel::NewsPanel() : m_panel(*this, "panel"), m_position(*this) {
    onFrame(1, [this] {
        // Frame 1 may be entered more than once; the check keeps it to one subscription.
        if (!m_position.isSubscribed()) {
            m_position.subscribe();
        }
        frameClosed();
    });
    onFrame(kClosedAgainFrame, [this] { frameClosed(); });
    onFrame("opening", [this] { m_panel.openUntil("open"); });
    onFrame("open", [this] { frameOpen(); });
    onFrame("closing", [this] { frameClosing(); });
}

std::vector<std::string> NewsPanel::requiredLabels() {
    return {"opening", "open", "closing"};
}

std::vector<stage::ControlRequirement> NewsPanel::requiredControls() {
    using stage::ControlKind;
    // `drop` is listed twice because the panel rests closed on two separate frames, 1 and 10, and
    // is wired on both.
    return {
        {"drop", ControlKind::Button, {1, 1}},
        {"drop", ControlKind::Button, {kClosedAgainFrame, kClosedAgainFrame}},
        {"ext", ControlKind::Button, {kOpenFrame, kOpenFrame}},
        {"info", ControlKind::Text, {kOpenFrame, kOpenFrame}},
        {"lat", ControlKind::Value, {1, kClosedAgainFrame}},
        {"lon", ControlKind::Value, {1, kClosedAgainFrame}},
        {"panel", ControlKind::Shape, {2, 9}},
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
                     // Any other answer leaves `info` as it was.
                     if (reply.is("ads_flash", "ready")) {
                         setText("info", reply.get("thestuff"));
                     }
                 });
}

void NewsPanel::frameClosing() {
    // The modal state ends as the closing starts, not when the panel has finished moving.
    m_modal.closed();
    m_panel.closeUntil(kClosedAgainFrame);
}

} // namespace community
