/*
 * Drives the member screen inside the launched app, with fakes for the network, storage, push,
 * browser, web views and clock. A typical test launches, taps and types by path, answers the
 * request that is then pending, and checks the frame label, the texts and what was sent or stored.
 * The fakes outlive a second launch within one test, so their counts and logs add up, and tests
 * that loop over launches allow for that. The email rule is checked on its own at the end, from a
 * table and without the app.
 */
#include "../app/AppFixture.h"

#include "AppConfig.h"
#include "account/EmailRule.h"

#include <string>
#include <vector>

namespace {

// Prefix of the path of every control on the member screen. The root has controls with some of the
// same names, such as art_id, so the full path matters.
const std::string kScreen = "AppRoot/MemberScreen";

// Adds the member screen's shortcuts to the app fixture: ways to reach each form, to fill it, and
// to count login requests.
class MemberScreenTest : public AppFixture {
protected:
    // The clip is dereferenced unchecked, so call this and label() only while the member screen is
    // on the stage. Once a login has succeeded, the tests look at root() instead.
    stage::Clip& screen() { return *clipAt(kScreen); }
    std::string label() { return screen().currentLabel(); }
    // Needs a protected store without a member's googleID; with one, the start check would send a
    // login instead of going to the welcome. A failed ASSERT here ends this helper but not the
    // test that called it, so later failures in the same test may only be consequences.
    void launchAsNewFan() {
        launch();
        ASSERT_EQ(label(), "welcome");
    }
    void openLoginForm() {
        launchAsNewFan();
        tap(kScreen + "/log_btn");
        ASSERT_EQ(screen().currentLabel(), "login");
    }
    void openSignUpForm() {
        launchAsNewFan();
        tap(kScreen + "/sign");
        ASSERT_EQ(screen().currentLabel(), "sign_up");
    }
    // Makes one choice in a drawer. For example, pick("age_drawer", "age_btn", "content_mc",
    // "b_60") taps age_drawer/age_btn, lets the drawer open, then taps age_drawer/content_mc/b_60.
    // The clock step must stay between the two taps, because the choices are reached in the open
    // frame.
    void pick(const std::string& drawer, const std::string& openButton, const std::string& content,
              const std::string& choice) {
        tap(kScreen + "/" + drawer + "/" + openButton);
        fake.clock.advance(1000); // the opening animation plays through to the open frame
        tap(kScreen + "/" + drawer + "/" + content + "/" + choice);
    }
    // Types the same email twice and the same password twice, so both match tests pass. The
    // drawers are left to pickAll(); without them the form is still refused.
    void fillSignUp(const std::string& email, const std::string& username) {
        type(kScreen + "/email_txt", email);
        type(kScreen + "/email2", email);
        type(kScreen + "/pass_txt", "secret");
        type(kScreen + "/pass2_txt", "secret");
        type(kScreen + "/uname_txt", username);
    }
    // Only the state varies between tests. The age and gender are fixed and go out as "60+" and
    // "Female". The state drawer keeps its choices in content_mc2, the other two in content_mc.
    void pickAll(const std::string& state) {
        pick("state_drawer", "stbtn", "content_mc2", state);
        pick("age_drawer", "age_btn", "content_mc", "b_60");
        pick("gen_drawer", "gen_btn", "content_mc", "fem");
    }
    // Adds the automatic login's path and the form login's path, so a zero means that neither kind
    // was sent.
    std::size_t loginsSent() {
        return fake.http.countSentTo("/art_login_back.php") + fake.http.countSentTo("/login_artist_app.php");
    }
};

TEST_F(MemberScreenTest, withoutAStoredMemberTheWelcomeFollowsWithoutALoginRequest) {
    // An absent value, an empty one and "0" all count as no member.
    const std::vector<std::optional<std::string>> stored = {std::nullopt, std::string(), std::string("0")};
    for (const auto& value : stored) {
        // A fresh store for each pass keeps the value of the pass before from leaking into this
        // one.
        fake.protectedStore = fake::MemoryStore();
        if (value) {
            fake.protectedStore.write("googleID", *value);
        }
        launch();
        EXPECT_EQ(label(), "welcome") << value.value_or("<absent>");
        EXPECT_EQ(loginsSent(), 0u);
    }
}

// On a desktop the protected storage opens just after the first frame: the start check shows until then,
// and only then goes on, to the login for a stored member or to the welcome for a new fan.
TEST_F(MemberScreenTest, theStartCheckWaitsForTheProtectedStorageToOpen) {
    for (const bool member : {true, false}) {
        SCOPED_TRACE(member ? "a stored member" : "a new fan");
        fake.protectedStore = fake::MemoryStore();
        if (member) {
            fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
        }
        fake.protectedStore.openLater();
        // The requests of the first pass are still counted in the second, so each pass compares
        // with its own starting count: one more login for the member, none for the new fan.
        const std::size_t loginsBefore = loginsSent();
        launch();
        EXPECT_EQ(label(), "check");
        EXPECT_FALSE(fake.protectedStore.isOpen()) << "read before it was open";
        EXPECT_EQ(loginsSent(), loginsBefore);
        fake.protectedStore.finishOpening();
        // The stored member stays on "check" because the login has just been sent and is not
        // answered yet; the new fan has nothing to wait for.
        EXPECT_EQ(label(), member ? "check" : "welcome");
        EXPECT_EQ(loginsSent(), loginsBefore + (member ? 1u : 0u));
    }
}

// Compares the member screen's id and name with the root's, then the id sent with the info
// request. If the screen read the shared values before the root had filled them, these would
// differ.
TEST_F(MemberScreenTest, identityIsInTheSharedValuesBeforeTheStartCheckReadsIt) {
    launch();
    EXPECT_EQ(textAt(kScreen + "/art_id"), textAt("AppRoot/art_id"));
    EXPECT_EQ(textAt(kScreen + "/artist_name_txt"), textAt("AppRoot/art_nam"));
    EXPECT_EQ(fake.http.sentTo("/info_for_app.php").front().field("thecode"), textAt("AppRoot/art_id"));
}

// The stored value goes out whole in passemail_artid. A refusal leads to the welcome but must not
// erase it, so the store is read again after the reply.
TEST_F(MemberScreenTest, automaticLoginAnsweredNoGoodKeepsTheCredentialAndWelcomes) {
    fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
    launch();
    EXPECT_EQ(label(), "check");
    auto sent = fake.http.pendingFor("/art_login_back.php");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("login"), "ready_login");
    EXPECT_EQ(sent->field("passemail_artid"), "fan@example.com*pw*demo01");
    fake.http.respondTo("/art_login_back.php", "return_msg=no_good");
    EXPECT_EQ(label(), "welcome");
    EXPECT_EQ(fake.protectedStore.read("googleID"), "fan@example.com*pw*demo01");
}

// A reply that is neither all_good nor no_good decides nothing: the screen stays on the start
// check with its waiting clip.
TEST_F(MemberScreenTest, automaticLoginWithoutAnAnswerWaitsOnFrameOne) {
    fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
    launch();
    fake.http.respondTo("/art_login_back.php", "return_msg=maybe");
    EXPECT_EQ(label(), "check");
    EXPECT_NE(clipAt(kScreen + "/waiting"), nullptr) << "the fan sees that something is under way";
}

// Follows a successful automatic login to its end: the root moves to "start", push registration
// begins once, and the token that arrives later is reported with the member id 77 from the login
// reply.
TEST_F(MemberScreenTest, automaticLoginAllGoodRegistersForPushAndReachesStart) {
    fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
    launch();
    fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=77");
    EXPECT_EQ(root().currentLabel(), "start");
    EXPECT_EQ(fake.push.startCount(), 1);
    EXPECT_EQ(fake.push.senderId(), config::kPushSenderId);
    EXPECT_TRUE(fake.push.receivesTokenInApp());
    EXPECT_EQ(fake.protectedStore.read("googleID"), "fan@example.com*pw*demo01") << "unchanged";

    // The token comes after the member screen has gone; the report still carries what it held.
    fake.push.registerToken("tok-123");
    auto report = fake.http.pendingFor("/vorl_all.php");
    ASSERT_TRUE(report);
    // Comparing the whole map makes an extra field fail the test as well as a missing or changed
    // one.
    EXPECT_EQ(report->fields, (std::map<std::string, std::string>{{"sendRequest", "parse"},
                                                                  {"memid", "77"},
                                                                  {"red", "tok-123"},
                                                                  {"artistname", config::kArtistName},
                                                                  {"art_id", config::kArtistId}}));
    EXPECT_TRUE(fake.log.contains("token was registered: tok-123"));
}

// Sends a failed registration, an alert in the foreground and a dismissed one. Each leaves a log
// line with its values joined by commas, in the order given here, and the root stays on "start".
TEST_F(MemberScreenTest, pushEventsAreLoggedAndChangeNoScreen) {
    fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
    launch();
    fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=77");
    fake.push.failRegistration("7", "no network");
    fake.push.notifyInForeground({"{\"a\":1}", "2", "News", "New song"});
    fake.push.dismissAlert({"p", "0", "T", "A"});
    EXPECT_TRUE(fake.log.contains("reg failed: 7=no network"));
    EXPECT_TRUE(fake.log.contains("new notification, payload={\"a\":1},2,News,New song"));
    EXPECT_TRUE(fake.log.contains("Alert dismissed, payload=p,0,T,A"));
    EXPECT_EQ(root().currentLabel(), "start");
}

// Four push events give a single desktop notice, "News" with "New song". The alert the app was
// resumed from, the dismissed one and the one with empty title and text add none, though the
// resumed one is still logged.
TEST_F(MemberScreenTest, anAlertThatReachesTheRunningAppIsShownOnTheDesktopAndOneOpenedFromItIsNot) {
    fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
    launch();
    fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=77");
    fake.push.notifyInForeground({"{\"a\":1}", "2", "News", "New song"});
    fake.push.resumeFromNotification({"{\"a\":2}", "1", "Tour", "Dates are out"});
    fake.push.dismissAlert({"p", "0", "T", "A"});
    fake.push.notifyInForeground({"{\"a\":3}", "0", "", ""});
    EXPECT_EQ(fake.notifications.shown(), (std::vector<platform::DesktopNotice>{{"News", "New song"}}))
        << "an alert with neither title nor text shows nothing";
    EXPECT_TRUE(fake.log.contains("new notification, payload={\"a\":2},1,Tour,Dates are out"));
}

TEST_F(MemberScreenTest, pushUnsupportedOrTurnedOffStillReachesStart) {
    // The first pass has push unsupported, the second has it supported but with notifications
    // unavailable. Either is enough to skip the registration, so after both passes there are no
    // starts and two log lines.
    for (bool supported : {false, true}) {
        fake.push.setSupported(supported);
        fake.push.setNotificationsAvailable(false);
        fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
        launch();
        fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=77");
        EXPECT_EQ(root().currentLabel(), "start");
    }
    EXPECT_EQ(fake.push.startCount(), 0);
    EXPECT_EQ(fake.log.count("Push is not supported or is turned off..."), 2u);
    EXPECT_EQ(fake.http.countSentTo("/vorl_all.php"), 0u);
}

TEST_F(MemberScreenTest, loginFormShowsOnlyTheFirstFailingTest) {
    struct Case {
        std::string email;
        std::string password;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "", "Please enter your email address."},
        {"not-an-address", "", "Not valid email"},
        {" fan@example.com", "pw", "Not valid email"},
        {"fan@example.com", "", "Please enter your password."},
    };
    openLoginForm();
    for (const auto& c : cases) {
        type(kScreen + "/email", c.email);
        type(kScreen + "/password_txt", c.password);
        tap(kScreen + "/submit_btn");
        EXPECT_EQ(textAt(kScreen + "/status_txt"), c.message) << c.email;
    }
    // Counted after all the cases: a form that fails a test sends nothing.
    EXPECT_EQ(fake.http.countSentTo("/login_artist_app.php"), 0u);
}

// The password holds the separator "*" on purpose. It goes out as typed, and the stored value is
// the email, "pa*ss" and the artist id joined by "*", so splitting at every "*" would give four
// parts instead of three.
TEST_F(MemberScreenTest, formLoginStoresTheCredentialItSentAndGoesOn) {
    openLoginForm();
    type(kScreen + "/email", "fan@example.com");
    type(kScreen + "/password_txt", "pa*ss");
    tap(kScreen + "/submit_btn");
    EXPECT_EQ(textAt(kScreen + "/status_txt"), "Processing...");
    auto sent = fake.http.pendingFor("/login_artist_app.php");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("email"), "fan@example.com");
    EXPECT_EQ(sent->field("pass"), "pa*ss");
    EXPECT_EQ(sent->field("art_id"), config::kArtistId);
    // Only the presence of the position fields is checked, not their values.
    EXPECT_TRUE(sent->hasField("lon") && sent->hasField("lat"));
    // Changing the field while the request is pending shows that the stored credential is the one
    // that was sent, not what the form holds when the reply comes.
    type(kScreen + "/password_txt", "edited meanwhile");
    fake.http.respondTo("/login_artist_app.php", "return_msg=all_good&memid=9");
    EXPECT_EQ(fake.protectedStore.read("googleID"),
              std::string("fan@example.com*pa*ss*") + config::kArtistId);
    EXPECT_EQ(root().currentLabel(), "start");
}

// Both replies leave the fan on the login form, which is why one open form serves every case. The
// unknown answer empties the status line, so "Processing..." does not stay behind.
TEST_F(MemberScreenTest, formLoginAnswers) {
    struct Case {
        std::string reply;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"return_msg=no_good", "No email match in our records, please try again"},
        {"return_msg=odd", ""},
    };
    openLoginForm();
    for (const auto& c : cases) {
        type(kScreen + "/email", "fan@example.com");
        type(kScreen + "/password_txt", "pw");
        tap(kScreen + "/submit_btn");
        fake.http.respondTo("/login_artist_app.php", c.reply);
        EXPECT_EQ(textAt(kScreen + "/status_txt"), c.message) << c.reply;
        EXPECT_EQ(screen().currentLabel(), "login");
    }
    fake.http.failTo("/login_artist_app.php");
    EXPECT_FALSE(fake.protectedStore.read("googleID"));
}

// Leaving by exx while the login is pending cancels its effect. The late all_good must not store a
// credential or move the root, which is still on "launch".
TEST_F(MemberScreenTest, lateLoginReplyAfterTheFanLeftTheFormDoesNothing) {
    openLoginForm();
    type(kScreen + "/email", "fan@example.com");
    type(kScreen + "/password_txt", "pw");
    tap(kScreen + "/submit_btn");
    tap(kScreen + "/exx");
    ASSERT_EQ(label(), "welcome");
    fake.http.respondTo("/login_artist_app.php", "return_msg=all_good&memid=9");
    EXPECT_EQ(label(), "welcome");
    EXPECT_FALSE(fake.protectedStore.read("googleID"));
    EXPECT_EQ(root().currentLabel(), "launch");
}

// Key 13 is Enter and sends the form; key 65 stands for any other key and sends nothing, so the
// first count is 1 after two presses.
TEST_F(MemberScreenTest, enterSendsOneRequestPerPressOnEitherForm) {
    openLoginForm();
    type(kScreen + "/email", "fan@example.com");
    type(kScreen + "/password_txt", "pw");
    stage().keyDown(13);
    stage().keyDown(65);
    EXPECT_EQ(fake.http.countSentTo("/login_artist_app.php"), 1u);
    // Goes straight from the login form to the sign-up form. The login count checked below is
    // still 1 after Enter is pressed there, so the login form no longer listens to the key.
    tap(kScreen + "/sin_btn");
    fillSignUp("new@example.com", "newbie");
    pickAll("CA");
    stage().keyDown(13);
    EXPECT_EQ(fake.http.countSentTo("/mem_subscription.php"), 1u);
    EXPECT_EQ(fake.http.countSentTo("/login_artist_app.php"), 1u);
    tap(kScreen + "/bacc");
    stage().keyDown(13);
    EXPECT_EQ(fake.http.countSentTo("/mem_subscription.php"), 1u)
        << "Enter does nothing on the welcome frame";
}

TEST_F(MemberScreenTest, signUpShowsOnlyTheFirstFailingTest) {
    struct Case {
        std::string email, email2, pass, pass2, username;
        bool pickState;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "", "", "", "", false, "Please enter your email address."},
        {"fan@x", "", "", "", "", false, "Not valid email"},
        {"fan@example.com", "", "", "", "", false, "Please enter a password."},
        {"fan@example.com", "", "pw", "", "", false, "Please enter Confirm Password."},
        {"fan@example.com", "", "pw", "pw", "", false, "Please enter a username."},
        {"fan@example.com", "", "pw", "pw", "me", false, "Emails dont match."},
        {"fan@example.com", "other@example.com", "pw", "PW", "me", false, "Emails dont match."},
        {"fan@example.com", "fan@example.com", "pw", "pw ", "me", false, "Passwords dont match."},
        {"fan@example.com", "fan@example.com", "pw", "pw", " ", false, "Please pic your state."},
        {"fan@example.com", "fan@example.com", "pw", "pw", "me", true, "Please pic age."},
    };
    openSignUpForm();
    // One form serves all the rows. The text fields are typed anew in each, but a drawer's choice
    // stays, so only the last row picks a state and no earlier row may do so.
    for (const auto& c : cases) {
        if (c.pickState) {
            pick("state_drawer", "stbtn", "content_mc2", "OUT");
        }
        type(kScreen + "/email_txt", c.email);
        type(kScreen + "/email2", c.email2);
        type(kScreen + "/pass_txt", c.pass);
        type(kScreen + "/pass2_txt", c.pass2);
        type(kScreen + "/uname_txt", c.username);
        tap(kScreen + "/submit_btn");
        EXPECT_EQ(textAt(kScreen + "/status_txt"), c.message) << c.email << "/" << c.username;
    }
    // The last row's texts and state are still in place, so adding an age leaves gender as the
    // only thing missing.
    pick("age_drawer", "age_btn", "content_mc", "b_13");
    tap(kScreen + "/submit_btn");
    EXPECT_EQ(textAt(kScreen + "/status_txt"), "Please pic gender.");
    EXPECT_EQ(fake.http.countSentTo("/mem_subscription.php"), 0u);
}

// The choices are sent as values, not as button names: "OUT" becomes "NONE", b_60 becomes "60+"
// and fem becomes "Female". The whole map is compared, so an extra field fails too.
TEST_F(MemberScreenTest, signUpSendsItsFieldsAndReadyOpensTheAlertPage) {
    openSignUpForm();
    fillSignUp("fan@example.com", "big fan");
    pickAll("OUT");
    EXPECT_EQ(textAt(kScreen + "/sent2"), "NONE");
    tap(kScreen + "/submit_btn");
    auto sent = fake.http.pendingFor("/mem_subscription.php");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->fields, (std::map<std::string, std::string>{{"email", "fan@example.com"},
                                                                {"uname", "big fan"},
                                                                {"pass", "secret"},
                                                                {"state_t", "NONE"},
                                                                {"mem_id", config::kArtistId},
                                                                {"age", "60+"},
                                                                {"gender", "Female"},
                                                                {"artistname", config::kArtistName},
                                                                {"app_type", "Artist"}}));
    fake.http.respondTo("/mem_subscription.php", "return_msg=Ready");
    EXPECT_EQ(screen().currentLabel(), "reg");
    EXPECT_FALSE(fake.protectedStore.read("googleID")) << "a sign-up logs nobody in";

    auto* view = fake.richWebViews.latest();
    ASSERT_NE(view, nullptr);
    // The page's id joins the username, the artist id and the state with "*". The space in "big
    // fan" is encoded as %20, while the separators stay as they are.
    EXPECT_EQ(view->history().front(), std::string("http://network.test/send_app_alert.php?id=big%20fan*") +
                                           config::kArtistId + "*NONE");
    EXPECT_EQ(view->x, 0);
    EXPECT_EQ(view->widthPx, fake.richWebViews.screenWidth);
    EXPECT_EQ(view->heightPx, fake.richWebViews.screenHeight);
    EXPECT_TRUE(view->settingsApplied());
    EXPECT_FALSE(view->settings().zoom);
    EXPECT_TRUE(view->settings().crossSiteCookies);
    EXPECT_TRUE(fake.log.contains("Android SDK version: 34"));

    // Following a link gives the view a history of two pages. The first back key returns to the
    // first page with the view still open, and the second has nowhere to go back to and closes it.
    view->follow("http://network.test/next.html");
    view->pressBackKey();
    EXPECT_TRUE(view->isOpen()) << "the first back key walks the history";
    view->pressBackKey();
    EXPECT_FALSE(view->isOpen()) << "on the first page it closes";
    tap(kScreen + "/bakbtn");
    EXPECT_EQ(screen().currentLabel(), "login");
}

// A refused sign-up replaces "Processing..." with its message and keeps the fan on the form, where
// the email can be corrected.
TEST_F(MemberScreenTest, signUpAnsweredNotReadyStaysOnTheForm) {
    openSignUpForm();
    fillSignUp("fan@example.com", "me");
    pickAll("CA");
    tap(kScreen + "/submit_btn");
    EXPECT_EQ(textAt(kScreen + "/status_txt"), "Processing...");
    fake.http.respondTo("/mem_subscription.php", "return_msg=Not+Ready");
    EXPECT_EQ(textAt(kScreen + "/status_txt"), "Sorry there a problem with your email");
    EXPECT_EQ(screen().currentLabel(), "sign_up");
}

// Runs both forms through a request that fails. "Processing..." stays in the status line, the
// failure is told in a line of its own, and the typed text is kept for another try.
TEST_F(MemberScreenTest, aFormThatDidNotGoOutKeepsWhatWasTypedAndSaysSoBesideProcessing) {
    // fillAndSend launches the app anew and brings the form up to its sent state, so the second
    // case does not depend on where the first one ended. keptField is a control name relative to
    // the member screen.
    struct Case {
        const char* form;
        std::function<void()> fillAndSend;
        const char* path;
        const char* keptField;
        const char* keptText;
    };
    const std::vector<Case> cases = {
        {"login",
         [this] {
             openLoginForm();
             type(kScreen + "/email", "fan@example.com");
             type(kScreen + "/password_txt", "pw");
             tap(kScreen + "/submit_btn");
         },
         "/login_artist_app.php", "email", "fan@example.com"},
        {"sign_up",
         [this] {
             openSignUpForm();
             fillSignUp("fan@example.com", "me");
             pickAll("CA");
             tap(kScreen + "/submit_btn");
         },
         "/mem_subscription.php", "uname_txt", "me"},
    };
    for (const auto& c : cases) {
        c.fillAndSend();
        ASSERT_TRUE(fake.http.failTo(c.path)) << c.form;
        EXPECT_EQ(screen().currentLabel(), c.form);
        EXPECT_EQ(textAt(kScreen + "/status_txt"), "Processing...") << c.form;
        EXPECT_EQ(textAt(kScreen + "/unsent_txt"), "Not sent. Please try again.") << c.form;
        EXPECT_EQ(textAt(kScreen + "/" + c.keptField), c.keptText) << c.form;

        // The hosts come back: the form is not sent by the app.
        fake.clock.advance(1000);
        ASSERT_TRUE(fake.http.respondTo("/company_copyright.php", "ads_flash=ready")) << c.form;
        // Still 1 after the hosts answer again, so nothing was resent on its own; the tap below
        // makes it 2. The two cases use different paths, so their counts do not mix.
        EXPECT_EQ(fake.http.countSentTo(c.path), 1u) << c.form;
        tap(kScreen + "/submit_btn");
        EXPECT_EQ(textAt(kScreen + "/unsent_txt"), "") << c.form << ": the fan's own try clears the line";
        EXPECT_EQ(fake.http.countSentTo(c.path), 2u) << c.form;
    }
}

// Picking CA and then TX leaves TX in the form's text and in both shared state values, and a
// username typed earlier survives the drawers.
TEST_F(MemberScreenTest, pickersFillTheFormAndALaterChoiceWins) {
    openSignUpForm();
    type(kScreen + "/uname_txt", "typed first");
    pick("state_drawer", "stbtn", "content_mc2", "CA");
    pick("state_drawer", "stbtn", "content_mc2", "TX");
    EXPECT_EQ(textAt(kScreen + "/sent2"), "TX");
    EXPECT_EQ(shared().get(identity::keys::GlobalUserstate), "TX");
    EXPECT_EQ(shared().get(identity::keys::GlobalUserstate2), "TX");
    EXPECT_EQ(textAt(kScreen + "/uname_txt"), "typed first");

    // Opens the age drawer by hand instead of with pick(), because this time it is closed again by
    // lcos without a choice.
    tap(kScreen + "/age_drawer/age_btn");
    fake.clock.advance(1000);
    tap(kScreen + "/age_drawer/lcos");
    EXPECT_EQ(clipAt(kScreen + "/age_drawer")->currentLabel(), "closed");
    EXPECT_EQ(textAt(kScreen + "/sent_age"), "") << "closing without a choice leaves the field";
    // Each pass replaces the age chosen in the one before. The fourth choice, b_60, is covered by
    // the sign-up request test.
    for (const auto& [button, value] : std::vector<std::pair<std::string, std::string>>{
             {"b_13", "13-27"}, {"b_28", "28-40"}, {"b_41", "41-59"}}) {
        pick("age_drawer", "age_btn", "content_mc", button);
        EXPECT_EQ(textAt(kScreen + "/sent_age"), value);
    }
    pick("gen_drawer", "gen_btn", "content_mc", "mal");
    EXPECT_EQ(textAt(kScreen + "/gen_age"), "Male");
}

// The four social buttons depend on the links reply, so a tap before it opens nothing. The reply's
// fa, tw, yo and ins then belong to f_btn, t_btn, y_btn and i_btn, and the opened addresses are
// compared in the order of the taps.
TEST_F(MemberScreenTest, welcomeButtonsAndSocialLinks) {
    launchAsNewFan();
    tap(kScreen + "/f_btn");
    EXPECT_TRUE(fake.browser.opened().empty()) << "no page before the links arrive";
    fake.http.respondTo("/social_links.php",
                        "ads_flash=ready&fa=http://f.test&tw=http://t.test&yo=http://y.test"
                        "&ins=http://i.test");
    EXPECT_EQ(fake.http.sentTo("/social_links.php").front().field("artid"), config::kArtistId);
    for (const char* button : {"f_btn", "t_btn", "y_btn", "i_btn"}) {
        tap(kScreen + "/" + button);
    }
    EXPECT_EQ(fake.browser.urls(),
              (std::vector<std::string>{"http://f.test", "http://t.test", "http://y.test", "http://i.test"}));
    tap(kScreen + "/log_btn");
    // The whole list is compared, so exactly one page view has been recorded by the time the login
    // form shows.
    EXPECT_EQ(fake.analytics.pageViews(), (std::vector<std::string>{"/myBG"}));
    tap(kScreen + "/forgot");
    // The forgotten password page opens in the browser with the artist id in its link, and the app
    // itself stays on the login form.
    EXPECT_EQ(fake.browser.urls().back(),
              std::string("http://network.test/forgotpass.php?id=") + config::kArtistId);
    EXPECT_EQ(screen().currentLabel(), "login");
}

// The reply gives a relative path, and the holder's address is that path on the apps host. Moving
// on to the sign-up form takes the holder off the stage.
TEST_F(MemberScreenTest, infoPictureShowsOnlyWhileItsFramesAreShown) {
    launchAsNewFan();
    fake.http.respondTo("/info_for_app.php", "ads_flash2=ready&image=members/demo01/info.jpg");
    // The cast gives null both when nothing is at the path and when it is something other than a
    // picture holder, so the check below covers both.
    auto* holder = dynamic_cast<stage::PictureHolder*>(stage().findByPath(kScreen + "/info_pic"));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->url(), "http://apps.test/members/demo01/info.jpg");
    tap(kScreen + "/sign");
    EXPECT_EQ(stage().findByPath(kScreen + "/info_pic"), nullptr) << "leaving the welcome takes it off";
    // The load is completed only now, after its holder has gone, as happens when a picture is slow
    // and the fan moves on.
    EXPECT_TRUE(fake.pictures.complete("http://apps.test/members/demo01/info.jpg"));
}

TEST_F(MemberScreenTest, exitFromTheWelcomeRunsTheExitSequence) {
    launchAsNewFan();
    tap(kScreen + "/exx2");
    EXPECT_EQ(root().currentLabel(), "exit");
}

TEST(EmailRuleTest, acceptsExactlyTheAddressesOfTheRule) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The accented case is written as two adjacent literals because a hex escape takes every hex
    // digit that follows it: joined, the "b" would become part of \xA9. The compiler concatenates
    // the pieces after reading the escapes.
    const std::vector<Case> cases = {
        {"ab@cd.ef", true},
        {"a@cd.ef", false},
        {"ab@c.de", false},
        {"ab@cde.f1", false},
        {"1b@cd.ef", false},
        {"ab@cd.EF", true},
        {"a.b-c_d@e_f.gh.ij", true},
        {"ab@cd.", false},
        {"ab@.cd.ef", false},
        {"ab@_d.ef", true},
        {"ab@-d.ef", false},
        {"a b@cd.ef", false},
        {"ab+c@cd.ef", false},
        {"\xC3\xA9"
         "b@cd.ef",
         false},
        {"ab@cd.ef ", false},
        {"ab@cd@ef.gh", false},
        {"ab@cd..ef", true},
        {"ab@c.d.ef", true},
        {"ab@cdef", false},
        {"", false},
        {"ab@cd.e", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(account::EmailRule::accepts(c.text), c.valid) << c.text;
    }
}

} // namespace
