#pragma once

#include "../app/AppFixture.h"

#include <string>
#include <vector>

// The artist app on the fake platform with a member logged in, the hub on its menu and the radio a tap away.
class RadioFixture : public AppFixture {
protected:
    struct FeedSong {
        std::string title;
        std::string artist = "Nova Lark";
        std::string artistId = "77";
        std::string streamId = "s1";
    };

    static inline const std::string kHub = "AppRoot/HubScreen";
    static inline const std::string kRadio = kHub + "/RadioPlayer";

    void reachMenu() {
        fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
        launch();
        fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
        ASSERT_EQ(root().currentLabel(), "start");
    }
    void openRadio() {
        reachMenu();
        tap(kHub + "/radio_btn");
        ASSERT_NE(radioClip(), nullptr);
    }
    // Opens the radio and answers its feed with these songs.
    void playRadio(const std::vector<FeedSong>& songs) {
        openRadio();
        ASSERT_TRUE(fake.http.respondTo("/reg_state_song_ART_APP.php", feed(songs)));
        ASSERT_EQ(radio().currentLabel(), "playing");
    }
    static std::string feed(const std::vector<FeedSong>& songs) {
        std::string xml = "<radio><station>Nova Lark Radio</station>";
        for (const auto& s : songs) {
            xml += "<Song><songTitle>" + s.title + "</songTitle><songArtist>" + s.artist +
                   "</songArtist><songArtistID>" + s.artistId + "</songArtistID><songStremID>" + s.streamId +
                   "</songStremID><songID>id-" + s.title + "</songID><songFeat>feat " + s.title +
                   "</songFeat><songProd>prod " + s.title + "</songProd><songLab>lab " + s.title +
                   "</songLab></Song>";
        }
        return xml + "</radio>";
    }
    static std::vector<FeedSong> songs(std::initializer_list<const char*> titles) {
        std::vector<FeedSong> out;
        for (const char* title : titles) {
            out.push_back({title});
        }
        return out;
    }

    static fake::FakeSoundFile file(int lengthMs, int downloadMsPerSecond = 20'000) {
        fake::FakeSoundFile f;
        f.lengthMs = lengthMs;
        f.downloadMsPerSecond = downloadMsPerSecond;
        return f;
    }
    static fake::FakeSoundFile failingFile(const std::string& error) {
        fake::FakeSoundFile f;
        f.failure = error;
        return f;
    }

    stage::Clip* radioClip() { return clipAt(kRadio); }
    stage::Clip& radio() { return *radioClip(); }
    std::string radioText(const std::string& name) { return textAt(kRadio + "/" + name); }
    fake::FakeSound* sound() { return fake.sounds.latest(); }
    // The titles of the radio play reports sent so far.
    std::vector<std::string> reportedTitles() {
        std::vector<std::string> titles;
        for (const auto& r : fake.http.sentTo("/putstat_radio.php")) {
            titles.push_back(r.field("song_name"));
        }
        return titles;
    }
    // A restart passes frame 2 and reaches frame 3 on the next frame of the clock.
    void passRestart() { fake.clock.advance(100); }
    void tapRadio(const std::string& control) {
        tap(kRadio + "/" + control);
        passRestart();
    }
    stage::DisplayObject& scrubber() { return *stage().findByPath(kRadio + "/trackScrubber"); }
    // Presses the seek bar at x pixels from its start, moves there, and releases.
    void scrubTo(double x) {
        const stage::Point origin = scrubber().globalPosition();
        stage().pointerDown({origin.x + x, origin.y + 5});
        stage().pointerMove({origin.x + x, origin.y + 5});
        stage().pointerUp({origin.x + x, origin.y + 5});
    }
};
