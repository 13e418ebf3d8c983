/*
 * Runs an endless chain of frames, each step started by the one before: the lead-in countdown
 * opens the first cover frame, a cover frame sends a request, the reply places the picture and
 * starts a countdown, and its end removes the picture and opens the other cover frame. One timer
 * serves every countdown. The address of the picture on show is published in the shared values,
 * where the media controls pick it up as artwork.
 */
#include "music/RadioCoverRotator.h"

#include "identity/SharedValues.h"
#include "music/MediaAddresses.h"
#include "net/ServiceClient.h"

namespace music {
namespace {

constexpr const char* kCoverA = "coverA";
constexpr const char* kCoverB = "coverB";

} // namespace

RadioCoverRotator::RadioCoverRotator() : m_countdown(*this) {
    onFrame(1, [this] { frameLeadIn(); });
    // Each cover frame counts down in its own text, since text2 is required on frame 2 only and
    // text3 on frame 3 only.
    onFrame(kCoverA, [this] { frameCover("text2", kCoverB); });
    onFrame(kCoverB, [this] { frameCover("text3", kCoverA); });
}

std::vector<stage::ControlRequirement> RadioCoverRotator::requiredControls() {
    using stage::ControlKind;
    return {
        {"text1", ControlKind::Value, {1, 1}},
        {"text2", ControlKind::Value, {2, 2}},
        {"text3", ControlKind::Value, {3, 3}},
        {"adtext8", ControlKind::Value, {1, 3}},
    };
}

std::vector<std::string> RadioCoverRotator::requiredLabels() {
    return {kCoverA, kCoverB};
}

// Writes the ticks left on every tick: at tick 3 of 10 the text reads 7, and at tick 10 it reads 0
// and atZero runs. The text name is kept as a bare pointer until then, so it must be a literal or
// a constant.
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

void RadioCoverRotator::frameCover(const char* countdownText, const char* otherFrame) {
    stop();
    // Ends any countdown still running, which could otherwise change the frame while the request
    // is under way.
    m_countdown.stop();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::Network, "/radio_get.php")
                     .mayRepeat()
                     .field("requester", "stream_covers"),
                 whileShowing(), [this, countdownText, otherFrame](const net::ReplyVariables& reply) {
                     coverArrived(reply.get("songnam"), countdownText, otherFrame);
                 });
}

void RadioCoverRotator::coverArrived(const std::string& coverName, const char* countdownText,
                                     const char* otherFrame) {
    if (coverName.empty()) {
        // No countdown is started here, so nothing leads on to the other frame.
        return;
    }
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    setText("adtext8", coverName);
    const std::string address = media::radioCover(client->hosts(), coverName);
    m_picture = placePicture("cover", kPictureX, kPictureY, 0, 0, address);
    tellCoverShown(address);
    // The picture stays referenced in m_picture so that this callback can take it off the stage.
    // The shared address is replaced before the frame changes, so it does not outlast the picture
    // it belonged to.
    countDown(kCoverTicks, countdownText, [this, otherFrame] {
        removeChild(m_picture.get());
        m_picture.reset();
        tellCoverShown("");
        gotoAndStop(otherFrame);
    });
}

void RadioCoverRotator::tellCoverShown(const std::string& address) {
    if (auto* values = provided<identity::SharedValues>()) {
        values->set(identity::keys::CoverShown, address);
    }
}

} // namespace music
