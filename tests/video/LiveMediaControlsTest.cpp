/*
 * Follows both live players as the desktop's media controls report them: while connecting, while
 * playing and after leaving. The stream and the channel go through the same steps, and what the
 * app reports is read back from the fake controls. Connection and reporting run on the fake clock,
 * so the order of replies, advances and taps matters.
 */
#include "LiveFixture.h"

#include "platform/MediaSession.h"

#include <string>

namespace {

using platform::MediaStatus;

// The live players as the desktop's media controls see them: watched, never driven.
class LiveMediaControlsTest : public LiveFixture {
protected:
    // Two look intervals, so that a whole one passes wherever in the cycle the call falls.
    void settle() { fake.clock.advance(platform::MediaSession::kLookIntervalMs * 2); }
    platform::MediaState shown() { return fake.mediaControls.shown(); }
};

TEST_F(LiveMediaControlsTest, aLivePlayerShowsItsStreamWhilePlayingOffersNoControlAndStopsWhenLeft) {
    struct Case {
        const char* name;
        bool channel;
        const char* published;
    };
    // The published name must be the one the player will ask for: QOR plus summer and 57 for the
    // stream, QOR plus the profile's artname Band for the channel.
    for (const Case& c : {Case{"stream", false, "QORsummer57"}, Case{"channel", true, "QORBand"}}) {
        SCOPED_TRACE(c.name);
        app.reset();
        fake.mediaControls = {};
        reachMenu();
        shared().set(identity::keys::Global_nam, "summer");
        shared().set(identity::keys::GlobalUsername3_A, "57");
        c.channel ? showChannel() : showStreamPlayer();
        const std::string player = c.channel ? kChannel : kStreamPlayer;
        fake.liveStreams.publish(c.published);
        fake.http.respondTo("/get_swf.php", kProfile);
        EXPECT_EQ(shown().status, MediaStatus::Stopped) << "connecting";
        EXPECT_EQ(shown().track.title, "summer") << "the stream's name, from the start";
        fake.clock.advance(1000); // connected, playing, the first pictures in
        settle();
        const platform::MediaState state = shown();
        EXPECT_EQ(state.status, MediaStatus::Playing);
        EXPECT_EQ(state.track.title, textAt(player + "/stream_nm"));
        EXPECT_EQ(state.track.lengthUs, 0) << "live has no length";
        EXPECT_FALSE(state.canPlay || state.canPause || state.canGoNext || state.canGoPrevious ||
                     state.canSeek);

        // Counted after settling, so an equal count later shows that pause, next and seek led to
        // no new report.
        const std::size_t published = fake.mediaControls.published().size();
        fake.mediaControls.desktop().pause();
        fake.mediaControls.desktop().next();
        fake.mediaControls.desktop().seek(10'000'000);
        settle();
        EXPECT_EQ(fake.mediaControls.published().size(), published) << "the desktop can only watch";

        tap(player + "/bbback");
        settle();
        EXPECT_EQ(shown().status, MediaStatus::Stopped);
        EXPECT_EQ(shown().track, platform::MediaTrack{});
    }
}

} // namespace
