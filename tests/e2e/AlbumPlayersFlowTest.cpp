// The album app's players on the real app against the demo hosts: the album menu leads to the song list,
// whose tapped song streams with its likes count, takes a like (which the next play report counts) and
// offers its share text; the player panel plays the album's first track, shows the liner notes and a photo
// strip that moves when dragged; the album app's back buttons silence the song, and leaving the album app
// through the list's way back does not.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <string>
#include <thread>

namespace e2e {
namespace {

const std::string kHub = "AppRoot/HubScreen";
const std::string kList = kHub + "/album_list";
const std::string kRows = kList + "/kinetic/content";
const std::string kAlbum = kList + "/AlbumAppRoot";
const std::string kSongs = kAlbum + "/SongListPlayer";
const std::string kPanel = kAlbum + "/AlbumPlayerPanel";

// Waits until a sound plays and its position has moved on by more than half a second.
QJsonObject waitForAdvancingSound(AutomationClient& app) {
    QJsonObject sound;
    EXPECT_TRUE(waitUntil([&] { return !(sound = app.playingSound()).isEmpty(); }, 20s)) << "no sound plays";
    const int startedAt = sound.value("positionMs").toInt();
    EXPECT_TRUE(waitUntil(
        [&] {
            const QJsonObject now = app.playingSound();
            return now.value("url") == sound.value("url") &&
                   now.value("positionMs").toInt() > startedAt + 500;
        },
        15s))
        << "the position stays at " << startedAt;
    return sound;
}

std::string textOf(AutomationClient& app, const std::string& path) {
    return app.get(path).value("text").toString().toStdString();
}

bool hasText(const QJsonObject& o) {
    return !o.value("text").toString().trimmed().isEmpty();
}

TEST(AlbumPlayersFlowTest, theSongListPlaysLikesAndSharesAndThePanelPlaysShowsNotesAndDragsItsPhotos) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);
    openFromListDrawer(app, "my_list", "list");
    app.waitFor(
        kRows + "/album_0/cover", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
        "to show the first album's cover");
    app.press(kRows + "/album_0");
    app.waitForLabel(kAlbum, "menu");

    // The song list: a tapped song streams, with its notes and likes count.
    app.press(kAlbum + "/play_txt");
    app.waitForLabel(kAlbum, "songs");
    app.waitFor(
        kSongs + "/list", [](const QJsonObject& o) { return !o.value("items").toArray().isEmpty(); },
        "to list the album's songs");
    app.press(kSongs + "/list");
    app.waitForLabel(kSongs, "playing");
    const QJsonObject song = waitForAdvancingSound(app);
    EXPECT_NE(song.value("url").toString().toStdString().find("/songs/"), std::string::npos);
    app.waitFor(kSongs + "/liks", hasText, "to show the likes count");
    const int likesBefore = std::stoi(textOf(app, kSongs + "/liks"));
    EXPECT_TRUE(hasText(app.get(kSongs + "/bio_txt"))) << "the song's notes";

    // The like, counted by the next play report of the song.
    app.waitForLabel(kSongs + "/likes", "offered");
    app.press(kSongs + "/likes/like");
    app.waitForLabel(kSongs + "/likes", "liked");
    const int row = app.get(kSongs + "/list").value("selected").toInt();
    app.press(kSongs + "/back_btn");
    app.waitForLabel(kSongs, "list");
    EXPECT_TRUE(waitUntil([&] { return app.playingSound().isEmpty(); }, 5s)) << "Stop leaves a sound playing";
    app.press(kSongs + "/list");
    app.waitForLabel(kSongs, "playing");
    EXPECT_EQ(app.get(kSongs + "/list").value("selected").toInt(), row);
    app.waitFor(
        kSongs + "/liks",
        [&](const QJsonObject& o) { return o.value("text").toString().toInt() == likesBefore + 1; },
        "to count the like");

    // The share panel opens with the song's share text.
    app.waitForLabel(kSongs + "/share", "offered");
    app.press(kSongs + "/share/shar");
    app.waitForLabel(kSongs + "/share", "open");
    app.waitFor(kSongs + "/share/thesong", hasText, "to show the share text");
    app.press(kSongs + "/share/ext");
    app.waitForLabel(kSongs + "/share", "offered");

    app.press(kAlbum + "/backagain");
    app.waitForLabel(kAlbum, "menu");
    EXPECT_TRUE(waitUntil([&] { return app.playingSound().isEmpty(); }, 5s))
        << "back leaves the song playing";

    // The player panel: the first track plays; the notes; the photo strip dragged.
    app.press(kAlbum + "/music");
    app.waitForLabel(kPanel, "player");
    app.waitFor(
        kPanel + "/AlbumTrackPlayer/status_txt",
        [](const QJsonObject& o) { return o.value("text").toString().startsWith("1. "); },
        "to show the first track");
    const QJsonObject track = waitForAdvancingSound(app);
    app.press(kPanel + "/bio");
    app.waitForLabel(kPanel, "notes");
    app.waitFor(kPanel + "/notes/content/LinerNotes/myContent", hasText, "to show the liner notes");
    app.press(kPanel + "/photo");
    app.waitForLabel(kPanel, "photos");
    const std::string strip = kPanel + "/AlbumPhotosScreen/kinetic";
    app.waitFor(
        strip + "/content/photo1/picture", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
        "to show the album's photos");
    const auto contentTop = [&](const QJsonObject& o) {
        return o.value("bounds").toArray().at(1).toDouble();
    };
    const double before = contentTop(app.get(strip + "/content"));
    app.must(
        {{"cmd", "drag"}, {"path", QString::fromStdString(strip)}, {"dx", 0}, {"dy", -200}, {"ms", 300}});
    app.waitFor(
        strip + "/content", [&](const QJsonObject& o) { return contentTop(o) < before - 50; },
        "to move the strip with the drag");
    EXPECT_EQ(app.playingSound().value("url"), track.value("url")) << "the track plays on under the photos";

    app.press(kAlbum + "/back");
    app.waitForLabel(kAlbum, "menu");
    EXPECT_TRUE(waitUntil([&] { return app.playingSound().isEmpty(); }, 5s))
        << "back leaves the track playing";

    // Leaving the album app through the list's own way back lets its song play on.
    app.press(kAlbum + "/music");
    app.waitForLabel(kPanel, "player");
    const QJsonObject again = waitForAdvancingSound(app);
    app.press(kList + "/cback");
    app.waitForFrame(kHub, 1);
    const int leftAt = app.playingSound().value("positionMs").toInt();
    std::this_thread::sleep_for(3s);
    const QJsonObject after = app.playingSound();
    EXPECT_EQ(after.value("url"), again.value("url")) << "cback stopped the album's song";
    EXPECT_GT(after.value("positionMs").toInt(), leftAt + 1500) << "the song stands still after cback";
}

} // namespace
} // namespace e2e
