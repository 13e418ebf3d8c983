// The album list on the hub and the album app module it loads, on the whole artist app.
#include "AppFixture.h"

#include "AppConfig.h"
#include "app/AlbumApp.h"
#include "music/AlbumChoiceList.h"
#include "platform/stage/AppBody.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

// The album app's root clip hangs below the list, so when the list leaves the stage the album app
// is out of view with it.
const std::string kHub = "AppRoot/HubScreen";
const std::string kList = kHub + "/album_list";
const std::string kAlbum = kList + "/AlbumAppRoot";

// The first dateFan holds escaped bold tags and three spaces in a row; its row must read "Night
// Drive 2024", without tags and with single spaces. The ids and names also form the cover
// addresses, as in members/alb-79/app_orders/Late.
const char* kAlbumFeed = R"(<songs>
<Song><artOtherID>alb-77</artOtherID><appNamFan>Night Drive</appNamFan><dateFan>&lt;b&gt;Night Drive&lt;/b&gt;   2024</dateFan><mFanID>1</mFanID></Song>
<Song><artOtherID>alb-78</artOtherID><appNamFan>Morning</appNamFan><dateFan>Morning 2025</dateFan><mFanID>2</mFanID></Song>
<Song><artOtherID>alb-79</artOtherID><appNamFan>Late</appNamFan><dateFan>Late 2026</dateFan><mFanID>3</mFanID></Song>
</songs>)";

// The album app's answer from /get_swf.php. It names alb-77 whichever row was tapped, so a test
// that taps alb-78 can tell the profile's values from the chosen row's.
const char* kProfile = "ads_flash=ready&art_otherid=alb-77&artname=The%20Artist&album_appname=Night%20Drive"
                       "&sub_email=fan%40example.com";

class AlbumAppTest : public AppFixture {
protected:
    void SetUp() override {
        // Installed under the address the list is expected to request, so a tapped row brings up
        // the real album app body. This and the login below are in place before launch().
        fake.modules.install(config::kAlbumModuleAddress, [] { return app::albumAppBody(); });
        fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
        launch();
        fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
        ASSERT_NE(clipAt(kHub), nullptr);
        // Kept for comparison: the album app takes on another artist id, and the host's own must
        // not change with it.
        hostArtistId = shared().get(identity::keys::GlobalUsername3);
    }
    void openList() {
        clipAt(kHub)->gotoAndStop("list");
        ASSERT_NE(list(), nullptr);
        // Counts in the tests start from here. The list's feed request is already out but stays
        // pending, so answerFeed() can still answer it.
        fake.http.forgetSent();
    }
    // Gives null when the clip is missing or of another class, which openList() asserts against.
    music::AlbumChoiceList* list() { return dynamic_cast<music::AlbumChoiceList*>(clipAt(kList)); }
    // The pointers do not own the rows, so tests fetch them again after reopening the list. The
    // cast relies on the content holding nothing but clips.
    std::vector<stage::Clip*> rows() {
        std::vector<stage::Clip*> out;
        for (const auto& child : list()->list().content()->children()) {
            out.push_back(static_cast<stage::Clip*>(child.get()));
        }
        return out;
    }
    void answerFeed() { ASSERT_TRUE(fake.http.respondTo("/music_list_parse.php", kAlbumFeed)); }
    // From the list to the album app's menu: a row, both hosts' "ready", the profile.
    void openAlbum(int row = 0) {
        // The order of the replies is fixed, because each one sets off the next step:
        // /put_music.php leads to /music_swf.php, which leads to the module being loaded, and the
        // album app then asks /get_swf.php itself. The feed must have been answered before, or
        // at() throws for want of a row.
        ASSERT_TRUE(fake::tap(stage(), *rows().at(row)));
        ASSERT_TRUE(fake.http.respondTo("/put_music.php", "ads_flash=ready"));
        ASSERT_TRUE(fake.http.respondTo("/music_swf.php", "ads_flash=ready"));
        ASSERT_NE(album(), nullptr);
        ASSERT_TRUE(fake.http.respondTo("/get_swf.php", kProfile));
        ASSERT_EQ(album()->currentLabel(), "menu");
    }
    stage::Clip* album() { return clipAt(kAlbum); }
    // The hub's menu advert request may still be pending: the album app's is the newest.
    std::optional<fake::SentRequest> newestAdvertRequest() {
        std::optional<fake::SentRequest> newest;
        for (const auto& request : fake.http.pending()) {
            if (request.path() == "/app_ads_list.php") {
                newest = request;
            }
        }
        return newest;
    }
    // The album app has its own SharedValues, apart from the host's that shared() returns. It is
    // looked up through the album clip, which must therefore be on the stage.
    identity::SharedValues& albumShared() { return *album()->provided<identity::SharedValues>(); }
    // Counts the children instead of looking one up by path, since a lookup would return a single
    // cover and hide a duplicate left over from an earlier visit to the menu. Hidden covers do not
    // count.
    int frontCoversShown() {
        int count = 0;
        for (const auto& child : album()->children()) {
            if (child->name() == "front_cover" && child->visible()) {
                ++count;
            }
        }
        return count;
    }
    std::string hostArtistId;
};

TEST_F(AlbumAppTest, theListShowsEveryAlbumAsARowAtItsPlaceWithItsSmallCoverAndText) {
    openList();
    const auto feed = fake.http.pendingFor("/music_list_parse.php");
    ASSERT_TRUE(feed);
    // The id in the address is the current time, which can be matched exactly because the fake
    // clock has not moved since the request.
    EXPECT_EQ(feed->url, "http://network.test/music_list_parse.php?id=" + std::to_string(fake.clock.nowMs()));
    answerFeed();
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    // Rows stand 100 apart starting at 18.1, so the third, with k = 2, is at y 218.1.
    for (std::size_t k = 0; k < shown.size(); ++k) {
        EXPECT_DOUBLE_EQ(shown[k]->x(), 47.05);
        EXPECT_DOUBLE_EQ(shown[k]->y(), 18.1 + 100.0 * static_cast<double>(k));
    }
    EXPECT_EQ(shown[0]->textOf("date"), "Night Drive 2024");
    // The last picture asked for belongs to the last album in the feed, so the covers are
    // requested in row order.
    EXPECT_EQ(fake.pictures.requested().back(),
              "http://apps.test/members/alb-79/app_orders/Late/resize2_Late.jpg");
    EXPECT_EQ(list()->list().top(), -122.45);
}

TEST_F(AlbumAppTest, aTappedAlbumTellsTheHostsAndShowsTheAlbumAppWithItsOwnIdentity) {
    openList();
    answerFeed();
    ASSERT_TRUE(fake::tap(stage(), *rows()[1]));
    // The tap alone moves the list to choosing; the first host's "ready" moves it on to album,
    // before the second host has answered.
    EXPECT_EQ(list()->currentLabel(), "choosing");
    EXPECT_EQ(fake.http.pendingFor("/put_music.php")->fields,
              (Fields{{"requester", "put_swf"}, {"artid", "alb-78"}, {"albumname", "Morning"}}));
    ASSERT_TRUE(fake.http.respondTo("/put_music.php", "ads_flash=ready"));
    EXPECT_EQ(list()->currentLabel(), "album");
    EXPECT_EQ(fake.http.pendingFor("/music_swf.php")->url, "http://apps.test/music_swf.php");
    EXPECT_EQ(fake.http.pendingFor("/music_swf.php")->fields,
              (Fields{{"requester", "swf"}, {"artid", "alb-78"}, {"albumname", "Morning"}}));
    ASSERT_TRUE(fake.http.respondTo("/music_swf.php", "ads_flash=ready"));

    ASSERT_NE(album(), nullptr);
    // The loader has been asked once, and for nothing but the configured address.
    EXPECT_EQ(fake.modules.requested(), std::vector<std::string>{config::kAlbumModuleAddress});
    EXPECT_DOUBLE_EQ(album()->x(), -855.7);
    EXPECT_DOUBLE_EQ(album()->y(), -285.9);
    // The album app is mounted but does not know its artist yet; it stays on waiting until the
    // profile arrives.
    EXPECT_EQ(album()->currentLabel(), "waiting");
    EXPECT_EQ(fake.http.pendingFor("/get_swf.php")->fields, (Fields{{"parse_var", "swfff"}}));

    // The profile names another artist id than the app's: the album app takes the profile's.
    ASSERT_TRUE(fake.http.respondTo("/get_swf.php", kProfile));
    EXPECT_EQ(album()->currentLabel(), "menu");
    // GlobalUsername3 takes the profile's art_otherid, GlobalUsername its album_appname and
    // GlobalUsername2 its artname.
    EXPECT_EQ(albumShared().get(identity::keys::GlobalUsername3), "alb-77");
    EXPECT_EQ(albumShared().get(identity::keys::GlobalUsername), "Night Drive");
    EXPECT_EQ(albumShared().get(identity::keys::GlobalUsername2), "The Artist");
    EXPECT_NE(hostArtistId, "alb-77");
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername3), hostArtistId) << "the host's values stay";
    EXPECT_EQ(textAt(kAlbum + "/art_id"), "alb-77");
    // The menu's cover has the prefix resize_, where the list's small one had resize2_. The space
    // in the album name becomes %20 in the folder and in the file name.
    EXPECT_EQ(fake.pictures.requested().back(),
              "http://apps.test/members/alb-77/app_orders/Night%20Drive/resize_Night%20Drive.jpg");
    // lat and lon are sent even when empty, as here, where the test supplies no position.
    EXPECT_EQ(newestAdvertRequest()->fields, (Fields{{"requester", "ads"},
                                                     {"artistname", "The Artist"},
                                                     {"lat", ""},
                                                     {"lon", ""},
                                                     {"Apptype", "Alb"},
                                                     {"Page", "p1_menu"}}));
}

TEST_F(AlbumAppTest, theMenuAdvertReportsItsClickWithTheProfilesEmailAndNoImpression) {
    openList();
    answerFeed();
    openAlbum();
    // Answered by id, because the hub's own advert request may be pending on the same path and a
    // reply by path could reach that one instead.
    ASSERT_TRUE(
        fake.http.respond(newestAdvertRequest()->id, "ads_flash=menu7&thelink=http%3A%2F%2Fadv.test"));
    EXPECT_EQ(textAt(kAlbum + "/adtext"), "menu7");
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 0u) << "no impression report";
    tap(kAlbum + "/advert");
    ASSERT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 1u);
    const auto click = fake.http.sentTo("/app_ads_list_points.php").front();
    // This is the profile's sub_email with %40 decoded, and not the stored login text, which goes
    // on after the address.
    EXPECT_EQ(click.field("passemail"), "fan@example.com");
    EXPECT_EQ(click.field("Apptype"), "Alb");
    EXPECT_EQ(click.field("artistname"), "The Artist");
    EXPECT_EQ(fake.browser.urls().back(), "http://adv.test");
    tap(kAlbum + "/play_txt");
    EXPECT_EQ(stage().findByPath(kAlbum + "/advert"), nullptr) << "leaving the menu takes the advert";
}

TEST_F(AlbumAppTest, theMenuKeepsOneFrontCoverAndTheBackCoverAdvertAsksWithItsRoleOnly) {
    openList();
    answerFeed();
    openAlbum();
    EXPECT_EQ(frontCoversShown(), 1);
    tap(kAlbum + "/play_txt");
    EXPECT_EQ(album()->currentLabel(), "songs");
    EXPECT_EQ(frontCoversShown(), 1) << "the song list keeps the front cover";
    EXPECT_EQ(stage().findByPath(kAlbum + "/advert"), nullptr);
    // Sound may have been stopped before this point, so stops are counted from here. Three ways
    // back follow, two from the song list and one from the player panel, which makes the + 3
    // further down.
    const int stopsBefore = fake.sound.stopCount();
    tap(kAlbum + "/backagain");
    EXPECT_EQ(fake.sound.stopCount(), stopsBefore + 1) << "back from the song list silences it";
    EXPECT_EQ(album()->currentLabel(), "menu");
    // A second round trip, because a cover that was added again on each return to the menu would
    // now be counted more than once.
    tap(kAlbum + "/play_txt");
    tap(kAlbum + "/backagain");
    EXPECT_EQ(frontCoversShown(), 1);

    tap(kAlbum + "/music");
    EXPECT_EQ(frontCoversShown(), 0) << "the player panel shows the cover itself";
    tap(kAlbum + "/back");
    EXPECT_EQ(fake.sound.stopCount(), stopsBefore + 3);

    fake.http.forgetSent();
    tap(kAlbum + "/back_cov");
    EXPECT_EQ(album()->currentLabel(), "back_cover");
    EXPECT_EQ(frontCoversShown(), 0);
    // The back cover has its own file name form, with the prefix resized_ and the ending _back.
    EXPECT_EQ(fake.pictures.requested().back(),
              "http://apps.test/members/alb-77/app_orders/Night%20Drive/resized_Night%20Drive_back.jpg");
    EXPECT_EQ(newestAdvertRequest()->fields, (Fields{{"requester", "ads"}}));
    ASSERT_TRUE(fake.http.respond(newestAdvertRequest()->id, "ads_flash=cov1&thelink=http%3A%2F%2Fadv.test"));
    // This placement adds .jpg to the advert's name, so cov1 becomes cov1.jpg.
    EXPECT_EQ(fake.pictures.requested().back(), "http://ads.test/app_ads/cov1.jpg");
    tap(kAlbum + "/advert");
    EXPECT_EQ(fake.browser.urls().back(), "http://adv.test");
    // Covers the showing and the tap together, since the record was cleared just before the back
    // cover was opened.
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 0u) << "no reports for the back cover's";
    tap(kAlbum + "/bck_btn");
    EXPECT_EQ(album()->currentLabel(), "menu");
    EXPECT_EQ(frontCoversShown(), 1);
}

TEST_F(AlbumAppTest, withoutReadyOrWithoutAnAlbumModuleNothingIsMountedAndCbackLeadsBack) {
    struct Body {
        const char* address;
        std::string logLine;
    };
    fake.modules.installBroken("broken-album", "not an app module");
    // Unlike the other two cases, this module does load, but its body belongs to another app. The
    // list therefore has to check what kind of body it received, and the log line names the kind
    // it found.
    fake.modules.install("other-app", [] {
        return std::make_shared<stage::AppBody>("other app", stage::LayoutLibrary{}, stage::ClipRegistry{},
                                                "OtherRoot");
    });
    const Body cases[] = {
        {"missing-album", "could not be loaded"},
        {"broken-album", "could not be loaded"},
        {"other-app", "is the other app, not an album app"},
    };
    for (const Body& c : cases) {
        openList();
        answerFeed();
        // The list reads the module address from its swff text, so changing the text before the
        // tap sends the same list to another module.
        list()->setText("swff", c.address);
        ASSERT_TRUE(fake::tap(stage(), *rows()[0]));
        ASSERT_TRUE(fake.http.respondTo("/put_music.php", "ads_flash=ready"));
        ASSERT_TRUE(fake.http.respondTo("/music_swf.php", "ads_flash=ready"));
        EXPECT_EQ(list()->albumApp(), nullptr) << c.address;
        EXPECT_TRUE(fake.log.contains("module '" + std::string(c.address) + "' " + c.logLine))
            << fake.log.all();
        // cback must lead to the menu even though no album app was mounted.
        tap(kList + "/cback");
        EXPECT_EQ(clipAt(kHub)->currentLabel(), "menu") << c.address;
    }

    // Hosts that do not say "ready" keep the list where it is.
    openList();
    answerFeed();
    ASSERT_TRUE(fake::tap(stage(), *rows()[0]));
    // A refusal by the first host keeps the list on choosing, and the second host is never asked.
    // The way back from there is gob.
    ASSERT_TRUE(fake.http.respondTo("/put_music.php", "ads_flash=no"));
    EXPECT_EQ(list()->currentLabel(), "choosing");
    EXPECT_EQ(fake.http.countSentTo("/music_swf.php"), 0u);
    tap(kList + "/gob");
    EXPECT_EQ(clipAt(kHub)->currentLabel(), "menu");
    openList();
    answerFeed();
    ASSERT_TRUE(fake::tap(stage(), *rows()[0]));
    ASSERT_TRUE(fake.http.respondTo("/put_music.php", "ads_flash=ready"));
    // A refusal by the second host comes after the list has moved on, but the module must still
    // not be requested.
    ASSERT_TRUE(fake.http.respondTo("/music_swf.php", "ads_flash=later"));
    EXPECT_EQ(list()->albumApp(), nullptr);
    // One request for each case in the loop; the two refusals added none.
    EXPECT_TRUE(fake.modules.requested().size() == 3u) << "only the three module cases asked the loader";
}

TEST_F(AlbumAppTest, leavingByCbackLetsTheSongPlayOnUntilAllSoundStopsOrTheAlbumIsOpenedAfresh) {
    openList();
    answerFeed();
    openAlbum();
    // A mark in this instance's values. Reading it back as empty after the album is reopened shows
    // that the values are new.
    albumShared().set(identity::keys::Global_SONG, "First song");
    // A weak pointer lets the test see when the first album app is destroyed without keeping it
    // alive.
    std::weak_ptr<stage::DisplayObject> first = album()->weak_from_this();
    tap(kAlbum + "/music");
    ASSERT_TRUE(
        fake.http.respondTo("/all_mem_songs_xml_2.php",
                            "<songs><Song><songTitle>Dreams</songTitle><songArtist>Nova Lark</songArtist>"
                            "<songPath>members/alb-77/album</songPath></Song></songs>"));
    fake::FakeSound* song = fake.sounds.latest();
    ASSERT_NE(song, nullptr);
    // Gives the song time to get going, so that the checks below start from one that is playing.
    fake.clock.advance(6'000);
    ASSERT_EQ(song->phase(), platform::PlaybackPhase::Playing);
    const int stopsBefore = fake.sound.stopCount();

    tap(kList + "/cback");
    EXPECT_EQ(clipAt(kHub)->currentLabel(), "menu");
    EXPECT_EQ(stage().findByPath(kAlbum), nullptr) << "the album app is no longer shown";
    ASSERT_FALSE(first.expired()) << "the module stays loaded";
    ASSERT_EQ(fake.sounds.latest(), song) << "its song with it";
    // Taken after leaving, so the later comparison measures just the time the song played without
    // its app on the stage.
    const int leftAtMs = song->positionMs();
    fake.clock.advance(3'000);
    EXPECT_EQ(song->phase(), platform::PlaybackPhase::Playing);
    // Allows 100 ms of slack in the 3,000 that passed; a song that had stopped would still be at
    // leftAtMs.
    EXPECT_GE(song->positionMs(), leftAtMs + 2'900) << "the song plays on after the module was left";
    EXPECT_EQ(fake.sound.stopCount(), stopsBefore);

    // The radio's way back stops all sound, the album's song included.
    tap(kHub + "/radio_btn");
    tap(kHub + "/back_rad");
    // The song is paused, not destroyed, since its module is still held; that is why the pointer
    // can still be read here.
    EXPECT_EQ(song->phase(), platform::PlaybackPhase::Paused);

    // The album chosen again loads the module afresh: one body, fresh values, the earlier instance gone.
    openList();
    answerFeed();
    // Loading the album app again destroys the first instance and its sounds, so song must not be
    // used from here on.
    openAlbum(2);
    EXPECT_EQ(albumShared().get(identity::keys::Global_SONG), "");
    EXPECT_TRUE(first.expired()) << "the fresh module replaced the earlier one";
    EXPECT_TRUE(fake.sounds.sounds().empty()) << "and its song with it";
    // The body is built once for both openings; what is made anew is the album app's clip and its
    // values. One mounted body means the earlier mounting was replaced, not added to.
    EXPECT_EQ(fake.modules.timesBuilt(config::kAlbumModuleAddress), 1);
    EXPECT_EQ(stage().mountedBodies().size(), 1u);
}

TEST_F(AlbumAppTest, theStoreAndTheMenuAreOneTapAwayAndTheRowsAreDimmedWhileTheAlbumComes) {
    openList();
    answerFeed();
    // mlist leaves the list for the hub's music label with no album chosen, so the list has to be
    // opened and fed again for the next step.
    tap(kList + "/mlist");
    EXPECT_EQ(clipAt(kHub)->currentLabel(), "music");
    openList();
    answerFeed();
    ASSERT_TRUE(fake::tap(stage(), *rows()[0]));
    // The dim lies over the rows: a second tap on a row reaches no row.
    EXPECT_FALSE(fake::tap(stage(), *rows()[1]));
    // A second request would have told the host about Morning while Night Drive was still on its
    // way.
    EXPECT_EQ(fake.http.countSentTo("/put_music.php"), 1u);
}

} // namespace
