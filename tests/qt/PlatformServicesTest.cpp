/*
 * Runs the Qt side of the platform services against real timers, temporary folders and a fake HTTP
 * recorder. Timer and position tests start something, check that nothing was delivered inside the
 * starting call, and then run an event loop to collect the results. The analytics and platform
 * tests look at what is sent or left on disk, and make a second tracker on the same folder to show
 * what survives the first. Time limits are loose where the system's scheduling has a say.
 */
#include "qt/QtPlatform.h"

#include "QtTestSupport.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/Recorders.h"

#include <QEventLoop>
#include <QTimer>

#include <fstream>
#include <gtest/gtest.h>

namespace {

// A waiting event loop, as the app runs: qttest::spin polls and never waits, so the loop never blocks.
void runEventLoopFor(int ms) {
    // The loop sleeps until a timer or event is due, which the ride-along test needs: with
    // constant polling there would be no distinct wake-ups to ride on.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(QtClockTest, aRideAlongTimerFiresRightAfterOtherWakeUpsAndBySelfWithoutThem) {
    qtplatform::QtClock clock;
    std::int64_t lastBeatMs = 0;
    // The beat wakes the loop about every 10 ms and notes the time, so that the ride's callback
    // can tell how long ago the last wake-up was.
    const platform::TimerId beat = clock.startTimer(10, true, [&] { lastBeatMs = clock.monotonicMs(); });
    std::vector<std::int64_t> rides;
    std::vector<std::int64_t> sinceBeat;
    // The first number is the least time between rides and the second the timer's own fallback.
    // With a 10 ms beat a ride is due at the first beat after 40 ms; with no beat it comes after
    // about 300 ms.
    const platform::TimerId ride = clock.startRideAlongTimer(40, 300, [&] {
        rides.push_back(clock.monotonicMs());
        sinceBeat.push_back(clock.monotonicMs() - lastBeatMs);
    });
    runEventLoopFor(400);
    ASSERT_GE(rides.size(), 4u); // about every 40-50 ms, never waiting for its own 300 ms
    for (std::size_t k = 0; k < rides.size(); ++k) {
        // At most 2 ms after a beat means the ride shared that wake-up. A timer running on its own
        // would land anywhere within the 10 ms between beats.
        EXPECT_LE(sinceBeat[k], 2) << "ride " << k << " came in a wake-up of its own";
        if (k > 0) {
            EXPECT_GE(rides[k] - rides[k - 1], 40);
        }
    }

    clock.stopTimer(beat);
    // The ride timer keeps running; clearing the list just keeps gaps from the first phase out of
    // the checks below.
    rides.clear();
    runEventLoopFor(700);
    // At about 300 ms each, 700 ms has room for two rides; one to three are accepted, since the
    // first may be counted from a ride before the beat stopped.
    ASSERT_GE(rides.size(), 1u);
    EXPECT_LE(rides.size(), 3u);
    for (std::size_t k = 1; k < rides.size(); ++k) {
        // Qt's coarse timers may fire about 5% early, 285 ms for 300, so the bound is set below
        // that.
        EXPECT_GE(rides[k] - rides[k - 1], 250); // its own coarse 300 ms
    }
    clock.stopTimer(ride);
    const std::size_t stoppedAt = rides.size();
    runEventLoopFor(400);
    EXPECT_EQ(rides.size(), stoppedAt);
}

TEST(QtClockTest, timersFireFromTheEventLoopAndStopWhenAsked) {
    qtplatform::QtClock clock;
    std::vector<std::string> fired;
    bool inStart = true;
    bool firedInsideStart = false;
    // Even with a delay of zero the callback has to wait for the event loop, which the flag
    // checks.
    clock.startTimer(0, false, [&] {
        firedInsideStart = firedInsideStart || inStart;
        fired.push_back("once");
    });
    // Declared before the timer starts because the callback reads it by reference. The id is in
    // place by then, as callbacks do not run inside startTimer().
    platform::TimerId repeating = 0;
    int repeats = 0;
    repeating = clock.startTimer(5, true, [&] {
        // A callback may stop its own timer.
        if (++repeats == 3) {
            clock.stopTimer(repeating);
        }
    });
    const platform::TimerId stopped = clock.startTimer(1, false, [&] { fired.push_back("stopped"); });
    // Stopping a timer again, or stopping id 0, must do nothing and leave the other timers
    // running.
    clock.stopTimer(stopped);
    clock.stopTimer(stopped);
    clock.stopTimer(0);
    inStart = false;
    EXPECT_TRUE(fired.empty());
    ASSERT_TRUE(qttest::waitUntil([&] { return repeats >= 3 && !fired.empty(); }));
    // Another 60 ms is twelve periods of the 5 ms timer, time enough for a timer that failed to
    // stop to raise the count past three or add "stopped".
    qttest::spin(60);
    EXPECT_EQ(fired, std::vector<std::string>{"once"});
    EXPECT_EQ(repeats, 3);
    EXPECT_FALSE(firedInsideStart);
    EXPECT_NEAR(static_cast<double>(clock.nowMs()), static_cast<double>(QDateTime::currentMSecsSinceEpoch()),
                1000);
}

TEST(QtAnalyticsTrackerTest, pageViewsPostTheirFieldsWithAClientIdKeptForTheInstallation) {
    qttest::TempDir data;
    fake::FakeHttp http;
    std::string firstClientId;
    {
        qtplatform::QtAnalyticsTracker tracker(http, "http://127.0.0.1:9/collect", data.path());
        // A view tracked before start() is dropped and not queued: nothing is sent for it later,
        // and pageViews() below lists just the second one.
        tracker.trackPageView("/before-start");
        EXPECT_TRUE(http.sent().empty());
        tracker.start("UA-00000000-1");
        tracker.trackPageView("/my BG+more");
        ASSERT_EQ(http.sent().size(), 1u);
        const fake::SentRequest& hit = http.sent()[0];
        EXPECT_TRUE(hit.isPost());
        EXPECT_EQ(hit.url, "http://127.0.0.1:9/collect");
        EXPECT_EQ(hit.contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(hit.field("tid"), "UA-00000000-1");
        // A space and a plus are both special in form encoding, where a bare plus reads as a
        // space. Getting the text back unchanged shows that they were escaped.
        EXPECT_EQ(hit.field("dp"), "/my BG+more");
        firstClientId = hit.field("cid");
        EXPECT_EQ(firstClientId.size(), 36u);
        EXPECT_EQ(tracker.pageViews(), std::vector<std::string>{"/my BG+more"});
    }
    // The first tracker is gone at the end of its block, so the same client id can come just from
    // what it left in the data folder.
    qtplatform::QtAnalyticsTracker again(http, "http://127.0.0.1:9/collect", data.path());
    again.start("UA-00000000-1");
    again.trackPageView("/background");
    ASSERT_EQ(http.sent().size(), 2u);
    EXPECT_EQ(http.sent()[1].field("cid"), firstClientId);

    // The counterpart: with the same tracking id but another folder, the client id must differ, so
    // it is not derived from the tracking id.
    qttest::TempDir other;
    qtplatform::QtAnalyticsTracker elsewhere(http, "http://127.0.0.1:9/collect", other.path());
    elsewhere.start("UA-00000000-1");
    elsewhere.trackPageView("/background");
    ASSERT_EQ(http.sent().size(), 3u);
    EXPECT_NE(http.sent()[2].field("cid"), firstClientId);
}

TEST(QtAnalyticsTrackerTest, noCollectorSendsNothingButStillRecords) {
    qttest::TempDir data;
    fake::FakeHttp http;
    qtplatform::QtAnalyticsTracker tracker(http, "", data.path());
    tracker.start("UA-00000000-1");
    tracker.trackPageView("/background");
    EXPECT_TRUE(http.sent().empty());
    EXPECT_EQ(tracker.pageViews(), std::vector<std::string>{"/background"});
}

// Three fixes a second apart, near the demo venue.
const char* kNmea = "$GPRMC,120000.00,A,5230.0000,N,01322.0000,E,0.0,0.0,010125,,,A*5C\n"
                    "$GPRMC,120001.00,A,5230.6000,N,01322.6000,E,0.0,0.0,010125,,,A*5D\n"
                    "$GPRMC,120002.00,A,5231.2000,N,01323.2000,E,0.0,0.0,010125,,,A*5E\n";

TEST(QtPositionSourceTest, anNmeaLogIsReplayedToSubscribers) {
    qttest::TempDir data;
    const std::string file = data.file("walk.nmea");
    // The unnamed stream closes at the end of this statement, so the log is complete on disk
    // before the source opens it.
    std::ofstream(file) << kNmea;
    fake::RecordingLog log;
    qtplatform::QtPositionSource source(qtplatform::QtPositionSource::Mode::Replay, file, log);
    ASSERT_TRUE(source.offersUpdates()) << log.all();
    std::vector<platform::GeoPosition> updates;
    auto subscription = source.subscribe(50, [&](const platform::GeoPosition& p) { updates.push_back(p); });
    ASSERT_TRUE(subscription);
    EXPECT_TRUE(updates.empty()) << "nothing arrives inside subscribe()";
    ASSERT_TRUE(qttest::waitUntil([&] { return !updates.empty(); }, 5000));
    // NMEA writes degrees and minutes together: 5230.0000 is 52 degrees 30 minutes, 52 + 30 / 60 =
    // 52.5, and 01322.0000 is 13 + 22 / 60 = 13.366667.
    EXPECT_NEAR(updates[0].latitude, 52.5, 1e-6);
    EXPECT_NEAR(updates[0].longitude, 13.366667, 1e-5);
    // Destroying the subscription is what ends it. The following 1200 ms is longer than the second
    // between fixes, so a replay still running would deliver another one.
    subscription.reset();
    const auto seen = updates.size();
    qttest::spin(1200);
    EXPECT_EQ(updates.size(), seen) << "updates after the subscription ended";
}

TEST(QtPositionSourceTest, noSourceOrAnUnreadableLogOffersNothing) {
    fake::RecordingLog log;
    qtplatform::QtPositionSource none(qtplatform::QtPositionSource::Mode::None, "", log);
    EXPECT_FALSE(none.offersUpdates());
    // Callers must be ready for null here: without a source there is no subscription object at
    // all, and the callback is not kept waiting.
    EXPECT_EQ(none.subscribe(50, [](const platform::GeoPosition&) {}), nullptr);
    qtplatform::QtPositionSource missing(qtplatform::QtPositionSource::Mode::Replay, "/nonexistent/walk.nmea",
                                         log);
    EXPECT_FALSE(missing.offersUpdates());
    EXPECT_EQ(missing.subscribe(50, [](const platform::GeoPosition&) {}), nullptr);
    EXPECT_TRUE(log.contains("cannot be read"));
}

TEST(QtDebugLogTest, linesAreKeptWithTheirSubsystem) {
    qtplatform::QtDebugLog log(false);
    log.write("net", "POST http://127.0.0.1/x failed");
    log.write("stage", "no clip class");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"net: POST http://127.0.0.1/x failed", "stage: no clip class"}));
}

TEST(QtPlatformTest, theWebEnginesEarlierProfileOnDiskIsRemovedAndNothingElse) {
    qttest::TempDir data;
    const std::filesystem::path root(data.path());
    const auto place = [&](const std::filesystem::path& file) {
        // A file stream does not create missing folders, so without this the write would fail
        // silently and the removal checks would pass on files that never existed.
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "http://127.0.0.1/out_login.php?mem=fan%40example.com*demo-pass*demo01";
    };
    place("web/cache/Cache/Cache_Data/bd72c942ee8e796f_0");
    place("web/storage/Visited Links");
    // Lies beside the two removed folders, so it would be lost if the whole parent folder were
    // deleted.
    place("web/notes.txt");
    qtplatform::QtPlatformOptions options;
    options.dataDir = data.path();
    options.positionMode = qtplatform::QtPositionSource::Mode::None;
    options.useKeychain = false;
    // Construction alone does the removal, as no other call follows; the files therefore have to
    // be placed before this line.
    qtplatform::QtPlatform platform(options);
    EXPECT_FALSE(std::filesystem::exists(root / "web/cache"));
    EXPECT_FALSE(std::filesystem::exists(root / "web/storage"));
    EXPECT_TRUE(std::filesystem::exists(root / "web/notes.txt")) << "only the engine's own folders go";
}

TEST(QtPlatformTest, everyFileGoesUnderTheDataFolder) {
    qttest::TempDir parent;
    // Neither level of this path exists yet, so the platform has to create both.
    const std::string data = parent.file("nested/app");
    qtplatform::QtPlatformOptions options;
    options.dataDir = data;
    options.positionMode = qtplatform::QtPositionSource::Mode::None;
    options.useKeychain = false;
    qtplatform::QtPlatform platform(options);
    // These three calls make the services write their files; the client id is asked for just for
    // that effect.
    ASSERT_TRUE(platform.platform().protectedStore.write("googleID", "x"));
    ASSERT_TRUE(platform.platform().plainStore.write("other", "y"));
    platform.analytics.clientId();
    std::vector<std::string> files;
    // The walk starts at the parent and not at the data folder, so a file written beside the
    // folder would appear in the list and fail the comparison.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(parent.path())) {
        if (entry.is_regular_file()) {
            files.push_back(std::filesystem::relative(entry.path(), parent.path()).string());
        }
    }
    // Directory iteration has no set order, so the names are sorted before being compared with the
    // sorted list.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"nested/app/analytics-client-id", "nested/app/protected.store",
                                               "nested/app/store.key", "nested/app/test.ini"}));
    // The mask keeps the permission bits, and the comparison is exact: the owner may read, write
    // and enter (0700), while group and others have no access.
    EXPECT_EQ(std::filesystem::status(data).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

} // namespace
