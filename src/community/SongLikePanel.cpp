/*
 * Takes one song through checking, offered and liked. Each step sends the same two values, the
 * artist id and the song name, through `sendWithSong`, and a reply of "ready" moves the panel on.
 * Both values are filled on the checking frame, so that frame has to come before the others.
 */
#include "community/SongLikePanel.h"

#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace community {
namespace {

constexpr const char* kOffered = "offered";
constexpr const char* kLiked = "liked";

} // namespace

SongLikePanel::SongLikePanel() {
    onFrame("checking", [this] { frameWaiting(); });
    onFrame(kOffered, [this] { frameOffered(); });
}

std::vector<stage::ControlRequirement> SongLikePanel::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_id", ControlKind::Value, {1, 3}},
        {"song_name", ControlKind::Value, {1, 3}},
        {"like", ControlKind::Button, {2, 2}},
    };
}

std::vector<std::string> SongLikePanel::requiredLabels() {
    return {kOffered, kLiked};
}

void SongLikePanel::frameWaiting() {
    stop();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_id", values->get(identity::keys::GlobalUsername3));
        setText("song_name", values->get(identity::keys::Global_SONG));
    }
    sendWithSong("/goto_likepage.php", "likecheck", true, [this](const std::string& replyMsg) {
        // The reply handler is bound to the clip's life and not to the frame, so the frame is
        // checked here: a late "ready" must not pull the panel back from liked to offered.
        if (replyMsg == "ready" && currentFrame() == 1) {
            gotoAndStop(kOffered);
        }
    });
}

void SongLikePanel::frameOffered() {
    stop();
    onClick("like", [this] { addLike(); });
}

void SongLikePanel::addLike() {
    // Every press is an add of its own; each one answered "ready" is told to the member network.
    sendWithSong("/adlikes.php", "adlik_add", false, [this](const std::string& replyMsg) {
        // Without "ready" the panel stays on offered, and `like` can be pressed again.
        if (replyMsg == "ready") {
            likeAdded();
        }
    });
}

void SongLikePanel::likeAdded() {
    // Sent with no reply handler: the panel shows the like as taken without waiting for the member
    // network.
    sendWithSong("/mem_who_likes.php", "likemode", true, {});
    gotoAndStop(kLiked);
}

void SongLikePanel::sendWithSong(const char* path, const char* requester, bool toNetwork,
                                 std::function<void(const std::string& replyMsg)> onReply) {
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("SongLikePanel: no service client; no likes");
        return;
    }
    net::ServiceRequest request(toNetwork ? net::Host::Network : net::Host::AppServices, path);
    request.field("requester", requester)
        .field("art_id", textOf("art_id"))
        .field("song_name", textOf("song_name"));
    // An empty function cannot be called, so a request without a handler is sent on its own.
    if (!onReply) {
        client->send(request);
        return;
    }
    // The handler is moved into the callback because the reply can come after this method has
    // returned.
    client->send(request, whileAlive(), [onReply = std::move(onReply)](const net::ReplyVariables& reply) {
        onReply(reply.get("replyMsg"));
    });
}

} // namespace community
