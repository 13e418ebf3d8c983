// The album list and the album app module on the real app against the demo hosts: the hub's list drawer
// opens the album list, an album's row loads the installed album module, whose menu shows the front cover
// and its advert, and the list's way back leads to the hub's menu.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <string>

namespace e2e {
namespace {

const std::string kHub = "AppRoot/HubScreen";
const std::string kList = kHub + "/album_list";
const std::string kRows = kList + "/kinetic/content";
const std::string kAlbum = kList + "/AlbumAppRoot";

bool loaded(const QJsonObject& picture) {
    return picture.value("loaded").toBool();
}

TEST(AlbumFlowTest, theListDrawerLeadsToTheAlbumListWhoseAlbumOpensTheAlbumAppAndCbackLeadsBack) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);

    openFromListDrawer(app, "my_list", "list");

    // Two albums or more, each with its own small cover.
    app.waitFor(kRows + "/album_1/cover", loaded, "to show the second album's cover");
    const QJsonObject first =
        app.waitFor(kRows + "/album_0/cover", loaded, "to show the first album's cover");
    const QJsonObject second = app.get(kRows + "/album_1/cover");
    EXPECT_NE(first.value("url").toString(), second.value("url").toString());
    EXPECT_FALSE(app.get(kRows + "/album_0/date").value("text").toString().trimmed().isEmpty());

    app.press(kRows + "/album_0");
    app.waitForLabel(kList, "album");
    app.waitForLabel(kAlbum, "menu");
    const QJsonObject cover = app.waitFor(kAlbum + "/front_cover", loaded, "to show the front cover");
    EXPECT_NE(cover.value("url").toString().toStdString().find("/resize_"), std::string::npos);
    app.waitFor(kAlbum + "/advert", loaded, "to show the album menu's advert");
    EXPECT_FALSE(app.get(kAlbum + "/album_title").value("text").toString().isEmpty());

    app.press(kList + "/cback");
    app.waitForFrame(kHub, 1);
    EXPECT_TRUE(app.get(kAlbum).value("ok").isBool() && !app.get(kAlbum).value("ok").toBool())
        << "the album app is no longer shown";
}

} // namespace
} // namespace e2e
