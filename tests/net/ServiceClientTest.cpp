/*
 * Drives the service client against a recording HTTP fake, then checks URL building on its own.
 * The fixture sends one login form. Each test then picks the answer, and the handler's counter and
 * stored reply show whether that answer got through. Nothing is answered until the test does so,
 * which leaves room to inspect the request first. The cache-busting and media URL tests need no
 * client: they compare finished strings built from the same made-up hosts.
 */
#include "net/ServiceClient.h"
#include "net/CacheBuster.h"
#include "net/MediaUrls.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/Recorders.h"
#include "platform/fake/VirtualClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Gives every host a different base URL, so an address built on the wrong one shows in the
// compared string. The values are positional: the expected URLs below pin the first to AppServices
// and the third to Network.
net::HostBaseUrls testHosts() {
    return {"http://apps.test", "http://company.test", "http://network.test", "http://ads.test",
            "http://radio.test"};
}

class ServiceClientTest : public ::testing::Test {
protected:
    fake::FakeHttp http;
    fake::RecordingLog log;
    // Built from the fake HTTP and the log, so it must stay declared after both: members are
    // initialised in declaration order.
    net::ServiceClient client{http, log, testHosts()};
    // Stays empty until the handler runs, so check handled before reading through it.
    std::optional<net::ReplyVariables> received;
    int handled = 0;

    void sendLogin() {
        // The password holds a star and the readable word secret, which the log check in the
        // failure test searches for. The handler captures this, and it copies the reply because
        // the tests read it after the callback has returned.
        client.send(net::ServiceRequest(net::Host::Network, "/login_artist_app.php")
                        .field("email", "fan@example.com")
                        .field("pass", "secret*pass"),
                    [this](const net::ReplyVariables& reply) {
                        ++handled;
                        received = reply;
                    });
    }
};

TEST_F(ServiceClientTest, postsTheFormToTheHostsEndpoint) {
    sendLogin();
    ASSERT_EQ(http.sent().size(), 1u);
    const auto& sent = http.sent().front();
    EXPECT_TRUE(sent.isPost());
    EXPECT_EQ(sent.url, "http://network.test/login_artist_app.php");
    EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.field("pass"), "secret*pass");
    EXPECT_TRUE(http.respondTo("/login_artist_app.php", "return_msg=all_good&memid=42"));
    // An assertion that ends the test here, since the next line would otherwise dereference an
    // empty optional when no reply arrived.
    ASSERT_EQ(handled, 1);
    EXPECT_EQ(received->get("memid"), "42");
}

TEST_F(ServiceClientTest, failuresNeverReachTheHandlerAndAreLoggedWithoutFields) {
    struct Case {
        const char* what;
        std::function<void(fake::FakeHttp&)> answer;
        const char* logged;
    };
    // One row for each stage at which a reply can fail: no connection, a bad status, a body that
    // cannot be read. The 500 row carries a well-formed all_good body on purpose, so only the
    // status can be the reason for refusing it. The last row has no status argument, so only its
    // text is at fault.
    const std::vector<Case> cases = {
        {"refused", [](fake::FakeHttp& h) { h.failTo("/login_artist_app.php", "connection refused"); },
         "failed: connection refused"},
        {"http 500",
         [](fake::FakeHttp& h) { h.respondTo("/login_artist_app.php", "return_msg=all_good", 500); },
         "failed: HTTP 500"},
        {"not a form",
         [](fake::FakeHttp& h) { h.respondTo("/login_artist_app.php", "Fatal error on line 3"); },
         "is not a form list"},
    };
    // The counter and the log carry over from row to row. A handler run in an early row therefore
    // fails the later ones too, and a row that logged nothing would find the previous row's line,
    // whose reason text differs from its own.
    for (const auto& c : cases) {
        sendLogin();
        c.answer(http);
        EXPECT_EQ(handled, 0) << c.what;
        ASSERT_FALSE(log.lines().empty()) << c.what;
        const std::string& line = log.lines().back().text;
        EXPECT_NE(line.find("http://network.test/login_artist_app.php"), std::string::npos) << line;
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;
        // Searches the whole log so far, not just the newest line. The word secret would be found
        // even if the star after it had been percent-encoded.
        EXPECT_EQ(log.all().find("secret"), std::string::npos) << "the credential never reaches the log";
    }
}

TEST_F(ServiceClientTest, fetchHandsOverTheBodyOfAGet) {
    std::string body;
    // Takes a complete URL instead of a host and path, and the handler gets the raw body with no
    // form parsing.
    client.fetch("http://apps.test/feed.php?id=1", [&](const std::string& b) { body = b; });
    EXPECT_FALSE(http.sent().front().isPost());
    EXPECT_EQ(http.sent().front().kind, platform::HttpRequest::Kind::Feed);
    http.respond(http.sent().front().id, "<songs/>");
    EXPECT_EQ(body, "<songs/>");
}

// Forms and feeds go as their own kinds, so each reply is held to its kind's limit.
TEST_F(ServiceClientTest, repliesOverTheirKindsLimitNeverReachTheHandler) {
    using Kind = platform::HttpRequest::Kind;
    sendLogin();
    EXPECT_EQ(http.sent().back().kind, Kind::Form);
    // The filler alone is as long as the limit, so the 11 characters of return_msg= push the reply
    // over it: 1048576 + 11 = 1048587 bytes.
    http.respond(http.sent().back().id, "return_msg=" + std::string(platform::replyLimitOf(Kind::Form), 'a'));
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(log.contains("login_artist_app.php failed: sent a reply over its limit of 1048576 bytes"))
        << log.all();

    int feeds = 0;
    client.fetch("http://apps.test/feed.php", [&](const std::string&) { ++feeds; });
    // One byte more than a form reply may have, yet the feed handler runs. The second fetch goes
    // one byte over the feed's own limit, and the count stays at 1.
    http.respond(http.sent().back().id, std::string(platform::replyLimitOf(Kind::Form) + 1, 'x'));
    EXPECT_EQ(feeds, 1) << "a feed may be longer than a form reply";
    client.fetch("http://apps.test/feed.php", [&](const std::string&) { ++feeds; });
    http.respond(http.sent().back().id, std::string(platform::replyLimitOf(Kind::Feed) + 1, 'x'));
    EXPECT_EQ(feeds, 1);
}

TEST(CacheBusterTest, feedUrlEncodesItsPartsAndEndsWithTheTime) {
    fake::VirtualClock clock(1'766'000'000'123);
    const auto hosts = testHosts();
    const auto first = net::CacheBuster::feedUrl(hosts, net::Host::AppServices, "/all_mem_songs_xml.php",
                                                 {"demo01", "Rock & Roll*Live"}, clock.nowMs());
    // The star separates the parts, so a star inside a part has to become %2A or the query would
    // split in the wrong place. Here demo01, the encoded title and the time 1766000000123 are
    // joined by two bare stars.
    EXPECT_EQ(first,
              "http://apps.test/all_mem_songs_xml.php?id=demo01*Rock%20%26%20Roll%2ALive*1766000000123");
    // A single millisecond is enough to make the same feed's URL differ, because the time is its
    // last part.
    clock.advance(1);
    const auto second = net::CacheBuster::feedUrl(hosts, net::Host::AppServices, "/all_mem_songs_xml.php",
                                                  {"demo01", "Rock & Roll*Live"}, clock.nowMs());
    EXPECT_NE(first, second);
}

TEST(MediaUrlsTest, urlFormsEncodeValuesAndKeepTheirSeparators) {
    const auto h = testHosts();
    struct Case {
        std::string url;
        std::string expected;
    };
    // Names and titles are encoded byte by byte: a space becomes %20, a plus %2B, and the ë of Zoë
    // its two UTF-8 bytes %C3%AB. Slashes in a folder argument stay as they are, as in albumTrack,
    // where only the title is encoded. relativeFile encodes nothing, so the space in a b.jpg
    // survives. In page queries the stars between values stay bare, while the one inside bye*now
    // becomes %2A.
    const std::vector<Case> cases = {
        {net::urls::albumFrontCover(h, "demo01", "Paper Moons"),
         "http://apps.test/members/demo01/app_orders/Paper%20Moons/resize_Paper%20Moons.jpg"},
        {net::urls::albumBackCover(h, "demo01", "R&B"),
         "http://apps.test/members/demo01/app_orders/R%26B/resized_R%26B_back.jpg"},
        {net::urls::albumSmallCover(h, "demo01", "Zoë"),
         "http://apps.test/members/demo01/app_orders/Zo%C3%AB/resize2_Zo%C3%AB.jpg"},
        {net::urls::albumTrack(h, "members/demo01/songs", "Song + Dance"),
         "http://apps.test/members/demo01/songs/Song%20%2B%20Dance.mp3"},
        {net::urls::relativeFile(h, "members/demo01/pics/a b.jpg"),
         "http://apps.test/members/demo01/pics/a b.jpg"},
        {net::urls::radioSong(h, "Night Drive", "demo01"),
         "http://radio.test/songs/Night%20Drive_demo01.mp3"},
        {net::urls::radioCover(h, "cover 1.jpg"), "http://radio.test/songs/cover%201.jpg"},
        {net::urls::screenAdvert(h, "spring sale.swf"), "http://ads.test/app_ads/spring%20sale.swf"},
        {net::urls::pictureAdvert(h, "back"), "http://ads.test/app_ads/back.jpg"},
        {net::urls::exitAdvert(h, "bye*now"), "http://ads.test/app_artist_ads/bye%2Anow"},
        {net::urls::photosPage(h, "demo01", "Nova Lark"),
         "http://apps.test/the_app_photos.php?id=demo01*Nova%20Lark"},
        {net::urls::appVideoPage(h, "demo01"), "http://apps.test/app_video.php?id=demo01"},
        {net::urls::forgottenPasswordPage(h, "demo01"), "http://network.test/forgotpass.php?id=demo01"},
        {net::urls::memberAlertPage(h, "big fan", "demo01", "NONE"),
         "http://network.test/send_app_alert.php?id=big%20fan*demo01*NONE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.url, c.expected);
    }
}

} // namespace
