/*
 * Drives the account endpoints with form posts and checks the reply fields, from sign-up through
 * both kinds of login to logout. The fixture's helpers fill in the fixed form fields, so a test
 * varies only the e-mail, password or credential. GoogleTest builds a new fixture, and with it a
 * new TestService, for every test, so no test relies on an account made by another. Within a test
 * the order of calls matters, because the subscriber replies depend on who logged in last.
 */
#include "TestService.h"

#include "demohosts/DemoStore.h"
#include "demohosts/MediaStore.h"

#include <gtest/gtest.h>

namespace demohosts::test {
namespace {

using H = HostKind;

class AccountFlowTest : public ::testing::Test {
protected:
    // The name "lark fan" and state "TX" are fixed here, and the first test expects to read both
    // back after login.
    FormFields signUp(const std::string& email, const std::string& password) {
        return service.post(H::Network, "/mem_subscription.php",
                            {{"email", email},
                             {"uname", "lark fan"},
                             {"pass", password},
                             {"state_t", "TX"},
                             {"mem_id", "demo01"},
                             {"age", "13-27"},
                             {"gender", "Female"},
                             {"artistname", "Nova Lark"},
                             {"app_type", "Artist"}});
    }
    FormFields login(const std::string& email, const std::string& password) {
        return service.post(
            H::Network, "/login_artist_app.php",
            {{"email", email}, {"pass", password}, {"art_id", "demo01"}, {"lon", ""}, {"lat", ""}});
    }
    // The credential is one string, e-mail*password*artist, so the server has to find the password
    // inside it.
    FormFields autoLogin(const std::string& credential) {
        return service.post(H::Network, "/art_login_back.php",
                            {{"login", "ready_login"}, {"passemail_artid", credential}});
    }
    TestService service;
};

// The password holds stars, a plus and a space, and ends in a star, which tests both the form
// encoding and the splitting of the credential.
TEST_F(AccountFlowTest, signUpThenLoginByFormAndAutomaticallyWithAStarInThePassword) {
    const std::string password = "se*cret+ pass*";
    EXPECT_EQ(signUp("new.fan@example.com", password)["return_msg"], "Ready");

    const FormFields form = login("new.fan@example.com", password);
    EXPECT_EQ(form.at("return_msg"), "all_good");
    EXPECT_FALSE(form.at("memid").empty());

    const FormFields automatic = autoLogin("new.fan@example.com*" + password + "*demo01");
    EXPECT_EQ(automatic.at("return_msg"), "all_good");
    EXPECT_EQ(automatic.at("memid"), form.at("memid"));

    // The subscriber details follow the member who logged in.
    const FormFields sub =
        service.post(H::Network, "/get_swf2.php", {{"parse_var", "swfff5"}, {"app_id", "demo01"}});
    EXPECT_EQ(sub.at("sub_email"), "new.fan@example.com");
    EXPECT_EQ(sub.at("subnam"), "lark fan");
    EXPECT_EQ(sub.at("sub_State"), "TX");
}

TEST_F(AccountFlowTest, wrongPasswordsAndBrokenCredentialsAreNoGood) {
    EXPECT_EQ(login("fan@example.com", "demo-pass")["return_msg"], "all_good");
    // The trailing space counts: a password is compared as sent, without trimming.
    EXPECT_EQ(login("fan@example.com", "demo-pass ")["return_msg"], "no_good");
    EXPECT_EQ(login("nobody@example.com", "demo-pass")["return_msg"], "no_good");
    EXPECT_EQ(autoLogin("fan@example.com*wrong*demo01")["return_msg"], "no_good");
    // Neither this credential nor the next has a star, so there is no password to take from it.
    EXPECT_EQ(autoLogin("fan@example.com")["return_msg"], "no_good");
    EXPECT_EQ(autoLogin("0")["return_msg"], "no_good");
    EXPECT_EQ(autoLogin("fan@example.com*demo-pass*demo01")["return_msg"], "all_good");
}

TEST_F(AccountFlowTest, aSecondSignUpWithTheSameEmailIsNotReady) {
    EXPECT_EQ(signUp("twice@example.com", "one")["return_msg"], "Ready");
    EXPECT_EQ(signUp("twice@example.com", "two")["return_msg"], "Not Ready");
    // E-mails are compared without regard to case when looking for a duplicate.
    EXPECT_EQ(signUp("TWICE@example.com", "three")["return_msg"], "Not Ready");
    // The first password still holds.
    EXPECT_EQ(login("twice@example.com", "one")["return_msg"], "all_good");
    EXPECT_EQ(login("twice@example.com", "two")["return_msg"], "no_good");
    EXPECT_EQ(signUp("", "pw")["return_msg"], "Not Ready");
    EXPECT_EQ(signUp("empty.pass@example.com", "")["return_msg"], "Not Ready");
}

TEST_F(AccountFlowTest, passwordsAreStoredOnlyAsHashes) {
    EXPECT_EQ(signUp("hashed@example.com", "plain-text-secret")["return_msg"], "Ready");
    service.hosts().stop();
    const auto file = service.hosts().config().dataDir / "demo-hosts.sqlite";
    std::string bytes;
    // SQLite's write-ahead log can hold rows not yet moved into the main file, so both are
    // searched.
    for (const auto& name : {file, std::filesystem::path(file.string() + "-wal")}) {
        if (const auto content = MediaStore::readFile(name))
            bytes += *content;
    }
    // Without this, the two searches for plain passwords would pass on no data at all.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("plain-text-secret"), std::string::npos);
    EXPECT_EQ(bytes.find("demo-pass"), std::string::npos);
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST_F(AccountFlowTest, logoutAnswersSuccessAndForgetsTheSubscriber) {
    ASSERT_EQ(login("fan@example.com", "demo-pass")["return_msg"], "all_good");
    EXPECT_EQ(service.post(H::Network, "/get_swf.php", {{"parse_var", "swfff"}}).at("sub_email"),
              "fan@example.com");
    EXPECT_EQ(service.post(H::Network, "/logout_app.php", {{"post_code", "log_out"}}).at("replyMsg"),
              "success");
    // The key must stay in the reply with an empty value.
    EXPECT_EQ(service.post(H::Network, "/get_swf.php", {{"parse_var", "swfff"}}).at("sub_email"), "");
}

} // namespace
} // namespace demohosts::test

namespace demohosts::test {
namespace {

// The id is name*artist*state, and only the last field differs between the two requests.
TEST(AlertPageTest, namesTheFansStateOrSaysTheFanIsOutsideTheStates) {
    TestService service;
    const auto inState = service.get(HostKind::Network, "/send_app_alert.php?id=larkfan*demo01*CA");
    ASSERT_TRUE(inState);
    EXPECT_NE(inState->body.find("Alerts for <b>CA</b> are on."), std::string::npos) << inState->body;
    // The app sends "NONE" for a fan who picked OUT: the page words it for the fan.
    const auto outside = service.get(HostKind::Network, "/send_app_alert.php?id=larkfan*demo01*NONE");
    ASSERT_TRUE(outside);
    EXPECT_NE(outside->body.find("Alerts for fans outside the states are on."), std::string::npos);
    EXPECT_EQ(outside->body.find("NONE"), std::string::npos) << outside->body;
}

} // namespace
} // namespace demohosts::test
