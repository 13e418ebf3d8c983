/*
 * Asks the app services host about the current song twice and moves the panel along its timeline
 * on the answers and the fan's clicks. The request on frame 1 only decides whether the share
 * button appears; the one sent when the panel is open brings the text to show. Both take the
 * artist id and song name from controls that frame 1 fills, so that frame has to run first.
 */
#include "community/SongSharePanel.h"

#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace community {
namespace {

constexpr const char* kOffered = "offered";
constexpr const char* kOpening = "opening";
constexpr const char* kOpen = "open";
constexpr const char* kClosing = "closing";
constexpr const char* kAgain = "again";

} // namespace

SongSharePanel::SongSharePanel() : m_sheet(*this, "sheet") {
    onFrame(1, [this] { frameChecking(); });
    onFrame(kOffered, [this] { frameOffered(); });
    onFrame(kOpening, [this] { frameOpening(); });
    onFrame(kOpen, [this] { frameOpen(); });
    onFrame(kClosing, [this] { frameClosing(); });
    onFrame(kAgain, [this] { frameAgain(); });
}

std::vector<stage::ControlRequirement> SongSharePanel::requiredControls() {
    using stage::ControlKind;
    // `art_id` and `song_name` span all twenty frames because the request on frame 11 reads what
    // frame 1 wrote into them.
    return {
        {"art_id", ControlKind::Value, {1, 20}},  {"song_name", ControlKind::Value, {1, 20}},
        {"shar", ControlKind::Button, {2, 2}},    {"sheet", ControlKind::Shape, {3, 19}},
        {"thesong", ControlKind::Text, {11, 11}}, {"ext", ControlKind::Button, {11, 11}},
    };
}

std::vector<std::string> SongSharePanel::requiredLabels() {
    return {kOffered, kOpening, kOpen, kClosing, kAgain};
}

net::ServiceRequest SongSharePanel::shareRequest(const char* requester) {
    net::ServiceRequest request(net::Host::AppServices, "/get_slinks.php");
    request.mayRepeat();
    request.field("requester", requester)
        .field("art_id", textOf("art_id"))
        .field("song_name", textOf("song_name"));
    return request;
}

void SongSharePanel::frameChecking() {
    stop();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_id", values->get(identity::keys::GlobalUsername3));
        setText("song_name", values->get(identity::keys::Global_SONG));
    }
    if (auto* client = provided<net::ServiceClient>()) {
        // Any answer but "ready", or none, leaves the clip stopped on frame 1, where there is no
        // `shar` to tap.
        client->send(shareRequest("s_media"), whileShowing(), [this](const net::ReplyVariables& reply) {
            if (reply.get("ads_flash") == "ready") {
                gotoAndStop(kOffered);
            }
        });
    }
}

void SongSharePanel::frameOffered() {
    stop();
    onClick("shar", [this] { gotoAndPlay(kOpening); });
}

// Does not stop the clip: the playhead set going by the click on `shar` runs on until frameOpen()
// halts it.
void SongSharePanel::frameOpening() {
    m_sheet.openUntil(kOpen);
}

void SongSharePanel::frameOpen() {
    stop();
    m_sheet.settle();
    if (auto* client = provided<net::ServiceClient>()) {
        client->send(shareRequest("songmedia"), whileShowing(), [this](const net::ReplyVariables& reply) {
            // An empty text is not written, so `thesong` then keeps what it already shows.
            if (const std::string& text = reply.get("ads_flash"); !text.empty()) {
                setText("thesong", text);
            }
        });
    }
    onClick("ext", [this] { gotoAndPlay(kClosing); });
}

void SongSharePanel::frameClosing() {
    m_sheet.closeUntil(20);
}

void SongSharePanel::frameAgain() {
    gotoAndStop(1);
}

} // namespace community
