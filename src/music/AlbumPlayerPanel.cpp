/*
 * Drives the play screen from its timeline: frame handlers move the two shapes, hide or show the
 * one track player, and hook up the buttons of the view just reached. Frame 1 copies the album's
 * identity into the clip's fields, which showCover() and requestLinerNotes() read back, so it has
 * to run first. The way back to the player, from the notes or the photos, leads through frame 1
 * again. A view that calls showCover() on arrival calls removeCover() before leaving.
 */
#include "music/AlbumPlayerPanel.h"

#include "identity/SharedValues.h"
#include "music/MediaAddresses.h"
#include "net/ServiceClient.h"
#include "platform/stage/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace music {
namespace {

constexpr const char* kPlayer = "player";
constexpr const char* kTowardsNotes = "to_notes";
constexpr const char* kNotesComing = "notes_in";
constexpr const char* kNotes = "notes";
constexpr const char* kTowardsPlayer = "to_player";
constexpr const char* kBackToStart = "restart";
constexpr const char* kPhotos = "photos";

constexpr int kFirstFrame = 1;
// Frames of each animated stretch: 2 to 10, 11 to 20, 20 to 29, 30 to 39.
constexpr int kStretchFrames = 9;

// The liner notes wrap in a box of the text's width: its height is estimated from the style's size so
// that the scroll view knows how far the notes go.
double estimatedTextHeight(const std::string& text, double width, double fontSize) {
    // At width 300 and size 20 a line holds floor(300 / 10.4) = 28 characters. The lower bound of
    // 1 keeps the division below valid when the box is narrower than one character.
    const double charsPerLine = std::max(1.0, std::floor(width / (fontSize * 0.52)));
    double lines = 0;
    std::size_t start = 0;
    // `<=` lets a last empty line count: 60 characters and a newline give 3 + 1 = 4 lines, so the
    // height is 4 * 20 * 1.35 + 20 = 128. Empty text still counts as one line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines += std::max(1.0, std::ceil(static_cast<double>(end - start) / charsPerLine));
        start = end + 1;
    }
    return lines * fontSize * 1.35 + fontSize;
}

} // namespace

AlbumPlayerPanel::AlbumPlayerPanel() : m_sheet(*this, "sheet"), m_notesBox(*this, "notes_box") {
    onFrame(kFirstFrame, [this] { frameIdentity(); });
    onFrame(kPlayer, [this] { framePlayer(); });
    onFrame(kTowardsNotes, [this] { frameTowardsNotes(); });
    onFrame(kNotesComing, [this] { frameNotesComing(); });
    onFrame(kNotes, [this] { frameNotes(); });
    onFrame(kTowardsPlayer, [this] { frameTowardsPlayer(); });
    onFrame(kBackToStart, [this] { frameBackToStart(); });
    onFrame(kPhotos, [this] { framePhotos(); });
}

std::vector<stage::ControlRequirement> AlbumPlayerPanel::requiredControls() {
    using stage::ControlKind;
    // Buttons and covers are listed once per view, on separate frames, which is why each view's
    // handler hooks its own buttons again. `AlbumTrackPlayer` has a single entry across all 40
    // frames.
    return {
        {"art_alb", ControlKind::Value, {1, 40}},    {"art_nam", ControlKind::Value, {1, 40}},
        {"art_id", ControlKind::Value, {1, 40}},     {"AlbumTrackPlayer", ControlKind::Clip, {1, 40}},
        {"cover", ControlKind::Picture, {10, 10}},   {"cover", ControlKind::Picture, {29, 29}},
        {"bio", ControlKind::Button, {10, 10}},      {"photo", ControlKind::Button, {10, 10}},
        {"player", ControlKind::Button, {29, 29}},   {"photo", ControlKind::Button, {29, 29}},
        {"player", ControlKind::Button, {40, 40}},   {"bio", ControlKind::Button, {40, 40}},
        {"sheet", ControlKind::Shape, {1, 9}},       {"sheet", ControlKind::Shape, {11, 28}},
        {"notes_box", ControlKind::Shape, {20, 38}}, {"notes", ControlKind::Clip, {29, 29}},
        {"sbar", ControlKind::ScrollBar, {29, 29}},  {"AlbumPhotosScreen", ControlKind::Clip, {40, 40}},
    };
}

std::vector<std::string> AlbumPlayerPanel::requiredLabels() {
    return {kPlayer, kTowardsNotes, kNotesComing, kNotes, kTowardsPlayer, kBackToStart, kPhotos};
}

std::vector<stage::ControlRequirement> AlbumPlayerPanel::linerNotesControls() {
    return {{"myContent", stage::ControlKind::Text, {1, 1}}};
}

void AlbumPlayerPanel::frameIdentity() {
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_alb", values->get(identity::keys::GlobalUsername));
        setText("art_nam", values->get(identity::keys::GlobalUsername2));
        setText("art_id", values->get(identity::keys::GlobalUsername3));
        // Published under the _A keys, where the track player picks the identity up when its own
        // first frame opens.
        values->set(identity::keys::GlobalUsername_A, textOf("art_alb"));
        values->set(identity::keys::GlobalUsername2_A, textOf("art_nam"));
        values->set(identity::keys::GlobalUsername3_A, textOf("art_id"));
    }
    showTrackPlayer(true);
    // The sheet over the player shrinks away while the timeline plays on to the player view.
    m_sheet.close(kStretchFrames);
    play();
}

void AlbumPlayerPanel::framePlayer() {
    stop();
    m_sheet.settle();
    showTrackPlayer(true);
    showCover();
    onClick("bio", [this] {
        // Goes before the jump: `cover` is laid out on frames 10 and 29 only, so after the move
        // there would be no picture left to clear.
        removeCover();
        gotoAndPlay(kTowardsNotes);
    });
    onClick("photo", [this] {
        removeCover();
        gotoAndStop(kPhotos);
    });
}

void AlbumPlayerPanel::frameTowardsNotes() {
    m_sheet.open(kStretchFrames);
}

void AlbumPlayerPanel::frameNotesComing() {
    // Reached from the sheet's stretch, where the player was still visible, and straight from the
    // photos view.
    showTrackPlayer(false);
    m_notesBox.open(kStretchFrames);
}

void AlbumPlayerPanel::frameNotes() {
    stop();
    m_notesBox.settle();
    showTrackPlayer(false);
    // The notes kept from an earlier visit fill the view at once; a "ready" reply then replaces
    // them, and without one they stay.
    showLinerNotes(m_linerNotes);
    requestLinerNotes();
    showCover();
    onClick("player", [this] {
        removeCover();
        gotoAndPlay(kTowardsPlayer);
    });
    onClick("photo", [this] {
        removeCover();
        gotoAndStop(kPhotos);
    });
}

void AlbumPlayerPanel::frameTowardsPlayer() {
    m_notesBox.close(kStretchFrames);
}

void AlbumPlayerPanel::frameBackToStart() {
    // The notes scroll view leaves with the notes view, so it starts again at the top with its layout's
    // settings the next time the notes show.
    gotoAndPlay(kFirstFrame);
}

void AlbumPlayerPanel::framePhotos() {
    stop();
    showTrackPlayer(false);
    // No removeCover() here, since the cover was cleared before this view was entered. Playing
    // from frame 1 rather than jumping to "player" lets the sheet shrink off the player.
    onClick("player", [this] { gotoAndPlay(kFirstFrame); });
    onClick("bio", [this] { gotoAndPlay(kNotesComing); });
}

void AlbumPlayerPanel::showCover() {
    auto* cover = picture("cover");
    auto* client = provided<net::ServiceClient>();
    if (cover && client) {
        cover->setVisible(true);
        const std::string address = media::albumCover(client->hosts(), textOf("art_id"), textOf("art_alb"));
        cover->load(address);
        tellCoverShown(address);
    }
}

void AlbumPlayerPanel::tellCoverShown(const std::string& address) {
    if (auto* values = provided<identity::SharedValues>()) {
        values->set(identity::keys::CoverShown, address);
    }
}

void AlbumPlayerPanel::removeCover() {
    if (auto* cover = picture("cover")) {
        cover->clear();
        cover->setVisible(false);
    }
    // Cleared even when no picture was found, so that the shared value does not go on naming a
    // cover.
    tellCoverShown("");
}

void AlbumPlayerPanel::requestLinerNotes() {
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    net::ServiceRequest request(net::Host::AppServices, "/app_liner_notes_parse.php");
    request.mayRepeat();
    request.field("requester", "notes").field("memid", textOf("art_id")).field("albname", textOf("art_alb"));
    // A reply that comes after the fan left the notes view still fills the notes for the next visit.
    client->send(request, whileAlive(), [this](const net::ReplyVariables& reply) {
        if (reply.get("ads_flash") == "ready") {
            m_linerNotes = reply.get("notesby");
            // Away from the notes view linerNotesText() finds no field and this does nothing;
            // frameNotes() shows the kept text later.
            showLinerNotes(m_linerNotes);
        }
    });
}

stage::TextField* AlbumPlayerPanel::linerNotesText() {
    // Walks from the scroll view to its content, to the first child there, to the field
    // `myContent`; a missing link on the way gives nullptr.
    auto* notes = dynamic_cast<stage::ScrollView*>(child("notes"));
    stage::Clip* content = notes ? notes->content() : nullptr;
    if (!content || content->children().empty()) {
        return nullptr;
    }
    auto* text = dynamic_cast<stage::Clip*>(content->children().front().get());
    return text ? text->text("myContent") : nullptr;
}

void AlbumPlayerPanel::showLinerNotes(const std::string& notes) {
    stage::TextField* text = linerNotesText();
    if (!text) {
        return;
    }
    text->setText(notes);
    const double fontSize = layouts().style(text->styleName()).sizePx;
    text->setSize(text->width(), estimatedTextHeight(notes, text->width(), fontSize));
    if (auto* view = dynamic_cast<stage::ScrollView*>(child("notes"))) {
        // The offset is set again after the resize, because the notes may now be longer or shorter
        // than when it was chosen.
        view->scrollTo(view->scrollOffset());
    }
}

void AlbumPlayerPanel::showTrackPlayer(bool shown) {
    if (stage::Clip* player = clip("AlbumTrackPlayer")) {
        player->setVisible(shown);
    }
}

} // namespace music
