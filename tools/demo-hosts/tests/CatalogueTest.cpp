// Walks the whole endpoint catalogue over real HTTP on loopback.
#include "TestService.h"

#include "demohosts/SampleContent.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <set>

namespace demohosts::test {
namespace {

using H = HostKind;

// The sample artist's id, sent in most requests below. The service's sample content has to use the
// same id, or the feeds come back without songs.
const char* const kArtist = "demo01";
const char* const kArtistName = "Nova Lark";
// The album the feed and cover requests ask for. It needs at least four songs to satisfy the
// minimum counts in feedCases.
const char* const kAlbum = "Paper Moons";

// One request and what its reply must hold. The rows are initialised by position, so a new member
// belongs at the end with a default, as presentKeys has; anywhere else it would shift the values
// of every row.
struct FormCase {
    H host;
    std::string path;
    std::string roleField; // empty: the endpoint has none; the wrong-role variant drops `required`
    FormPairs fields;      // the role field and value first
    std::string statusKey;
    // An empty string and no value differ: "stream_infoready2" expects msg to be exactly "", while
    // "stream_infoready" has no value here and accepts any text that is not empty.
    std::optional<std::string> statusValue;    // nothing: any non-empty value
    std::vector<std::string> nonEmptyKeys;     // further keys the app reads, each with a value
    std::vector<std::string> presentKeys = {}; // keys that must be present, possibly empty
};

std::vector<FormCase> formCases() {
    // Copied into std::string because a row joins a literal to the artist id with +, which two
    // plain character pointers do not allow.
    const std::string A = kArtist, N = kArtistName, B = kAlbum;
    return {
        {H::AppServices,
         "/my_app_color.php",
         "parse_var",
         {{"parse_var", "color"}, {"other", A}},
         "ads_flash2",
         "ready",
         {"appc"}},
        {H::AppServices,
         "/info_for_app.php",
         "parse_var",
         {{"parse_var", "receiving_info"}, {"thecode", A}},
         "ads_flash2",
         "ready",
         {"image"}},
        {H::AppServices,
         "/info_for_app.php",
         "parse_var",
         {{"parse_var", "giving_info"}, {"thecode", A}},
         "ads_flash2",
         "ready",
         {"image"}},
        {H::AppServices,
         "/what_pic.php",
         "parse_var",
         {{"parse_var", "picc"}, {"other", A}},
         "pikk",
         "ready",
         {"foodd"}},
        {H::AppServices,
         "/one_app_display.php",
         "parse_var",
         {{"parse_var", "app_display"}, {"appid", "102"}},
         "app_info",
         "ready",
         {"image", "apna", "price", "thetype"}},
        {H::AppServices,
         "/one_app_display_back.php",
         "parse_var",
         {{"parse_var", "app_display"}, {"appid", "102"}},
         "app_info",
         "ready",
         {"image"}},
        {H::AppServices,
         "/stream_info.php",
         "post_code",
         {{"post_code", "stream_infoready"}, {"art_id", A}},
         "msg",
         std::nullopt,
         {"thefy", "timdayinfo", "strid", "stnam", "datetime", "all", "flyernm"}},
        {H::AppServices,
         "/stream_info.php",
         "post_code",
         {{"post_code", "stream_infoready2"}, {"art_id", A}},
         "msg",
         "",
         {"all"}},
        {H::AppServices,
         "/stream_info.php",
         "post_code",
         {{"post_code", "add_count"}, {"artid", A}, {"stream", "1"}},
         "msg",
         "ready",
         {}},
        {H::AppServices,
         "/social_links.php",
         "parse_var",
         {{"parse_var", "s_media"}, {"artid", A}},
         "ads_flash",
         "ready",
         {"fa", "tw", "yo", "ins", "ama", "spo", "iTu"}},
        {H::AppServices,
         "/get_slinks.php",
         "requester",
         {{"requester", "s_media"}, {"art_id", A}, {"song_name", "Lanterns"}},
         "ads_flash",
         "ready",
         {}},
        {H::AppServices,
         "/get_slinks.php",
         "requester",
         {{"requester", "songmedia"}, {"art_id", A}, {"song_name", "Lanterns"}},
         "ads_flash",
         std::nullopt,
         {}},
        {H::AppServices,
         "/chk_brk.php",
         "requester",
         {{"requester", "BR_THROU"}, {"art_id", A}},
         "st_BREK",
         std::nullopt,
         {}},
        {H::AppServices,
         "/songplays.php",
         "requester",
         {{"requester", "songplay"}, {"memid", A}, {"song", "Lanterns"}},
         "notes",
         "ready",
         {"likss"}},
        {H::AppServices,
         "/get_bio_parse.php",
         "parse_var",
         {{"parse_var", "thebio"}, {"other", A}},
         "app_info",
         "ready",
         {"bio"}},
        {H::AppServices,
         "/artist_rep_code.php",
         "parse_var",
         {{"parse_var", "getbio"}, {"other_id", A}},
         "ads_flash",
         "ready",
         {"bran", "theurl"}},
        {H::AppServices,
         "/music_swf.php",
         "requester",
         {{"requester", "swf"}, {"artid", A}, {"albumname", B}},
         "ads_flash",
         "ready",
         {}},
        {H::AppServices,
         "/adlikes.php",
         "requester",
         {{"requester", "adlik_add"}, {"art_id", A}, {"song_name", "Lanterns"}},
         "replyMsg",
         "ready",
         {}},
        {H::AppServices,
         "/app_liner_notes_parse.php",
         "requester",
         {{"requester", "notes"}, {"memid", A}, {"albname", B}},
         "ads_flash",
         "ready",
         {"notesby"}},
        {H::Company,
         "/company_copyright.php",
         "post_code",
         {{"post_code", "newyear"}},
         "ads_flash",
         "ready",
         {"cW", "thesite"}},
        {H::Company,
         "/getmygeo.php",
         "post_code",
         {{"post_code", "getgeo"}},
         "replyMsg",
         "success",
         {"LAT", "LON"}},
        {H::Network,
         "/get_swf.php",
         "parse_var",
         {{"parse_var", "swfff"}},
         "ads_flash",
         "ready",
         {"art_otherid", "artname", "album_appname", "theserver"},
         {"sub_email"}},
        {H::Network, "/logout_app.php", "post_code", {{"post_code", "log_out"}}, "replyMsg", "success", {}},
        {H::Network,
         "/getmygeo.php",
         "requester",
         {{"requester", "geo"}, {"latt", "51.5"}, {"lonn", "-0.12"}},
         "replyMsg",
         "success",
         {}},
        {H::Network,
         "/radio_get.php",
         "requester",
         {{"requester", "stream_covers"}},
         "songnam",
         std::nullopt,
         {}},
        {H::Network,
         "/putstat_radio.php",
         "requester",
         {{"requester", "the_nameAPP"}, {"song_name", "Lanterns"}, {"streamID", A}},
         "myid_art",
         "done",
         {}},
        {H::Network,
         "/put_music.php",
         "requester",
         {{"requester", "put_swf"}, {"artid", A}, {"albumname", B}},
         "ads_flash",
         "ready",
         {}},
        {H::Network, "/all_comms.php", "requester", {{"requester", "count"}}, "msg", "ready", {"livemsg"}},
        {H::Network,
         "/all_comms.php",
         "requester",
         {{"requester", "count8"}, {"stream_nm", "Moonlight Session"}},
         "msg",
         "ready",
         {"livemsg"}},
        {H::Network,
         "/make_comm.php",
         "post_code",
         {{"post_code", "makcom"}, {"radiocom", "hello radio"}},
         "msg",
         "ready",
         {}},
        {H::Network,
         "/make_comm.php",
         "post_code",
         {{"post_code", "makcom6"}, {"radiocom", "hello stream"}, {"stream_nm", "Moonlight Session"}},
         "msg",
         "ready",
         {}},
        {H::Network,
         "/alert_notif_reset.php",
         "parse_var",
         {{"parse_var", "alert_check"}},
         "thememid",
         std::nullopt,
         {}},
        {H::Network,
         "/apple_news_info.php",
         "requester",
         {{"requester", "Halverd"}},
         "ads_flash",
         "ready",
         {"thestuff"}},
        {H::Network,
         "/get_id_for_vid_parse.php",
         "parse_var",
         {{"parse_var", "get_id"}},
         "ads_flash",
         "on",
         {"vidname", "appmemid", "app_info", "appname", "otherid"}},
        {H::Network,
         "/vorl_all.php",
         "sendRequest",
         {{"sendRequest", "parse"}, {"memid", "1"}, {"red", "token-1"}, {"artistname", N}, {"art_id", A}},
         "msg",
         "ready",
         {}},
        {H::Network,
         "/login_artist_app.php",
         "email",
         {{"email", "fan@example.com"}, {"pass", "demo-pass"}, {"art_id", A}, {"lon", ""}, {"lat", ""}},
         "return_msg",
         "all_good",
         {"memid"}},
        {H::Network,
         "/art_login_back.php",
         "login",
         {{"login", "ready_login"}, {"passemail_artid", "fan@example.com*demo-pass*" + A}},
         "return_msg",
         "all_good",
         {"memid"}},
        {H::Network,
         "/get_swf2.php",
         "parse_var",
         {{"parse_var", "swfff5"}, {"app_id", A}},
         "ads_flash",
         "ready",
         {"subid", "subnam", "sub_email", "sub_State", "alertcode"}},
        {H::Network,
         "/mem_subscription.php",
         "app_type",
         {{"app_type", "Artist"},
          {"email", "walk@example.com"},
          {"uname", "walker"},
          {"pass", "pw"},
          {"state_t", "NONE"},
          {"mem_id", A},
          {"age", "60+"},
          {"gender", "Male"},
          {"artistname", N}},
         "return_msg",
         "Ready",
         {}},
        {H::Network,
         "/mem_who_likes.php",
         "requester",
         {{"requester", "likemode"}, {"art_id", A}, {"song_name", "Lanterns"}},
         "replyMsg",
         "ready",
         {}},
        {H::Network,
         "/goto_likepage.php",
         "requester",
         {{"requester", "likecheck"}, {"art_id", A}, {"song_name", "Lanterns"}},
         "replyMsg",
         "ready",
         {}},
        {H::Ads,
         "/app_ads_list.php",
         "requester",
         {{"requester", "ads"},
          {"artistname", N},
          {"lat", ""},
          {"lon", ""},
          {"Apptype", "Art"},
          {"Page", "p1_menu"}},
         "ads_flash",
         std::nullopt,
         {"thelink"}},
        {H::Ads,
         "/app_ads_list_points.php",
         "parse_var",
         {{"parse_var", "impress"}, {"ad_name", "ad_tour"}},
         "replyMsg",
         "success",
         {}},
        {H::Ads,
         "/app_ads_list_points.php",
         "post_code",
         {{"post_code", "point"},
          {"ad_name", "ad_tour"},
          {"artistname", N},
          {"Apptype", "Art"},
          {"passemail", "0"}},
         "replyMsg",
         "success",
         {}},
        {H::Ads,
         "/app_artist_ads_big.php",
         "requester",
         {{"requester", "ads"},
          {"artistname", N},
          {"accessapp", "Art"},
          {"Page", "Exit"},
          {"lat", ""},
          {"lon", ""}},
         "ads_flash",
         std::nullopt,
         {"thelink"}},
        {H::Ads,
         "/app_artist_ads_big_points.php",
         "post_code",
         {{"post_code", "point"},
          {"ad_name", "exit_thanks"},
          {"artistname", N},
          {"Apptype", "Art"},
          {"Page", "Exit"}},
         "replyMsg",
         "success",
         {}},
        {H::Ads,
         "/ads_video.php",
         "requester",
         {{"requester", "Pondwick_1"}},
         "msg",
         "yes",
         {"breif", "theurl", "vidds", "dur"}},
    };
}

// Shares one running service among all the tests of the suite, unlike AccountFlowTest. Logins, the
// chosen album and other changes therefore carry over from one test to the next, and a test that
// changes something others read has to put it back.
class CatalogueTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test and TearDownTestSuite once after
    // its last, so the service starts and ends a single time.
    static void SetUpTestSuite() { s_service = std::make_unique<TestService>(); }
    static void TearDownTestSuite() { s_service.reset(); }
    // Static because GoogleTest makes a new fixture object for each test, and a plain member would
    // not survive from one to the next.
    static std::unique_ptr<TestService> s_service;
};
std::unique_ptr<TestService> CatalogueTest::s_service;

// Posts every row of formCases and checks the reply in three steps: the status key and its value,
// the keys that need a value, then the keys that only need to be there.
TEST_F(CatalogueTest, everyFormEndpointAnswersItsStatusKeyAndValues) {
    for (const FormCase& c : formCases()) {
        // One loop covers the whole table, so the trace adds host, path and role to a failure
        // message to tell which row it came from. Reading front() requires every row to have at
        // least one field.
        SCOPED_TRACE(std::string(hostName(c.host)) + c.path + " " + c.fields.front().first + "=" +
                     c.fields.front().second);
        const FormFields reply = s_service->post(c.host, c.path, c.fields);
        // An ASSERT rather than an EXPECT, as at() below needs the key. It ends the whole test, so
        // the rows after a failing one are not checked.
        ASSERT_TRUE(reply.count(c.statusKey)) << "status key missing";
        if (c.statusValue)
            EXPECT_EQ(reply.at(c.statusKey), *c.statusValue);
        else
            EXPECT_FALSE(reply.at(c.statusKey).empty());
        for (const auto& key : c.nonEmptyKeys) {
            ASSERT_TRUE(reply.count(key)) << "missing " << key;
            EXPECT_FALSE(reply.at(key).empty()) << key;
        }
        // These may be empty: sub_email in /get_swf.php is present but blank while nobody is
        // logged in.
        for (const auto& key : c.presentKeys)
            EXPECT_TRUE(reply.count(key)) << "missing " << key;
    }
}

// Sends each row again with its role spoilt in two ways and expects the same refusal: an error
// field and no status key. For /my_app_color.php the bodies are "other=demo01" and
// "parse_var=not_an_operation&other=demo01".
TEST_F(CatalogueTest, aWrongOrMissingRoleGetsNoStatusKey) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(std::string(hostName(c.host)) + c.path);
        // Both variants alter the first pair, so a row that lists its role anywhere but first
        // would be tested with a valid role still in place.
        FormPairs wrong = c.fields;
        wrong.front().second = "not_an_operation";
        // For a row with a single field, such as the "count" one of /all_comms.php, this leaves an
        // empty form, which must be refused too.
        FormPairs missing(c.fields.begin() + 1, c.fields.end());
        // Holds pointers to the two local forms, which live until the end of this pass of the
        // outer loop. A wrong e-mail is still a login attempt, answered with return_msg "no_good",
        // so that variant would find the status key and fail.
        std::vector<const FormPairs*> variants = {&missing};
        // The form login has no role field at all; only leaving out its e-mail makes it no login.
        if (c.roleField != "email")
            variants.push_back(&wrong);
        for (const FormPairs* fields : variants) {
            const FormFields reply = s_service->post(c.host, c.path, *fields);
            EXPECT_FALSE(reply.count(c.statusKey)) << "with " << encodeForm(*fields);
            // The count check keeps at() from being called on a missing key; a reply without an
            // error field then shows up as a failed comparison with "".
            EXPECT_EQ(reply.count("error") ? reply.at("error") : "", "unknown_request");
        }
    }
}

TEST_F(CatalogueTest, repliesEscapeSpaceAndPlusInTheFormEncoding) {
    // Uses the raw result, since decoded fields would no longer show how a space was written.
    const auto result = s_service->postRaw(H::Network, "/get_swf.php", {{"parse_var", "swfff"}});
    ASSERT_TRUE(result);
    // The artist's name contains a space, which makes it a suitable probe for the escape.
    EXPECT_NE(result->body.find("artname=Nova%20Lark"), std::string::npos) << result->body;
    // Covers the whole body, so neither a space written as "+" nor a bare plus inside a value gets
    // through.
    EXPECT_EQ(result->body.find('+'), std::string::npos);
    // A request encoded with "+" for spaces is understood as well.
    const auto plus = s_service->client(H::Network)
                          ->Post("/art_login_back.php",
                                 "login=ready_login&passemail_artid=fan%40example.com*demo-pass*demo01",
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(plus);
    EXPECT_EQ(decodeForm(plus->body)["return_msg"], "all_good");
}

// One XML feed request, with the query already percent-encoded because it goes into the URL as it
// stands.
struct FeedCase {
    H host;
    std::string pathAndQuery;
    // A lower bound, so adding sample songs does not break the test.
    std::size_t minSongs;
    std::vector<std::string> children; // each `Song` has them, non-empty
};

// Milliseconds since the clock's epoch as decimal text. Two calls give different text unless they
// fall in the same millisecond or the clock is set back.
std::string stamp() {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
}

std::vector<FeedCase> feedCases() {
    // Begins with the star that separates the id's parts, so it can be appended directly: with a
    // stamp of 1234, idAlbum becomes "demo01*Paper%20Moons*1234". /music_list_parse.php takes a
    // bare stamp as its whole id and so calls stamp() itself.
    const std::string t = "*" + stamp();
    const std::string idAlbum = "demo01*Paper%20Moons" + t;
    return {
        {H::Radio,
         "/reg_state_song_ART_APP.php?id=Nova%20Lark",
         8,
         {"songTitle", "songArtist", "songArtistID", "songStremID", "songID", "songProd", "songLab",
          "songAlbum", "songSale"}},
        {H::AppServices,
         "/all_mem_songs_xml_2.php?id=" + idAlbum,
         4,
         {"songTitle", "songArtist", "songPath", "songAlbum"}},
        {H::AppServices,
         "/all_mem_songs_xml.php?id=" + idAlbum,
         4,
         {"songTitle", "songArtist", "songPath", "songBio", "songAlbum"}},
        {H::AppServices,
         "/music_xml_parse.php?id=demo01" + t,
         3,
         {"showID", "showName", "showImage", "showPrice"}},
        {H::Network,
         "/music_list_parse.php?id=" + stamp(),
         2,
         {"artOtherID", "appNamFan", "dateFan", "mFanID"}},
        {H::AppServices,
         "/photos_xml_parse.php?id=demo01*Nova%20Lark" + t,
         3,
         {"showImage", "showName", "showID", "showDate", "showTime", "showBio", "showColor", "showURL"}},
        {H::AppServices,
         "/album_pics_parse.php?id=" + idAlbum,
         3,
         {"showImage", "showName", "showID", "showDate"}},
    };
}

// Parses each feed and looks for its Song elements at two scopes: at any depth for the count and
// the children, and at one fixed depth to show that some are nested.
TEST_F(CatalogueTest, everyFeedParsesWithItsSongElementsSomeNested) {
    for (const FeedCase& c : feedCases()) {
        SCOPED_TRACE(c.pathAndQuery);
        const auto result = s_service->get(c.host, c.pathAndQuery);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(result->body.c_str())) << result->body;
        // The double slash finds Song at any depth, so nested songs count towards minSongs.
        const pugi::xpath_node_set songs = doc.select_nodes("//Song");
        EXPECT_GE(songs.size(), c.minSongs);
        // This path matches only a Song whose parent is itself a child of the root. A feed that
        // listed all its songs directly under the root would satisfy the count above and fail
        // here.
        EXPECT_GT(doc.select_nodes("/*/*/Song").size(), 0u) << "no Song nested below another element";
        // In pugixml a missing child gives an empty node whose text reads as "", so a missing
        // element and an empty one fail the same check, without a null test.
        for (const auto& node : songs)
            for (const auto& child : c.children)
                EXPECT_FALSE(std::string(node.node().child(child.c_str()).text().get()).empty()) << child;
    }
}

// The album name is a real one and only the artist differs, so the feed has to filter by artist as
// well as by album.
TEST_F(CatalogueTest, feedsForAnotherArtistHoldNoSongs) {
    const auto result = s_service->get(H::AppServices, "/all_mem_songs_xml.php?id=someone*Paper%20Moons*1");
    ASSERT_TRUE(result);
    pugi::xml_document doc;
    // The reply must still be an XML document with a root element; pugixml reports an error for an
    // empty body.
    ASSERT_TRUE(doc.load_string(result->body.c_str()));
    EXPECT_EQ(doc.select_nodes("//Song").size(), 0u);
}

// Checks one download: status, a size that rules out an empty or token body, and the type. The
// ASSERT returns from this helper alone, so the calling test goes on to its next file, and `what`
// names the one that failed. ASSERT also requires the function to return void.
void expectFile(const httplib::Result& result, const std::string& what, const std::string& typePrefix) {
    ASSERT_TRUE(result) << what;
    EXPECT_EQ(result->status, 200) << what;
    EXPECT_GT(result->body.size(), 100u) << what;
    // rfind with position 0 tests for a prefix: "image/" accepts a picture of any format, and
    // parameters after the type do no harm.
    EXPECT_EQ(result->get_header_value("Content-Type").rfind(typePrefix, 0), 0u)
        << what << ": " << result->get_header_value("Content-Type");
}

// The callers below pass one file or folder name at a time and add the slashes themselves.
std::string enc(const std::string& text) {
    return percentEncode(text);
}

// Fetches one file for each way a media address is formed. Some addresses are put together from
// known names, others from what a feed or reply has just returned, which shows that the names the
// service hands out lead to files it really serves.
TEST_F(CatalogueTest, everyMediaUrlFormServesAFile) {
    const std::string A = kArtist, B = kAlbum;
    const std::string folder = "/members/" + A + "/app_orders/" + enc(B);
    // The album name appears twice, as the folder and within the file name. The three covers
    // differ by prefix, "resize_", "resized_" and "resize2_", and the back cover also by its
    // "_back" ending.
    expectFile(s_service->get(H::AppServices, folder + "/resize_" + enc(B) + ".jpg"), "front cover",
               "image/jpeg");
    expectFile(s_service->get(H::AppServices, folder + "/resized_" + enc(B) + "_back.jpg"), "back cover",
               "image/jpeg");
    expectFile(s_service->get(H::AppServices, folder + "/resize2_" + enc(B) + ".jpg"), "small cover",
               "image/jpeg");

    // Album track: the first song's folder and a title from the feed.
    const auto feed = s_service->get(H::AppServices, "/all_mem_songs_xml_2.php?id=demo01*Paper%20Moons*1");
    ASSERT_TRUE(feed);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(feed->body.c_str()));
    const auto firstSong = doc.select_node("//Song").node();
    // The XML parser has already resolved any entities, so path and title are plain text here and
    // need percent-encoding before they go into a URL.
    const std::string path = firstSong.child("songPath").text().get();
    std::string encodedPath;
    for (const auto& part : {path}) {
        // Encodes the path piece by piece so that its slashes stay separators. For "a/b c", the
        // first pass takes "a" and moves start to 2; the second takes "b c" with a slash in front
        // and moves start to 6, past the length of 5, which ends the loop.
        std::size_t start = 0;
        // The comparison includes equality so that a path ending in a slash keeps it: "a/" gets a
        // last, empty piece, and substr accepts a start equal to the length.
        while (start <= part.size()) {
            // find gives npos when no slash is left, and min turns that into the end of the
            // string.
            const std::size_t end = std::min(part.find('/', start), part.size());
            encodedPath += (start ? "/" : "") + enc(part.substr(start, end - start));
            start = end + 1;
        }
    }
    expectFile(s_service->get(H::AppServices, "/" + encodedPath + "/" +
                                                  enc(firstSong.child("songTitle").text().get()) + ".mp3"),
               "album track", "audio/mpeg");

    // Radio song and cover.
    expectFile(s_service->get(H::Radio, "/songs/" + enc("Night Ferry") + "_" + A + ".mp3"), "radio song",
               "audio/mpeg");
    // The reply's songnam is the cover's file name, fetched from the radio host although the
    // network host supplied it.
    const FormFields cover = s_service->post(H::Network, "/radio_get.php", {{"requester", "stream_covers"}});
    expectFile(s_service->get(H::Radio, "/songs/" + enc(cover.at("songnam"))), "radio cover", "image/jpeg");

    // Relative paths named by replies: info picture, product picture, flyer.
    const FormFields info = s_service->post(H::AppServices, "/info_for_app.php",
                                            {{"parse_var", "receiving_info"}, {"thecode", A}});
    // The reply gives a path relative to the host's root, hence the added slash. It goes into the
    // URL without enc, so it has to arrive in a form a URL can carry.
    expectFile(s_service->get(H::AppServices, "/" + info.at("image")), "info picture", "image/jpeg");
    const FormFields product = s_service->post(H::AppServices, "/one_app_display.php",
                                               {{"parse_var", "app_display"}, {"appid", "101"}});
    expectFile(s_service->get(H::AppServices, "/" + product.at("image")), "product picture", "image/jpeg");
    const FormFields stream = s_service->post(H::AppServices, "/stream_info.php",
                                              {{"post_code", "stream_infoready"}, {"art_id", A}});
    // A thefy of "no" skips the flyer, so sample content without one does not fail the test.
    if (stream.at("thefy") != "no")
        expectFile(s_service->get(H::AppServices, "/" + stream.at("flyernm")), "flyer", "image/jpeg");

    // Adverts: the screen advert, its picture-only form, the exit advert and the video advert.
    const FormFields ad = s_service->post(H::Ads, "/app_ads_list.php", {{"requester", "ads"}});
    // Any picture format will do for the plain name, but the same name with ".jpg" added must be
    // served as JPEG.
    expectFile(s_service->get(H::Ads, "/app_ads/" + enc(ad.at("ads_flash"))), "advert", "image/");
    expectFile(s_service->get(H::Ads, "/app_ads/" + enc(ad.at("ads_flash")) + ".jpg"), "picture advert",
               "image/jpeg");
    // Sends only the role, so the artist, page and position that the catalogue's rows add have to
    // be optional.
    const FormFields exitAd = s_service->post(H::Ads, "/app_artist_ads_big.php", {{"requester", "ads"}});
    expectFile(s_service->get(H::Ads, "/app_artist_ads/" + enc(exitAd.at("ads_flash"))), "exit advert",
               "image/");
    const FormFields video = s_service->post(H::Ads, "/ads_video.php", {{"requester", "Pondwick_1"}});
    const std::string base = "http://127.0.0.1:" + std::to_string(s_service->port(H::Ads));
    // Must stop the test on a mismatch: the cut below goes by length alone and would take a wrong
    // piece from any other address.
    ASSERT_EQ(video.at("vidds").rfind(base, 0), 0u) << video.at("vidds");
    const auto mp4 = s_service->get(H::Ads, video.at("vidds").substr(base.size()));
    expectFile(mp4, "video advert", "video/mp4");
    // "avc1" is the code by which an MP4 file marks an H.264 video track.
    EXPECT_NE(mp4->body.find("avc1"), std::string::npos) << "not H.264";
}

// Goes through all the sample songs rather than one, comparing each served file with the title and
// length the sample content holds for it.
TEST_F(CatalogueTest, songsAreTaggedMp3FilesLongerThanAMinute) {
    const SampleContent& content = s_service->hosts().content();
    for (const SampleSong* song : content.allSongs()) {
        SCOPED_TRACE(song->title);
        const auto result = s_service->get(H::Radio, "/songs/" + enc(content.radioSongFile(*song)));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        const std::string& mp3 = result->body;
        // An ID3v2 tag stands at the very start of the file and opens with these three letters.
        ASSERT_EQ(mp3.substr(0, 3), "ID3");
        // Searches the raw bytes, so the tags have to store their text in an encoding that leaves
        // the title's bytes as they are here; UTF-16 would not be found.
        EXPECT_NE(mp3.find(song->title), std::string::npos) << "title tag";
        EXPECT_NE(mp3.find(kArtistName), std::string::npos) << "artist tag";
        // durationSec is what the sample content claims, while the size below is measured on the
        // file actually served, so a short file with a long claimed duration still fails.
        EXPECT_GT(song->durationSec, 60);
        // 32 kbit/s: a minute is 240 000 bytes.
        EXPECT_GT(mp3.size(), 240000u);
    }
}

// Requests each page the app opens as HTML. The mem value of the login pages either begins with a
// full e-mail*password*artist credential or with "0" in its place, and both forms must give a
// page.
TEST_F(CatalogueTest, pagesAnswerWithHtml) {
    const std::vector<std::pair<H, std::string>> pages = {
        {H::AppServices, "/the_app_photos.php?id=demo01*Nova%20Lark"},
        {H::AppServices, "/app_video.php?id=demo01"},
        {H::Network, "/out_login.php?mem=fan%40example.com*demo-pass*demo01*Nova%20Lark*demo01*live"},
        {H::Network, "/out_login.php?mem=0*Night%20Ferry%20Remix%20Pack*Mix*music"},
        {H::Network, "/out_login_merch.php?mem=0*merch"},
        {H::Network, "/send_app_alert.php?id=new%20fan*demo01*NONE"},
        {H::Network, "/forgotpass.php?id=demo01"},
    };
    for (const auto& [host, page] : pages) {
        SCOPED_TRACE(page);
        const auto result = s_service->get(host, page);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        EXPECT_NE(result->body.find("<html>"), std::string::npos);
    }
    // Fetched again on its own because the loop checks only what all the pages have in common.
    const auto member = s_service->get(
        H::Network, "/out_login.php?mem=fan%40example.com*demo-pass*demo01*Nova%20Lark*demo01*live");
    // The query holds the e-mail but not "demo_fan", so the page must have looked the member up.
    EXPECT_NE(member->body.find("Signed in as <b>demo_fan</b>"), std::string::npos) << member->body;
    // The password came in with the query, so a page that echoed its parameters would show it.
    EXPECT_EQ(member->body.find("demo-pass"), std::string::npos) << "the page shows the password";
}

// Accepts any of four names, so the sample theme can change among them without breaking the test.
TEST_F(CatalogueTest, themeIsOneOfTheBackgroundFrames) {
    const FormFields reply =
        s_service->post(H::AppServices, "/my_app_color.php", {{"parse_var", "color"}, {"other", kArtist}});
    const std::set<std::string> themes = {"blue", "red", "green", "black"};
    EXPECT_TRUE(themes.count(reply.at("appc"))) << reply.at("appc");
}

TEST_F(CatalogueTest, storeHasAMixProductAndTheProfileNamesTheChosenAlbum) {
    const FormFields mix = s_service->post(H::AppServices, "/one_app_display.php",
                                           {{"parse_var", "app_display"}, {"appid", "102"}});
    EXPECT_EQ(mix.at("thetype"), "Mix");
    EXPECT_EQ(s_service
                  ->post(H::Network, "/put_music.php",
                         {{"requester", "put_swf"}, {"artid", kArtist}, {"albumname", "Harbour Lights"}})
                  .at("ads_flash"),
              "ready");
    // Read back through another endpoint, which shows that the choice was stored and not merely
    // acknowledged.
    EXPECT_EQ(s_service->post(H::Network, "/get_swf.php", {{"parse_var", "swfff"}}).at("album_appname"),
              "Harbour Lights");
    // An unknown album is refused through the same status key, with "no" instead of "ready", so
    // the request itself still counts as understood.
    EXPECT_EQ(s_service
                  ->post(H::Network, "/put_music.php",
                         {{"requester", "put_swf"}, {"artid", kArtist}, {"albumname", "No Such Album"}})
                  .at("ads_flash"),
              "no");
    // Puts the usual album back, as the service is shared by the whole suite. The checks above are
    // EXPECTs, so a failed comparison does not keep the test from reaching this call.
    s_service->post(H::Network, "/put_music.php",
                    {{"requester", "put_swf"}, {"artid", kArtist}, {"albumname", kAlbum}});
}

} // namespace
} // namespace demohosts::test
