/*
 * Checks that text from a request is never taken for a file path or for SQL. The first test asks
 * MediaStore directly which paths it resolves; the others send requests to a running TestService
 * and look at the replies. Most attempts aim at /etc/passwd, so a reply containing "root:", the
 * usual start of that file, would show a leak.
 */
#include "TestService.h"

#include "demohosts/MediaStore.h"

#include <gtest/gtest.h>

#include <fstream>

namespace demohosts::test {
namespace {

using H = HostKind;

TEST(MediaSafetyTest, resolveNeverLeavesTheMediaFolder) {
    TempDir dir;
    const auto root = dir.path() / "media";
    std::filesystem::create_directories(root / "songs");
    std::ofstream(root / "songs" / "a.mp3") << "x";
    std::ofstream(dir.path() / "secret.txt") << "secret";
    // The name "media2" begins with "media", so a check that only compared the start of the path
    // text would accept /../media2/b.txt once the dots were worked out.
    std::filesystem::create_directories(dir.path() / "media2");
    std::ofstream(dir.path() / "media2" / "b.txt") << "b";
    // The link sits inside the media folder under a harmless name, so its target has to be looked
    // at before it can be refused.
    std::filesystem::create_symlink(dir.path() / "secret.txt", root / "songs" / "link.mp3");
    const MediaStore store(root);

    EXPECT_TRUE(store.resolve("/songs/a.mp3"));
    EXPECT_TRUE(store.resolve("//songs//a.mp3"));
    // Each entry must be refused, even where no outside file is involved: /songs/./a.mp3 leads to
    // a real song but has a dot segment, and "/songs" and "/" are folders, not files.
    for (const char* bad : {"/../secret.txt", "/songs/../../secret.txt", "../../etc/passwd", "/songs/./a.mp3",
                            "/../media2/b.txt", "/songs\\..\\..\\secret.txt", "/songs/link.mp3", "/songs",
                            "/", "", "/etc/passwd"})
        EXPECT_FALSE(store.resolve(bad)) << bad;
}

TEST(MediaSafetyTest, requestValuesNeverReachOutsideTheDataFolder) {
    TestService service;
    const std::vector<std::pair<H, std::string>> attempts = {
        {H::AppServices, "/../../etc/passwd"},
        {H::AppServices, "/members/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd"},
        {H::AppServices, "/members/..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd"},
        {H::Radio, "/songs/..%2f..%2f..%2f..%2fetc%2fpasswd"},
        {H::Ads, "/app_ads/%2e%2e%5c%2e%2e%5cetc%5cpasswd"},
        {H::Ads, "/app_ads/..%00/etc/passwd"},
        {H::AppServices, "/%2Fetc%2Fpasswd"},
    };
    for (const auto& [host, path] : attempts) {
        SCOPED_TRACE(path);
        httplib::Request req;
        req.method = "GET";
        req.path = path; // sent as written, without the client's normalising
        const auto cli = service.client(host);
        httplib::Response res;
        httplib::Error error = httplib::Error::Success;
        const bool sent = cli->send(req, res, error);
        if (!sent)
            continue; // refused at the HTTP level
        EXPECT_NE(res.status, 200);
        EXPECT_EQ(res.body.find("root:"), std::string::npos);
    }
    // Values inside requests never name files either: feeds and pages only look names up.
    const FormFields product = service.post(H::AppServices, "/one_app_display.php",
                                            {{"parse_var", "app_display"}, {"appid", "../../etc/passwd"}});
    EXPECT_EQ(product.at("app_info"), "unknown");
    const auto feed = service.get(H::AppServices, "/all_mem_songs_xml.php?id=demo01*..%2F..%2Fetc*1");
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->body.find("root:"), std::string::npos);
}

TEST(MediaSafetyTest, oversizeBodiesAreRefused) {
    TestService service;
    const std::string big(200 * 1024, 'a');
    const auto result =
        service.client(H::Network)
            ->Post("/make_comm.php", "post_code=makcom&radiocom=" + big, "application/x-www-form-urlencoded");
    // The server may close the connection while the body is still being sent, which leaves no
    // result; if a reply does arrive, it must be 413.
    if (result) {
        EXPECT_EQ(result->status, 413);
    }
    const std::string wall = service.post(H::Network, "/all_comms.php", {{"requester", "count"}})["livemsg"];
    // Ten letters are enough to find the comment even if only a shortened piece of it had been
    // stored.
    EXPECT_EQ(wall.find("aaaaaaaaaa"), std::string::npos);
}

TEST(MediaSafetyTest, sqlInRequestValuesIsOnlyText) {
    TestService service;
    const std::string injection = "x'); DROP TABLE accounts; --";
    EXPECT_EQ(
        service.post(H::Network, "/make_comm.php", {{"post_code", "makcom"}, {"radiocom", injection}})["msg"],
        "ready");
    EXPECT_EQ(service.post(H::Network, "/login_artist_app.php",
                           {{"email", "' OR '1'='1"}, {"pass", "' OR '1'='1"}})["return_msg"],
              "no_good");
    // A good login comes last: it shows that the accounts outlived the DROP TABLE text and that
    // the "no_good" above was not simply the answer to every login.
    EXPECT_EQ(service.post(H::Network, "/login_artist_app.php",
                           {{"email", "fan@example.com"}, {"pass", "demo-pass"}})["return_msg"],
              "all_good");
}

} // namespace
} // namespace demohosts::test
