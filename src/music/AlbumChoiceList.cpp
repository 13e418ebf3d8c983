/*
 * Takes a tap on an album through two server round trips to a mounted album app, with the timeline
 * as its state. Each frame handler stops the timeline, and after the tap only a "ready" reply
 * moves things on. The steps share the clip's own fields: choose() fills `art_id` and `alb_nam`,
 * and both later requests read them back. mountAlbumApp() comes last and checks the module before
 * it touches the stage.
 */
#include "music/AlbumChoiceList.h"

#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "net/ServiceClient.h"
#include "platform/stage/Stage.h"

namespace music {

AlbumChoiceList::AlbumChoiceList() : m_list(*this, "list_window") {
    m_list.setReaderLabel("Albums");
    onFrame("list", [this] { frameList(); });
    onFrame("choosing", [this] { frameChoosing(); });
    onFrame("album", [this] { frameAlbum(); });
}

std::vector<std::string> AlbumChoiceList::requiredLabels() {
    return {"list", "choosing", "album"};
}

std::vector<stage::ControlRequirement> AlbumChoiceList::requiredControls() {
    using stage::ControlKind;
    return {
        {"list_window", ControlKind::Shape, {1, 3}}, {"art_id", ControlKind::Value, {1, 3}},
        {"alb_nam", ControlKind::Value, {1, 3}},     {"swff", ControlKind::Value, {1, 3}},
        {"mlist", ControlKind::Button, {1, 1}},      {"gob", ControlKind::Button, {1, 2}},
        {"cback", ControlKind::Button, {3, 3}},      {"dim", ControlKind::Shape, {2, 3}},
        {"album_app", ControlKind::Shape, {3, 3}},   {"waiting_txt", ControlKind::Text, {2, 3}},
    };
}

// The weak pointer is locked just for the cast, so the result keeps nothing alive: use it at once
// and don't store it.
stage::Clip* AlbumChoiceList::albumApp() const {
    return dynamic_cast<stage::Clip*>(m_albumApp.lock().get());
}

void AlbumChoiceList::hubTo(const std::string& label) {
    // Without a parent the call does nothing.
    if (auto* hub = parent()) {
        hub->gotoAndStop(label);
    }
}

void AlbumChoiceList::frameList() {
    stop();
    m_list.setUp();
    onClick("mlist", [this] { hubTo("music"); });
    onClick("gob", [this] { hubTo("menu"); });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("AlbumChoiceList: no service client; the list stays empty");
        return;
    }
    const std::string url = feeds::albumChoice(client->hosts(), platform().clock.nowMs());
    client->fetch(url, whileShowing(), [this](const std::string& body) {
        if (auto feed = SongFeed::parse(body)) {
            showRows(feed->albumChoiceItems());
        } else {
            log("AlbumChoiceList: the album choice feed is not XML; the list stays empty");
        }
    });
}

void AlbumChoiceList::showRows(const std::vector<AlbumChoiceItem>& albums) {
    auto* client = provided<net::ServiceClient>();
    for (const AlbumChoiceItem& album : albums) {
        auto row = stage() ? stage()->createClip(kRowClass, body()) : nullptr;
        if (!row) {
            return; // logged by the stage
        }
        // A name of its own per row, for automation paths.
        row->setName("album_" + std::to_string(m_list.rowCount()));
        // Named before it is added, so the first row of an empty list is "album_0" and the next
        // "album_1".
        m_list.addRow(row);
        if (auto* text = row->text("date")) {
            text->setHtml(album.dateFan);
        }
        // A row without a cover picture, or a list without a client, still gets its text and its
        // tap.
        if (auto* cover = row->picture("cover"); cover && client) {
            cover->load(media::albumChoicePicture(client->hosts(), album.artOtherID, album.appNamFan));
        }
        // Captures the album by value, because the feed it came from ends with the fetch callback.
        row->setOnClick([this, album] { choose(album); });
    }
}

void AlbumChoiceList::choose(const AlbumChoiceItem& album) {
    // The rows outlast the "list" frame, so a late tap must not overwrite the album whose requests
    // are already under way.
    if (currentLabel() != "list") {
        return;
    }
    setText("art_id", album.artOtherID);
    setText("alb_nam", album.appNamFan);
    gotoAndStop("choosing");
}

void AlbumChoiceList::dimRows() {
    // Order matters: the waiting text is raised after the dimming shape and so ends up above it.
    for (const char* name : {"dim", "waiting_txt"}) {
        if (auto* over = child(name)) {
            bringToFront(over);
        }
    }
}

void AlbumChoiceList::frameChoosing() {
    stop();
    dimRows();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::Network, "/put_music.php")
                     .field("requester", "put_swf")
                     .field("artid", textOf("art_id"))
                     .field("albumname", textOf("alb_nam")),
                 whileShowing(), [this](const net::ReplyVariables& reply) {
                     // Any other answer leaves the list on "choosing", where `gob`, wired on the
                     // first frame, still leads back to the menu.
                     if (reply.is("ads_flash", "ready")) {
                         gotoAndStop("album");
                     }
                 });
}

void AlbumChoiceList::frameAlbum() {
    stop();
    dimRows();
    onClick("cback", [this] { hubTo("menu"); });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, "/music_swf.php")
                     .mayRepeat()
                     .field("requester", "swf")
                     .field("artid", textOf("art_id"))
                     .field("albumname", textOf("alb_nam")),
                 whileShowing(), [this](const net::ReplyVariables& reply) {
                     if (reply.is("ads_flash", "ready")) {
                         mountAlbumApp();
                     }
                 });
}

void AlbumChoiceList::mountAlbumApp() {
    if (albumApp()) {
        return; // a second "ready" for this showing
    }
    const std::string address = textOf("swff");
    auto body = platform().modules.load(address);
    if (!body) {
        log("AlbumChoiceList: no album app: the module '" + address + "' could not be loaded");
        return;
    }
    // Checked before mounting: a module that loads but has another root class does not reach the
    // stage.
    if (body->rootClass() != kAlbumRootClass) {
        log("AlbumChoiceList: no album app: the module '" + address + "' is the " + body->name() +
            ", not an album app");
        return;
    }
    // `album_app` only marks a position; without it the app is mounted at 0, 0.
    const DisplayObject* place = child("album_app");
    const double x = place ? place->x() : 0;
    const double y = place ? place->y() : 0;
    stage::Clip* root = mount(body, x, y, stage::ChildLifetime::Showing);
    if (!root) {
        return; // logged by the stage
    }
    // The module stays loaded when the fan leaves the list, so that its song plays on; the next album
    // chosen replaces it.
    stage()->keepLoaded(std::static_pointer_cast<stage::Clip>(root->shared_from_this()));
    // From here on albumApp() finds the root, which is what makes a repeated "ready" return early.
    m_albumApp = root->weak_from_this();
    // The way back stays reachable over the album app.
    if (auto* back = child("cback")) {
        bringToFront(back);
    }
}

} // namespace music
