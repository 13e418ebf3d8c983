#include "music/RadioCoverRotator.h"

#include "identity/SharedValues.h"
#include "music/MediaAddresses.h"
#include "net/ServiceClient.h"

namespace music {
namespace {

constexpr const char* kLeadIn = "lead_in";
constexpr const char* kCoverA = "coverA";
constexpr const char* kCoverB = "coverB";

} // namespace

RadioCoverRotator::RadioCoverRotator() : m_countdown(*this) {
    onFrame(kLeadIn, [this] { frameLeadIn(); });
    onFrame(kCoverA, [this] { frameCover("text2", kCoverB); });
    onFrame(kCoverB, [this] { frameCover("text3", kCoverA); });
}

std::vector<stage::ControlRequirement> RadioCoverRotator::requiredControls() {
    using stage::ControlKind;
    return {
        {"text1", ControlKind::Value, {kLeadIn}},
        {"text2", ControlKind::Value, {kCoverA}},
        {"text3", ControlKind::Value, {kCoverB}},
        {"adtext8", ControlKind::Value, {kLeadIn, kCoverB}},
        {"cover_place", ControlKind::Shape, {kCoverA, kCoverB}},
    };
}

std::vector<std::string> RadioCoverRotator::requiredLabels() {
    return {kLeadIn, kCoverA, kCoverB};
}

void RadioCoverRotator::countDown(int ticks, const char* text, std::function<void()> atZero) {
    m_countdown.start(
        [this, ticks, text, atZero = std::move(atZero)](int tickCount) {
            const int left = ticks - tickCount;
            setText(text, std::to_string(left));
            if (left == 0) {
                atZero();
            }
        },
        ticks);
}

void RadioCoverRotator::frameLeadIn() {
    stop();
    countDown(kLeadInTicks, "text1", [this] { gotoAndStop(kCoverA); });
}

void RadioCoverRotator::frameCover(const char* countdownText, const char* otherCover) {
    stop();
    m_countdown.stop();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::Network, "/radio_get.php")
                     .mayRepeat()
                     .field("requester", "stream_covers"),
                 whileShowing(), [this, countdownText, otherCover](const net::ReplyVariables& reply) {
                     coverArrived(reply.get("songnam"), countdownText, otherCover);
                 });
}

void RadioCoverRotator::coverArrived(const std::string& coverName, const char* countdownText,
                                     const char* otherCover) {
    if (coverName.empty()) {
        return;
    }
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    const stage::DisplayObject* place = child("cover_place");
    if (!place) {
        log("RadioCoverRotator: no cover_place in the layout; no cover");
        return;
    }
    setText("adtext8", coverName);
    const std::string address = media::radioCover(client->hosts(), coverName);
    m_picture = placePicture("cover", place->x(), place->y(), 0, 0, address);
    tellCoverShown(address);
    countDown(kCoverTicks, countdownText, [this, otherCover] {
        removeChild(m_picture.get());
        m_picture.reset();
        tellCoverShown("");
        gotoAndStop(otherCover);
    });
}

void RadioCoverRotator::tellCoverShown(const std::string& address) {
    if (auto* values = provided<identity::SharedValues>()) {
        values->set(identity::keys::CoverShown, address);
    }
}

} // namespace music
