// The demo fan's radio on the real app against the demo hosts: the first song streams and plays with its
// levels up, Next moves to the second song and reports it, a posted comment reaches the wall within one
// refresh, and the way back to the menu silences everything.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QUrl>

#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

const std::string kHub = "AppRoot/HubScreen";
const std::string kRadio = kHub + "/RadioPlayer";
constexpr int kNetworkHost = 2;

// The songs of the radio play reports the hosts received, oldest first.
std::vector<std::string> radioPlays(const DemoHosts& hosts) {
    std::vector<std::string> songs;
    std::istringstream lines(hosts.get(kNetworkHost, "/plays/list").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("kind=radio&", 0) == 0) {
            const std::string encoded = line.substr(line.find("&song=") + 6);
            songs.push_back(QUrl::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString());
        }
    }
    return songs;
}

TEST(RadioFlowTest, theRadioPlaysReportsTakesACommentAndFallsSilentOnTheWayBack) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);

    app.press(kHub + "/radio_btn");
    app.waitForLabel(kHub, "radio");
    app.waitForLabel(kRadio, "playing");
    const std::string first = app.get(kRadio + "/songN").value("text").toString().toStdString();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(waitUntil([&] { return radioPlays(hosts).size() == 1; }, 15s));
    EXPECT_EQ(radioPlays(hosts).front(), first);

    // The first song streams: its position moves on and its levels rise above zero.
    QJsonObject sound;
    ASSERT_TRUE(waitUntil([&] { return !(sound = app.playingSound()).isEmpty(); }, 20s))
        << run.process().output();
    EXPECT_NE(sound.value("url").toString().toStdString().find("/songs/"), std::string::npos);
    const int startedAt = sound.value("positionMs").toInt();
    EXPECT_TRUE(waitUntil(
        [&] {
            const QJsonObject now = app.playingSound();
            return now.value("positionMs").toInt() > startedAt + 500 && now.value("peakLeft").toDouble() > 0;
        },
        15s))
        << "the position stays at " << startedAt << " or the levels stay at zero";
    app.waitFor(
        kRadio + "/displayTime", [](const QJsonObject& o) { return o.value("text").toString() != " 0:00"; },
        "to count the time");

    // Next: the second song plays and is reported.
    app.press(kRadio + "/nextBtn");
    app.waitFor(
        kRadio + "/status_txt",
        [](const QJsonObject& o) { return o.value("text").toString().startsWith("2. "); },
        "to show the second row");
    ASSERT_TRUE(waitUntil([&] { return radioPlays(hosts).size() == 2; }, 15s));
    EXPECT_NE(radioPlays(hosts)[1], radioPlays(hosts)[0]);
    ASSERT_TRUE(waitUntil(
        [&] {
            const QJsonObject now = app.playingSound();
            return !now.isEmpty() && now.value("url") != sound.value("url");
        },
        20s));

    // A comment with markup in it reaches the wall, as text, within one refresh.
    postCommentAndSeeItOnTheWall(app, kHub + "/RadioCommentForm", kHub + "/RadioCommentsList",
                                 "Great <b>tune</b> from the e2e fan");

    app.press(kHub + "/back_rad");
    app.waitForFrame(kHub, 1);
    EXPECT_TRUE(waitUntil([&] { return app.playingSound().isEmpty(); }, 5s))
        << "a sound still plays on the menu";
}

} // namespace
} // namespace e2e
