/*
 * Checks that each fault rule changes the replies it is meant for, and that neighbouring endpoints
 * on the same host still answer normally. One TestService with all rules loaded serves the whole
 * fixture, so a new rule must not touch an endpoint that another test expects to work. The parser
 * tests at the end need no service and call FaultPlan directly.
 */
#include "TestService.h"

#include <gtest/gtest.h>

#include <chrono>

namespace demohosts::test {
namespace {

using H = HostKind;
using Clock = std::chrono::steady_clock;

class FaultModeTest : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture, so the service is started a single time for
    // all of them.
    static void SetUpTestSuite() {
        s_service = std::make_unique<TestService>([](ServiceConfig& config) {
            // A rule applies to a path, when it starts with a slash, or to a whole host. The last
            // two rules both reach /app_ads_list.php, one through its host and one through its
            // path.
            for (const char* rule : {"/get_bio_parse.php:delay=700", "/artist_rep_code.php:drop",
                                     "/my_app_color.php:malformed", "company:no-status",
                                     "/get_swf.php:http500", "ads:delay=300", "/app_ads_list.php:no-status"})
                config.faults.add(FaultPlan::parse(rule));
        });
    }
    // Destroys the service after the last test and not during static destruction at program exit.
    static void TearDownTestSuite() { s_service.reset(); }
    static std::unique_ptr<TestService> s_service;
};
std::unique_ptr<TestService> FaultModeTest::s_service;

TEST_F(FaultModeTest, delayHoldsTheReplyBack) {
    const auto start = Clock::now();
    const FormFields reply =
        s_service->post(H::AppServices, "/get_bio_parse.php", {{"parse_var", "thebio"}, {"other", "demo01"}});
    // The rule holds the reply for 700 ms; the 50 ms below that allow for rounding and timers.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(650));
    EXPECT_EQ(reply.at("app_info"), "ready");
}

TEST_F(FaultModeTest, dropClosesTheConnectionWithoutAReply) {
    // The raw result is needed here: a dropped connection gives no response to decode, only a
    // result that tests false.
    const auto result = s_service->postRaw(H::AppServices, "/artist_rep_code.php",
                                           {{"parse_var", "getbio"}, {"other_id", "demo01"}});
    ASSERT_FALSE(result);
    // The neighbour endpoint on the same host is untouched.
    EXPECT_EQ(s_service->post(H::AppServices, "/what_pic.php", {{"parse_var", "picc"}, {"other", "demo01"}})
                  .at("pikk"),
              "ready");
}

TEST_F(FaultModeTest, malformedSendsABodyThatIsNoFormList) {
    const auto result = s_service->postRaw(H::AppServices, "/my_app_color.php",
                                           {{"parse_var", "color"}, {"other", "demo01"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // Without a single equals sign there is no key=value pair for a client to find, although the
    // status is still 200.
    EXPECT_EQ(result->body.find('='), std::string::npos) << result->body;
}

TEST_F(FaultModeTest, noStatusLeavesOutTheStatusKeyOnTheWholeHost) {
    const FormFields notice =
        s_service->post(H::Company, "/company_copyright.php", {{"post_code", "newyear"}});
    // The status key differs by endpoint, ads_flash here and replyMsg below. The rule removes
    // whichever one applies and leaves the other fields.
    EXPECT_FALSE(notice.count("ads_flash"));
    EXPECT_FALSE(notice.at("cW").empty());
    const FormFields geo = s_service->post(H::Company, "/getmygeo.php", {{"post_code", "getgeo"}});
    EXPECT_FALSE(geo.count("replyMsg"));
    EXPECT_TRUE(geo.count("LAT"));
}

TEST_F(FaultModeTest, http500AnswersAnError) {
    const auto result = s_service->postRaw(H::Network, "/get_swf.php", {{"parse_var", "swfff"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_EQ(s_service->post(H::Network, "/apple_news_info.php", {{"requester", "Halverd"}}).at("ads_flash"),
              "ready");
}

TEST_F(FaultModeTest, hostAndPathFaultsCombine) {
    const auto start = Clock::now();
    const FormFields reply = s_service->post(H::Ads, "/app_ads_list.php", {{"requester", "ads"}});
    // The ads host's delay is 300 ms, checked with 50 ms to spare. The missing ads_flash then
    // shows that the path's own rule worked in the same reply.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_FALSE(reply.count("ads_flash"));
    EXPECT_TRUE(reply.count("thelink"));
}

TEST(FaultPlanTest, parsesTheGrammarAndRefusesNonsense) {
    const Fault scoped = FaultPlan::parse("ads:delay=2000");
    ASSERT_TRUE(scoped.host);
    EXPECT_EQ(*scoped.host, HostKind::Ads);
    EXPECT_EQ(scoped.kind, FaultKind::Delay);
    EXPECT_EQ(scoped.delayMs, 2000);
    const Fault path = FaultPlan::parse("/app_ads_list.php:drop");
    EXPECT_EQ(path.path, "/app_ads_list.php");
    EXPECT_FALSE(path.host);
    // A host can be given by this longer name as well as by a short one such as "ads".
    EXPECT_EQ(FaultPlan::parse("NetworkHost:http500").host, HostKind::Network);
    // A kind with no scope in front is valid too, and its host stays unset.
    EXPECT_EQ(FaultPlan::parse("no-status").kind, FaultKind::NoStatus);
    EXPECT_FALSE(FaultPlan::parse("malformed").host);
    // Among these are a scope without a kind, a kind without a scope before its colon, an unknown
    // host, and delays that are missing, negative, followed by a letter or too large.
    for (const char* bad :
         {"", "slow", "ads:", ":drop", "moon:drop", "delay=", "delay=-5", "delay=10x", "ads:delay=9999999"})
        EXPECT_THROW(FaultPlan::parse(bad), std::invalid_argument) << bad;
}

} // namespace
} // namespace demohosts::test
