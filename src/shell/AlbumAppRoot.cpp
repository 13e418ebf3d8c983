/*
 * Takes the album app from its wait for a profile to the menu and the three screens behind it. The
 * constructor binds one handler to each labelled frame, which sets that frame up when it is
 * entered. The profile reply is written into this clip's texts before the move to the menu, and
 * the title and both cover urls are then read back from those texts. The three inner screens all
 * return to the menu, whose handler loads its cover and begins its advert again.
 */
#include "shell/AlbumAppRoot.h"

#include "ads/AdPlacementRows.h"
#include "identity/SharedValues.h"
#include "net/MediaUrls.h"
#include "net/ServiceClient.h"

namespace shell {

AlbumAppRoot::AlbumAppRoot()
    : m_menuAdvert(*this, ads::rows::albumMenu()), m_backCoverAdvert(*this, ads::rows::albumBackCover()),
      m_position(*this) {
    onFrame("waiting", [this] { frameWaiting(); });
    onFrame("menu", [this] { frameMenu(); });
    onFrame("songs", [this] { frameSongs(); });
    onFrame("player", [this] { framePlayer(); });
    onFrame("back_cover", [this] { frameBackCover(); });
}

std::vector<std::string> AlbumAppRoot::requiredLabels() {
    return {"waiting", "menu", "songs", "player", "back_cover"};
}

std::vector<stage::ControlRequirement> AlbumAppRoot::requiredControls() {
    using stage::ControlKind;
    // The braces hold first and last frame: front_cover {2, 3} spans menu and songs, while advert
    // is listed twice, once for frame 2 and once for frame 5.
    std::vector<stage::ControlRequirement> needs = {
        {"adtext", ControlKind::Value, {2, 2}},       {"music", ControlKind::Button, {2, 2}},
        {"back_cov", ControlKind::Button, {2, 2}},    {"play_txt", ControlKind::Button, {2, 2}},
        {"advert", ControlKind::Picture, {2, 2}},     {"front_cover", ControlKind::Picture, {2, 3}},
        {"album_title", ControlKind::Text, {2, 2}},   {"backagain", ControlKind::Button, {3, 3}},
        {"back", ControlKind::Button, {4, 4}},        {"bck_btn", ControlKind::Button, {5, 5}},
        {"back_cover", ControlKind::Picture, {5, 5}}, {"advert", ControlKind::Picture, {5, 5}},
    };
    for (const char* name : {"art_id", "art_nam", "art_alb", "sub_emil", "lat", "lon"}) {
        needs.push_back({name, ControlKind::Value, {1, 5}});
    }
    return needs;
}

void AlbumAppRoot::frameWaiting() {
    stop();
    m_position.subscribe();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("AlbumAppRoot: no service client; the album app waits");
        return;
    }
    // A reply that yields no profile changes nothing, and the clip stays on "waiting".
    client->send(identity::AppProfile::request(), whileShowing(), [this](const net::ReplyVariables& reply) {
        if (auto profile = identity::AppProfile::fromReply(reply)) {
            profileArrived(*profile);
        }
    });
}

void AlbumAppRoot::profileArrived(const identity::AppProfile& profile) {
    setText("art_id", profile.artOtherId);
    setText("art_nam", profile.artName);
    setText("art_alb", profile.albumAppName);
    setText("sub_emil", profile.subEmail);
    // The texts above are set either way, so without shared values the menu still opens with its
    // title and covers.
    if (auto* values = provided<identity::SharedValues>()) {
        values->set(identity::keys::GlobalUsername, profile.albumAppName);
        values->set(identity::keys::GlobalUsername2, profile.artName);
        values->set(identity::keys::GlobalUsername3, profile.artOtherId);
    } else {
        log("AlbumAppRoot: no shared values of its own; the album's screens will not know the album");
    }
    gotoAndStop("menu");
}

// Reads the identity from art_id and art_alb, so it is of use only after profileArrived() has
// filled them. Without a client it returns an empty string, which both callers pass on to load()
// unchanged.
std::string AlbumAppRoot::coverUrl(bool back) {
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return {};
    }
    const std::string artistId = textOf("art_id");
    const std::string album = textOf("art_alb");
    return back ? net::urls::albumBackCover(client->hosts(), artistId, album)
                : net::urls::albumFrontCover(client->hosts(), artistId, album);
}

void AlbumAppRoot::frameMenu() {
    stop();
    m_menuAdvert.begin();
    // One holder spans the menu and the song list: coming back to the menu loads the cover into it again.
    if (auto* cover = picture("front_cover")) {
        cover->load(coverUrl(false));
    }
    if (auto* title = text("album_title")) {
        title->setText(textOf("art_alb"));
    }
    // Leaving for frames 4 and 5 takes the front cover away with its frames; the song list keeps it.
    onClick("music", [this] {
        // Each of the three ways out of the menu removes the advert before it moves, to pair with
        // the begin() that runs at every entry.
        m_menuAdvert.remove();
        gotoAndStop("player");
    });
    onClick("back_cov", [this] {
        m_menuAdvert.remove();
        gotoAndStop("back_cover");
    });
    onClick("play_txt", [this] {
        m_menuAdvert.remove();
        gotoAndStop("songs");
    });
}

// Stops sound for the whole platform, not just this clip. The back cover's button goes to the menu
// without this call, so it leaves sound as it is.
void AlbumAppRoot::backToMenuSilencing() {
    platform().sound.stopAllSound();
    gotoAndStop("menu");
}

void AlbumAppRoot::frameSongs() {
    stop();
    onClick("backagain", [this] { backToMenuSilencing(); });
}

void AlbumAppRoot::framePlayer() {
    stop();
    onClick("back", [this] { backToMenuSilencing(); });
}

void AlbumAppRoot::frameBackCover() {
    stop();
    if (auto* cover = picture("back_cover")) {
        cover->load(coverUrl(true));
    }
    m_backCoverAdvert.begin();
    onClick("bck_btn", [this] {
        m_backCoverAdvert.remove();
        gotoAndStop("menu");
    });
}

} // namespace shell
