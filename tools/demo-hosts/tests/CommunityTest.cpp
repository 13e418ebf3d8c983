/*
 * Drives comments, likes, plays, covers and advert reports through the hosts' endpoints, then
 * checks the replies and, for counts and reports, what the store kept. Each test builds its own
 * TestService, so no test counts on what another posted. A form reply comes back as fields looked
 * up by key, while a plain GET returns a result that has to be tested before use. The order of
 * calls inside a test matters, because the hosts remember earlier requests: who logged in last
 * signs the next comment, and the next cover depends on how many were asked for.
 */
#include "TestService.h"

#include "demohosts/DemoStore.h"
#include "demohosts/MediaStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace demohosts::test {
namespace {

using H = HostKind;

TEST(CommunityTest, aPostedCommentAppearsEscapedWithItsAuthorAndTime) {
    TestService service;
    // The login has to come before the comment, since the signature is taken from the member who
    // logged in last. ASSERT stops the test here, as the name check further down would mean
    // nothing without it.
    ASSERT_EQ(service.post(
                  H::Network, "/login_artist_app.php",
                  {{"email", "fan@example.com"}, {"pass", "demo-pass"}, {"art_id", "demo01"}})["return_msg"],
              "all_good");
    // Holds all five characters that matter in HTML text and attributes: both angle brackets, the
    // ampersand, the double quote and the apostrophe. The escaped form expected below is this
    // string with each of them replaced.
    const std::string hostile = "<script>alert('x')</script> & \"more\"";
    EXPECT_EQ(
        service.post(H::Network, "/make_comm.php", {{"post_code", "makcom"}, {"radiocom", hostile}})["msg"],
        "ready");
    const std::string wall = service.post(H::Network, "/all_comms.php", {{"requester", "count"}})["livemsg"];
    // The absence of the raw tag alone would also hold for a wall that lost the comment, so the
    // next check asks for the full escaped text as well.
    EXPECT_EQ(wall.find("<script>"), std::string::npos) << wall;
    EXPECT_NE(wall.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;"),
              std::string::npos)
        << wall;
    EXPECT_NE(wall.find("<b>demo_fan</b>"), std::string::npos) << wall;
    EXPECT_NE(wall.find(" UTC"), std::string::npos) << "no time in " << wall;
    // The newest comment comes first.
    EXPECT_LT(wall.find("&lt;script"), wall.find("First!"));
}

// The app logs out on the hub's photos page and the fan carries on in the app: their comments keep their
// name, while the subscriber info forgets them as a logout should.
TEST(CommunityTest, commentsAfterALogoutAreSignedByTheMemberWhoLoggedInLast) {
    TestService service;
    // Returns the bare return_msg, so a caller can expect either a success or a refusal from the
    // same call.
    const auto login = [&](const std::string& email, const std::string& password) {
        return service.post(H::Network, "/login_artist_app.php",
                            {{"email", email}, {"pass", password}, {"art_id", "demo01"}})["return_msg"];
    };
    const auto postTo = [&](const std::string& stream, const std::string& text) {
        return service.post(H::Network, "/make_comm.php",
                            {{"post_code", "makcom6"}, {"radiocom", text}, {"stream_nm", stream}})["msg"];
    };
    // Reads one stream's wall as a single string. The checks below compare positions in it: a
    // smaller position means a newer comment.
    const auto wall = [&](const std::string& stream) {
        return service.post(H::Network, "/all_comms.php",
                            {{"requester", "count8"}, {"stream_nm", stream}})["livemsg"];
    };
    // Nobody has logged in on this fresh service, so the comment is signed Guest. It stays on the
    // wall and serves as the older entry in the order check after the logout.
    EXPECT_EQ(postTo("Moonlight Session", "before anyone logged in"), "ready");
    EXPECT_NE(wall("Moonlight Session").find("<b>Guest</b>"), std::string::npos);

    ASSERT_EQ(login("fan@example.com", "demo-pass"), "all_good");
    ASSERT_EQ(service.post(H::Network, "/logout_app.php", {{"post_code", "log_out"}})["replyMsg"], "success");
    // Shows that the logout took effect: the subscriber info no longer knows the member. Without
    // this check, the signature below could come from a login that was still active.
    EXPECT_EQ(service.post(H::Network, "/get_swf2.php",
                           {{"parse_var", "swfff5"}, {"app_id", "demo01"}})["ads_flash"],
              "none");
    EXPECT_EQ(postTo("Moonlight Session", "still watching"), "ready");
    const std::string afterLogout = wall("Moonlight Session");
    EXPECT_NE(afterLogout.find("<b>demo_fan</b>"), std::string::npos) << afterLogout;
    // Both names are on this wall by now, Guest from the first post and demo_fan from the one
    // after the logout. The later post has to stand in front.
    EXPECT_LT(afterLogout.find("<b>demo_fan</b>"), afterLogout.find("<b>Guest</b>")) << afterLogout;

    // A failed login changes nobody; the next member who logs in signs from then on.
    ASSERT_EQ(service.post(H::Network, "/mem_subscription.php",
                           {{"app_type", "Artist"},
                            {"email", "second@example.com"},
                            {"uname", "second_fan"},
                            {"pass", "another-pass"},
                            {"state_t", "NONE"},
                            {"age", "30"},
                            {"gender", "F"},
                            {"mem_id", "demo01"}})["return_msg"],
              "Ready");
    // The account exists and only the password is wrong, so this tests a refused login and not an
    // unknown member.
    EXPECT_EQ(login("second@example.com", "wrong-pass"), "no_good");
    // Posted between the refused and the accepted login, to a wall not used so far, so the
    // signatures of the earlier posts can't be mistaken for these two.
    EXPECT_EQ(postTo("Harbour Lights Anniversary", "first of two"), "ready");
    ASSERT_EQ(login("second@example.com", "another-pass"), "all_good");
    EXPECT_EQ(postTo("Harbour Lights Anniversary", "second of two"), "ready");
    const std::string harbour = wall("Harbour Lights Anniversary");
    EXPECT_NE(harbour.find("<b>second_fan</b>"), std::string::npos) << harbour;
    // Newest first again: the post made after second_fan's login stands before the one made while
    // demo_fan was still the last member to log in.
    EXPECT_LT(harbour.find("<b>second_fan</b>"), harbour.find("<b>demo_fan</b>")) << harbour;
}

TEST(CommunityTest, streamWallsAreSeparateFromTheRadioAndFromEachOther) {
    TestService service;
    // Posted without any login, which is why the Guest signature is expected on this wall further
    // down. The stream_nm field decides which wall gets the comment.
    service.post(H::Network, "/make_comm.php",
                 {{"post_code", "makcom6"},
                  {"radiocom", "see you at the session"},
                  {"stream_nm", "Moonlight Session"}});
    const auto wall = [&](const std::string& stream) {
        return service.post(H::Network, "/all_comms.php",
                            {{"requester", "count8"}, {"stream_nm", stream}})["livemsg"];
    };
    EXPECT_NE(wall("Moonlight Session").find("see you at the session"), std::string::npos);
    EXPECT_EQ(wall("Other Stream").find("see you at the session"), std::string::npos);
    // The radio wall is asked for with "count" and no stream name, where the stream walls take
    // "count8" and stream_nm.
    const std::string radio = service.post(H::Network, "/all_comms.php", {{"requester", "count"}})["livemsg"];
    EXPECT_EQ(radio.find("see you at the session"), std::string::npos);
    // Guests post under "Guest"; an empty comment fails with an empty msg.
    EXPECT_NE(wall("Moonlight Session").find("<b>Guest</b>"), std::string::npos);
    const FormFields empty =
        service.post(H::Network, "/make_comm.php", {{"post_code", "makcom"}, {"radiocom", ""}});
    // Looking the key up with count() first tells a msg that is present but empty from one that is
    // missing, which operator[] would both show as an empty string.
    ASSERT_TRUE(empty.count("msg"));
    EXPECT_EQ(empty.at("msg"), "");
}

TEST(CommunityTest, likesAndPlaysAreCounted) {
    TestService service;
    // The same like is sent twice on purpose: likes are added up without regard to repeats, so two
    // identical requests make 2.
    const FormPairs like = {{"requester", "adlik_add"}, {"art_id", "demo01"}, {"song_name", "Slow Comet"}};
    service.post(H::AppServices, "/adlikes.php", like);
    service.post(H::AppServices, "/adlikes.php", like);
    // The reply to a play also carries the song's likes, so this one request shows the two likes
    // above.
    const FormFields play =
        service.post(H::AppServices, "/songplays.php",
                     {{"requester", "songplay"}, {"memid", "demo01"}, {"song", "Slow Comet"}});
    EXPECT_EQ(play.at("likss"), "2");
    EXPECT_EQ(service.hosts().store().playCount("album", "Slow Comet"), 1);
    service.post(H::Network, "/putstat_radio.php",
                 {{"requester", "the_nameAPP"}, {"song_name", "Slow Comet"}, {"streamID", "demo01"}});
    // Plays are counted per kind. The song now has one play as "album" and one as "radio", and
    // neither count includes the other.
    EXPECT_EQ(service.hosts().store().playCount("radio", "Slow Comet"), 1);
    EXPECT_EQ(
        service.post(
            H::AppServices, "/adlikes.php",
            {{"requester", "adlik_add"}, {"art_id", "demo01"}, {"song_name", "No Such Song"}})["replyMsg"],
        "no");
}

TEST(CommunityTest, radioPlaysAreListedInOrderAndCoversRotateThroughEveryPicture) {
    TestService service;
    for (const char* song : {"Slow Comet", "Paper Moons"}) {
        service.post(H::Network, "/putstat_radio.php",
                     {{"requester", "the_nameAPP"}, {"song_name", song}, {"streamID", "demo01"}});
    }
    // The list has one line per play, oldest first, each in form encoding with a space written as
    // %20. Both plays came in through the radio endpoint, hence kind=radio.
    const auto list = service.get(H::Network, "/plays/list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "kind=radio&artist_id=demo01&song=Slow%20Comet\n"
                          "kind=radio&artist_id=demo01&song=Paper%20Moons\n");

    std::vector<std::string> covers;
    // Five requests for four pictures: the first four walk through the set and the fifth shows the
    // wrap back to cover_1.jpg.
    for (int i = 0; i < 5; ++i) {
        covers.push_back(
            service.post(H::Network, "/radio_get.php", {{"requester", "stream_covers"}})["songnam"]);
    }
    EXPECT_EQ(covers, (std::vector<std::string>{"cover_1.jpg", "cover_2.jpg", "cover_3.jpg", "cover_4.jpg",
                                                "cover_1.jpg"}));
    // Fetches the first and the last name of the rotation from the radio host, to show that the
    // names handed out lead to real pictures.
    for (const auto& cover : {"cover_1.jpg", "cover_4.jpg"}) {
        const auto picture = service.get(H::Radio, std::string("/songs/") + cover);
        ASSERT_TRUE(picture) << cover;
        EXPECT_EQ(picture->status, 200) << cover;
        // A JPEG file starts with the bytes FF D8. A body shorter than two bytes gives a shorter
        // string here and fails the comparison without throwing.
        EXPECT_EQ(picture->body.substr(0, 2), std::string("\xff\xd8")) << cover << " is a JPEG";
    }
}

TEST(CommunityTest, advertReportsAreStoredWithoutThePassword) {
    TestService service;
    service.post(H::Ads, "/app_ads_list_points.php", {{"parse_var", "impress"}, {"ad_name", "ad_tour"}});
    // The passemail field packs the address, the password and the artist id into one value
    // separated by asterisks. The click has to be counted while the middle part is left out of the
    // database.
    service.post(H::Ads, "/app_ads_list_points.php",
                 {{"post_code", "point"},
                  {"ad_name", "ad_tour"},
                  {"artistname", "Nova Lark"},
                  {"Apptype", "Art"},
                  {"passemail", "fan@example.com*very-secret*demo01"}});
    EXPECT_EQ(service.hosts().store().adEventCount("impression", "ad_tour"), 1);
    EXPECT_EQ(service.hosts().store().adEventCount("click", "ad_tour"), 1);
    // The hosts are stopped before their database is read straight from disk.
    service.hosts().stop();
    std::string bytes;
    const auto file = service.hosts().config().dataDir / "demo-hosts.sqlite";
    // SQLite in write-ahead mode can keep recent changes in the "-wal" file until they are moved
    // to the main one, so both are searched. A file that can't be read adds nothing.
    for (const auto& name : {file, std::filesystem::path(file.string() + "-wal")})
        if (const auto content = MediaStore::readFile(name))
            bytes += *content;
    EXPECT_EQ(bytes.find("very-secret"), std::string::npos);
}

} // namespace
} // namespace demohosts::test
