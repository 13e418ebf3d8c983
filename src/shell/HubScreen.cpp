/*
 * Runs a sixteen-frame clip with the menu at its centre: the constructor ties set-up handlers to
 * frames, and moving to a frame runs its handler, which wires the buttons and starts what that
 * frame needs. The menu fills art_id and art_nam, and the biography, brand, photos and live frames
 * read one or both of them for their requests and links. It also looks up the store kept in
 * m_store, from which the credential for member links comes. Services are looked up when needed
 * and may be absent; a section without its client still wires its way back.
 */
#include "shell/HubScreen.h"

#include "AppConfig.h"
#include "ads/AdPlacementRows.h"
#include "ads/HostPosition.h"
#include "ads/PositionReport.h"
#include "identity/LocalStore.h"
#include "identity/Logout.h"
#include "identity/MemberLink.h"
#include "identity/SharedValues.h"
#include "net/MediaUrls.h"
#include "net/ServiceClient.h"

namespace shell {
namespace {

// The frames that stand for sections built elsewhere: each offers its way back to the menu.
constexpr int kSectionFrames[] = {7};

} // namespace

// Handlers are only registered here and run when their frame is entered, so the services they look
// up need not be provided yet at construction.
HubScreen::HubScreen()
    : m_menuAdvert(*this, ads::rows::hubMenu()), m_photosAdvert(*this, ads::rows::hubPhotosExit()),
      m_videoAdvert(
          *this, {.endLabel = "", .backLabel = "menu", .noAdvertLabel = "menu", .openVideoPageAtEnd = true}),
      m_position(*this) {
    onFrame("menu", [this] { frameMenu(); });
    onFrame(2, [this] { frameHostPosition(); });
    // The album list leads on and back by itself.
    onFrame("list", [this] { stop(); });
    for (int frame : kSectionFrames) {
        onFrame(frame, [this] { frameSection(); });
    }
    onFrame(8, [this] { frameBio(); });
    onFrame(11, [this] { frameRadio(); });
    onFrame(12, [this] { frameBrand(); });
    onFrame(13, [this] { frameVideoAdvert(); });
    onFrame(14, [this] { framePhotos(); });
    onFrame(15, [this] { frameLive(); });
    // Frame 16 is a pass-through: its handler sends the clip straight on to the menu.
    onFrame(16, [this] { gotoAndStop("menu"); });
}

std::vector<std::string> HubScreen::requiredLabels() {
    // list, music and music_back are where the menu's list drawer moves the hub.
    return {"menu",       "vid",   "Live", "list",   "music",  "bio",    "appinfo",
            "music_back", "radio", "app",  "newvid", "photos", "newLive"};
}

std::vector<stage::ControlRequirement> HubScreen::requiredControls() {
    using stage::ControlKind;
    // The braces give the first and last frame on which a control is needed. art_id and art_nam
    // span 1 to 16 because later frames read what the menu wrote, while bicc is used on its own
    // frame, 8 to 8.
    std::vector<stage::ControlRequirement> needs = {
        {"art_id", ControlKind::Value, {1, 16}},     {"art_nam", ControlKind::Value, {1, 16}},
        {"art_alb", ControlKind::Value, {1, 16}},    {"lat", ControlKind::Value, {1, 16}},
        {"lon", ControlKind::Value, {1, 16}},        {"adtext", ControlKind::Value, {1, 1}},
        {"chang", ControlKind::Clip, {1, 1}},        {"merch_cov", ControlKind::Button, {1, 1}},
        {"bio", ControlKind::Text, {8, 8}},          {"bicc", ControlKind::Button, {8, 8}},
        {"back_rad", ControlKind::Button, {11, 11}}, {"bran_bio", ControlKind::Text, {12, 12}},
        {"url_pg", ControlKind::Value, {12, 12}},    {"web", ControlKind::Button, {12, 12}},
        {"back22", ControlKind::Button, {12, 12}},   {"myVideo_1", ControlKind::Video, {13, 13}},
        {"vid_bio", ControlKind::Text, {13, 13}},    {"thelink", ControlKind::Text, {13, 13}},
        {"long_txt", ControlKind::Text, {13, 13}},   {"vidbtn", ControlKind::Button, {13, 13}},
        {"adback", ControlKind::Button, {13, 13}},   {"bbg", ControlKind::Button, {14, 14}},
        {"adtext8", ControlKind::Value, {14, 14}},   {"exit_advert", ControlKind::Picture, {14, 14}},
        {"advert", ControlKind::Picture, {1, 1}},    {"bbkkj", ControlKind::Button, {15, 15}},
        {"album_list", ControlKind::Clip, {5, 5}},
    };
    for (const char* name :
         {"vid", "liv", "photo", "bio2", "artist", "radio_btn", "order", "gallery_btn", "about_btn"}) {
        needs.push_back({name, ControlKind::Button, {1, 1}});
    }
    // The constructor loops over the same array, so a frame added to it gets its handler and its
    // requirement together. With 7 in the array this asks for sec_back from frame 7 to frame 7.
    for (int frame : kSectionFrames) {
        needs.push_back({"sec_back", ControlKind::Button, {frame, frame}});
    }
    return needs;
}

// Returns null, after logging, when nothing is provided, so a caller must test the pointer. The
// menu calls it once and reuses the result, which keeps the log to one line per visit.
identity::SharedValues* HubScreen::shared() {
    auto* values = provided<identity::SharedValues>();
    if (!values) {
        log("HubScreen: no shared values provided; the identity copies stay as they are");
    }
    return values;
}

// Reads through m_store, so a caller must fill that pointer first; with no store the result is an
// empty string.
std::string HubScreen::credential() {
    return m_store ? m_store->credential().text() : std::string();
}

// Order matters here: m_store is looked up before credential() is used for the merchandise link,
// and the identity texts are refreshed before they are copied into the shared values.
void HubScreen::frameMenu() {
    stop();
    identity::SharedValues* values = shared();
    if (values) {
        setText("art_id", values->get(identity::keys::GlobalUsername_3));
    }
    m_store = provided<identity::LocalStore>();

    // The request carries art_nam, lat and lon as they stand now, before the copies below refresh them.
    m_menuAdvert.begin();

    onClick("vid", [this] { leaveMenuTo("vid"); });
    onClick("liv", [this] { leaveMenuTo("Live"); });
    onClick("photo", [this] { leaveMenuTo("photos"); });
    onClick("bio2", [this] { leaveMenuTo("bio"); });
    onClick("artist", [this] { leaveMenuTo("app"); });
    onClick("radio_btn", [this] {
        leaveMenuTo("radio");
        platform().analytics.trackPageView("/myBG");
    });
    onClick("order", [this] { leaveMenuTo("appinfo"); });
    onClick("gallery_btn", [this] { leaveMenuTo("gallery"); });
    onClick("about_btn", [this] { leaveMenuTo("about"); });
    // The link is built once per visit to the menu and captured by value, so a click uses the
    // credential as it was on entry. Without a client the link is empty and the click opens
    // nothing.
    auto* client = provided<net::ServiceClient>();
    const std::string merchLink =
        client ? identity::MemberLink::merchForm(client->hosts(), credential()) : "";
    onClick("merch_cov", [this, merchLink] {
        if (!merchLink.empty()) {
            platform().browser.open(merchLink, false);
        }
    });
    if (stage::Clip* drawer = clip("chang")) {
        // Bubbles up from every control of the drawer, after the control's own action.
        drawer->setOnClick([this] { m_menuAdvert.remove(); });
    }

    platform().analytics.start(config::kAnalyticsPropertyId);
    // The client is looked up at each update instead of being captured, so an update that comes
    // while none is provided is dropped.
    m_position.subscribe([this](const std::string& latitude, const std::string& longitude) {
        if (auto* reports = provided<net::ServiceClient>()) {
            ads::PositionReport::send(*reports, latitude, longitude);
        }
    });

    if (values) {
        setText("art_alb", values->get(identity::keys::GlobalUsername));
        setText("art_nam", values->get(identity::keys::GlobalUsername2));
        setText("art_id", values->get(identity::keys::GlobalUsername3));
        // The copies are taken from the controls just filled: if GlobalUsername2 holds "Nova",
        // art_nam shows it and GlobalUsername2_A receives it. The channel player takes its artist
        // id from GlobalUsername3_A.
        values->set(identity::keys::GlobalUsername_A, textOf("art_alb"));
        values->set(identity::keys::GlobalUsername2_A, textOf("art_nam"));
        values->set(identity::keys::GlobalUsername3_A, textOf("art_id"));
    }
}

// The advert has to go before the move, because the section handlers do not take the menu's advert
// down.
void HubScreen::leaveMenuTo(std::string_view label) {
    m_menuAdvert.remove();
    gotoAndStop(label);
}

void HubScreen::frameHostPosition() {
    stop();
    ads::HostPosition::ask(*this);
}

void HubScreen::frameSection() {
    stop();
    onClick("sec_back", [this] { gotoAndStop("menu"); });
}

// The way back is wired before the client is looked up, so the frame can be left even when there
// is none.
void HubScreen::frameBio() {
    stop();
    onClick("bicc", [this] { gotoAndStop("menu"); });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, "/get_bio_parse.php")
                     .mayRepeat()
                     .field("parse_var", "thebio")
                     .field("other", textOf("art_id")),
                 whileAlive(), [this](const net::ReplyVariables& reply) {
                     // A reply that is not ready leaves the text as it was, without the problem
                     // text that the brand frame shows.
                     if (reply.is("app_info", "ready")) {
                         setText("bio", reply.get("bio"));
                     }
                 });
}

void HubScreen::frameRadio() {
    stop();
    // Sound is stopped explicitly on the way back, since the menu's set-up does not stop it.
    onClick("back_rad", [this] {
        platform().sound.stopAllSound();
        gotoAndStop("menu");
    });
}

void HubScreen::frameBrand() {
    stop();
    onClick("back22", [this] { gotoAndStop("menu"); });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, "/artist_rep_code.php")
                     .mayRepeat()
                     .field("parse_var", "getbio")
                     .field("other_id", textOf("art_id")),
                 whileAlive(), [this](const net::ReplyVariables& reply) {
                     // The web button gets its action here only after a ready reply has filled
                     // url_pg. The click reads that control again, so it opens whatever address is
                     // there at that moment.
                     if (!reply.is("ads_flash", "ready")) {
                         setText("bran_bio", kProblemText);
                         return;
                     }
                     setText("bran_bio", reply.get("bran"));
                     setText("url_pg", reply.get("theurl"));
                     onClick("web", [this] { platform().browser.open(textOf("url_pg"), false); });
                 });
}

void HubScreen::frameVideoAdvert() {
    stop();
    m_videoAdvert.begin();
}

// Each entry with a client opens the photo page, sends the logout and begins the exit advert, in
// that order. The page address is built from art_id and art_nam before the logout goes out.
void HubScreen::framePhotos() {
    stop();
    auto* client = provided<net::ServiceClient>();
    if (client) {
        platform().browser.open(net::urls::photosPage(client->hosts(), textOf("art_id"), textOf("art_nam")),
                                false);
    }
    onClick("bbg", [this] {
        m_photosAdvert.remove();
        gotoAndStop("menu");
    });
    if (!client) {
        return;
    }
    // The store found by the menu is used first, and the lookup covers an entry without one. With
    // neither, no logout is sent but the advert still begins.
    if (m_store) {
        identity::Logout::send(*client, *m_store);
    } else if (auto* store = provided<identity::LocalStore>()) {
        identity::Logout::send(*client, *store);
    }
    m_photosAdvert.begin();
}

void HubScreen::frameLive() {
    stop();
    if (auto* client = provided<net::ServiceClient>()) {
        // credential() reads m_store, so the pointer must be filled before the link is built; a
        // store already held is kept.
        m_store = m_store ? m_store : provided<identity::LocalStore>();
        platform().browser.open(identity::MemberLink::page(client->hosts(), credential(), "live",
                                                           textOf("art_nam"), textOf("art_id")),
                                false);
    }
    onClick("bbkkj", [this] { gotoAndStop("menu"); });
}

} // namespace shell
