/*
 * Takes the fan through login or sign-up as a timeline: frame handlers wire the controls and send
 * requests, and the replies choose the next frame. A stored credential that the host accepts leads
 * from the first frame straight to push; with none, or a refused one, the fan gets the welcome
 * frame and chooses login or sign_up. Fields on the stage carry values from frame to frame, and
 * the pickers hand their choices back through the shared values. The push frame ends the run by
 * sending the parent clip on to start.
 */
#include "account/MemberScreen.h"

#include "AppConfig.h"
#include "account/EmailRule.h"
#include "account/PushRegistration.h"
#include "identity/LocalStore.h"
#include "identity/SharedValues.h"
#include "net/MediaUrls.h"
#include "net/ServiceClient.h"

namespace account {

using stage::ControlKind;

namespace {

constexpr const char* kProcessing = "Processing...";
constexpr const char* kNotSent = "Not sent. Please try again.";

} // namespace

// The start check is tied to frame 1 and the other handlers to labels. The three picked frames
// share one handler and differ only in the shared key they read and the field they fill.
MemberScreen::MemberScreen() {
    onFrame(1, [this] { frameStartCheck(); });
    onFrame("welcome", [this] { frameWelcome(); });
    onFrame("login", [this] { frameLogin(); });
    onFrame("sign_up", [this] { frameSignUp(); });
    onFrame("state_picked", [this] { frameReturn(identity::keys::GlobalUserstate2, "sent2"); });
    onFrame("age_picked", [this] { frameReturn(identity::keys::GlobalAge, "sent_age"); });
    onFrame("gender_picked", [this] { frameReturn(identity::keys::Global_GEN, "gen_age"); });
    onFrame("reg", [this] { frameRegistered(); });
    onFrame("push", [this] { framePushSetUp(); });
    setOnKey([this](int code) { onEnterKey(code); });
}

std::vector<std::string> MemberScreen::requiredLabels() {
    // The picked labels are where the sign-up drawers hand their choice back.
    return {"check",      "welcome",       "login", "sign_up", "state_picked",
            "age_picked", "gender_picked", "reg",   "push"};
}

// A name is listed twice where it stands on separate frames, as status_txt does on 3 for login and
// on 5 for sign-up. state2 and unam2 reach frame 9 because frameRegistered reads them there, when
// the form's own inputs, which end at 8, are no longer required.
std::vector<stage::ControlRequirement> MemberScreen::requiredControls() {
    return {
        {"art_id", ControlKind::Value, {1, 11}},     {"artist_name_txt", ControlKind::Value, {1, 11}},
        {"sub_id_txt", ControlKind::Value, {1, 11}}, {"info_pic", ControlKind::Picture, {1, 2}},
        {"log_btn", ControlKind::Button, {2, 2}},    {"sign", ControlKind::Button, {2, 2}},
        {"exx2", ControlKind::Button, {2, 2}},       {"f_btn", ControlKind::Button, {2, 2}},
        {"t_btn", ControlKind::Button, {2, 2}},      {"y_btn", ControlKind::Button, {2, 2}},
        {"i_btn", ControlKind::Button, {2, 2}},      {"status_txt", ControlKind::Text, {3, 3}},
        {"unsent_txt", ControlKind::Text, {3, 3}},   {"unsent_txt", ControlKind::Text, {5, 5}},
        {"email", ControlKind::Input, {3, 3}},       {"password_txt", ControlKind::Input, {3, 3}},
        {"lon", ControlKind::Value, {3, 3}},         {"lat", ControlKind::Value, {3, 3}},
        {"submit_btn", ControlKind::Button, {3, 3}}, {"sin_btn", ControlKind::Button, {3, 3}},
        {"exx", ControlKind::Button, {3, 3}},        {"forgot", ControlKind::Button, {3, 3}},
        {"info_pic3", ControlKind::Picture, {3, 3}}, {"status_txt", ControlKind::Text, {5, 5}},
        {"email_txt", ControlKind::Input, {5, 8}},   {"email2", ControlKind::Input, {5, 8}},
        {"pass_txt", ControlKind::Input, {5, 8}},    {"pass2_txt", ControlKind::Input, {5, 8}},
        {"uname_txt", ControlKind::Input, {5, 8}},   {"sent2", ControlKind::Text, {5, 8}},
        {"sent_age", ControlKind::Text, {5, 8}},     {"gen_age", ControlKind::Text, {5, 8}},
        {"state2", ControlKind::Value, {5, 9}},      {"unam2", ControlKind::Value, {5, 9}},
        {"submit_btn", ControlKind::Button, {5, 5}}, {"bacc", ControlKind::Button, {5, 5}},
        {"bakbtn", ControlKind::Button, {9, 9}},     {"test", ControlKind::Value, {11, 11}},
    };
}

// This accessor and the two after it dereference what provided returns, so the client, the shared
// values and the store must be registered before frame 1 runs.
net::ServiceClient& MemberScreen::client() {
    return *provided<net::ServiceClient>();
}
identity::SharedValues& MemberScreen::values() {
    return *provided<identity::SharedValues>();
}
identity::LocalStore& MemberScreen::store() {
    return *provided<identity::LocalStore>();
}

// The artist's values go into the stage fields first, because requestInfoPicture and the later
// requests read art_id from the stage and not from the shared values.
void MemberScreen::frameStartCheck() {
    stop();
    setText("art_id", values().get(identity::keys::GlobalUsername3));
    setText("artist_name_txt", values().get(identity::keys::GlobalUsername2));
    requestInfoPicture("info_pic");
    // On a desktop the protected storage opens just after the first frame, its key coming from the keychain:
    // this frame ("Connecting...") shows until then.
    store().whenOpen(whileShowing().wrap([this] { checkStoredCredential(); }));
}

// A stored credential does not let the fan in by itself: the host has to answer all_good. When
// none is stored, no request is made.
void MemberScreen::checkStoredCredential() {
    const identity::MemberCredential credential = store().credential();
    if (!credential.isMember()) {
        gotoAndStop("welcome");
        return;
    }
    client().send(
        net::ServiceRequest(net::Host::Network, "/art_login_back.php")
            .field("login", "ready_login")
            .field("passemail_artid", credential.text()),
        whileShowing(),
        [this](const net::ReplyVariables& reply) {
            if (reply.is("return_msg", "no_good")) {
                gotoAndStop("welcome"); // the stored credential stays for the next start
            } else if (reply.is("return_msg", "all_good")) {
                // Must be filled before the move to push, because framePushSetUp reads it on
                // arrival. The login reply keeps the same order.
                setText("sub_id_txt", reply.get("memid"));
                gotoAndStop("push");
            }
        },
        [this] { notSentFrom("login"); });
}

void MemberScreen::requestInfoPicture(const char* holder) {
    // The reply handler runs after this call may have returned, so it captures its own copy of the
    // name and not the caller's pointer.
    std::string holderName = holder;
    client().send(net::ServiceRequest(net::Host::AppServices, "/info_for_app.php")
                      .mayRepeat()
                      .field("parse_var", "giving_info")
                      .field("thecode", textOf("art_id")),
                  whileAlive(), [this, holderName](const net::ReplyVariables& reply) {
                      if (!reply.is("ads_flash2", "ready")) {
                          return;
                      }
                      // The holder lives only on the frames that show this picture: once the fan has moved
                      // on, there is nothing to put it in.
                      if (auto* picture = dynamic_cast<stage::PictureHolder*>(child(holderName))) {
                          picture->load(net::urls::relativeFile(client().hosts(), reply.get("image")));
                      }
                  });
}

void MemberScreen::frameWelcome() {
    stop();
    requestSocialLinks();
    platform().analytics.start(config::kAnalyticsPropertyId);
    onClick("log_btn", [this] {
        platform().analytics.trackPageView("/myBG");
        gotoAndStop("login");
    });
    onClick("sign", [this] { gotoAndStop("sign_up"); });
    onClick("exx2", [this] { parentGotoAndStop("exit"); });
}

// The social buttons get their click handlers only when this reply is in; until then a click on
// them opens nothing from here.
void MemberScreen::requestSocialLinks() {
    client().send(net::ServiceRequest(net::Host::AppServices, "/social_links.php")
                      .mayRepeat()
                      .field("parse_var", "s_media")
                      .field("artid", textOf("art_id")),
                  whileAlive(), [this](const net::ReplyVariables& reply) {
                      if (!reply.is("ads_flash", "ready")) {
                          return;
                      }
                      const std::pair<const char*, const char*> links[] = {
                          {"f_btn", "fa"}, {"t_btn", "tw"}, {"y_btn", "yo"}, {"i_btn", "ins"}};
                      for (const auto& [button, key] : links) {
                          // The buttons are required on frame 2 only, while the request lives as
                          // long as the clip. A late reply may find no such child, and that link
                          // is then skipped.
                          if (auto* control = child(button)) {
                              // The click handler outlives the reply, so it keeps its own copy of
                              // the address.
                              std::string address = reply.get(key);
                              control->setOnClick(
                                  [this, address] { platform().browser.open(address, false); });
                          }
                      }
                  });
}

void MemberScreen::frameLogin() {
    stop();
    requestInfoPicture("info_pic3");
    onClick("submit_btn", [this] { submitLogin(); });
    onClick("sin_btn", [this] { gotoAndStop("sign_up"); });
    onClick("exx", [this] { gotoAndStop("check"); });
    onClick("forgot", [this] {
        platform().browser.open(net::urls::forgottenPasswordPage(client().hosts(), textOf("art_id")), false);
    });
}

// Shows the message on failure and passes the condition through, so that a chain joined by ||
// stops at the first failed check and leaves exactly that message on screen.
bool MemberScreen::failsWith(bool failed, const char* message) {
    if (failed) {
        setText("status_txt", message);
    }
    return failed;
}

void MemberScreen::submitLogin() {
    // Both lines are emptied before the checks, so the outcome of an earlier try does not stand
    // beside that of the new one.
    setText("status_txt", "");
    setText("unsent_txt", "");
    const std::string email = textOf("email");
    const std::string password = textOf("password_txt");
    if (failsWith(email.empty(), "Please enter your email address.") ||
        failsWith(!EmailRule::accepts(email), "Not valid email") ||
        failsWith(password.empty(), "Please enter your password.")) {
        return;
    }
    const std::string artistId = textOf("art_id");
    client().send(
        net::ServiceRequest(net::Host::Network, "/login_artist_app.php")
            .field("email", email)
            .field("pass", password)
            .field("art_id", artistId)
            .field("lon", textOf("lon"))
            .field("lat", textOf("lat")),
        whileAlive(),
        [this, email, password, artistId](const net::ReplyVariables& reply) {
            // A fan who has left the form has moved on: a late answer neither logs in nor moves.
            if (currentLabel() != "login") {
                return;
            }
            // Cleared for every answer: one with neither known return_msg takes "Processing..."
            // away and leaves the fan on the form to try again.
            setText("status_txt", "");
            if (reply.is("return_msg", "no_good")) {
                setText("status_txt", "No email match in our records, please try again");
            } else if (reply.is("return_msg", "all_good")) {
                // The credential is the one the host accepted, not what the fields hold by now.
                store().storeCredential(identity::MemberCredential::compose(email, password, artistId));
                setText("sub_id_txt", reply.get("memid"));
                gotoAndStop("push");
            }
        },
        [this] { notSentFrom("login"); });
    setText("status_txt", kProcessing);
}

// The fields keep what the fan typed; "Processing..." stays as the form has always left it, and the line
// beside it says the form did not go out. Never sent again by the app: the fan decides.
void MemberScreen::notSentFrom(const char* form) {
    // A failure that comes in after the fan has gone to another frame shows nothing, since the
    // line belongs to the form that was sent.
    if (currentLabel() == form) {
        setText("unsent_txt", kNotSent);
    }
}

// Runs again whenever a picked frame sends the clip back here. It wires the buttons and clears no
// field, so the entries already made are not lost through it.
void MemberScreen::frameSignUp() {
    stop();
    onClick("submit_btn", [this] { submitSignUp(); });
    onClick("bacc", [this] { gotoAndStop("check"); });
}

void MemberScreen::submitSignUp() {
    setText("status_txt", "");
    setText("unsent_txt", "");
    const std::string email = textOf("email_txt");
    const std::string password = textOf("pass_txt");
    const std::string username = textOf("uname_txt");
    const std::string state = textOf("sent2");
    // The order decides which message the fan sees. Empty entries are reported before mismatches:
    // with a password typed and its confirmation left empty, the fan is asked to confirm it and is
    // not told that the two differ. The drawers' choices come last.
    if (failsWith(email.empty(), "Please enter your email address.") ||
        failsWith(!EmailRule::accepts(email), "Not valid email") ||
        failsWith(password.empty(), "Please enter a password.") ||
        failsWith(textOf("pass2_txt").empty(), "Please enter Confirm Password.") ||
        failsWith(username.empty(), "Please enter a username.") ||
        failsWith(email != textOf("email2"), "Emails dont match.") ||
        failsWith(password != textOf("pass2_txt"), "Passwords dont match.") ||
        failsWith(state.empty(), "Please pic your state.") ||
        failsWith(textOf("sent_age").empty(), "Please pic age.") ||
        failsWith(textOf("gen_age").empty(), "Please pic gender.")) {
        return;
    }
    // Kept for frameRegistered, which builds the address of the alert page from these two after
    // the form has been left. They are set before the request goes out, so they hold what was sent
    // even if the fan edits the form meanwhile.
    setText("state2", state);
    setText("unam2", username);
    client().send(
        net::ServiceRequest(net::Host::Network, "/mem_subscription.php")
            .field("email", email)
            .field("uname", username)
            .field("pass", password)
            .field("state_t", state)
            .field("mem_id", textOf("art_id"))
            .field("age", textOf("sent_age"))
            .field("gender", textOf("gen_age"))
            .field("artistname", textOf("artist_name_txt"))
            .field("app_type", "Artist"),
        whileAlive(),
        [this](const net::ReplyVariables& reply) {
            // The form's own frame, which the pickers hand back to, is still the one on screen.
            if (currentLabel() != "sign_up") {
                return;
            }
            // As with login, any answer takes the "Processing..." line away; only Ready moves on,
            // and the fan can correct the form after the others.
            setText("status_txt", "");
            if (reply.is("return_msg", "Not Ready")) {
                setText("status_txt", "Sorry there a problem with your email");
            } else if (reply.is("return_msg", "Ready")) {
                gotoAndStop("reg");
            }
        },
        [this] { notSentFrom("sign_up"); });
    setText("status_txt", kProcessing);
}

// Copies a drawer's choice from the shared values into its form field and returns to the form. The
// field is written before the move, so sign_up appears with it filled. An empty value leaves the
// field blank, and submitSignUp then asks for that choice.
void MemberScreen::frameReturn(identity::SharedKey sharedValue, const char* field) {
    setText(field, values().get(sharedValue));
    gotoAndStop("sign_up");
}

void MemberScreen::frameRegistered() {
    stop();
    // The assignment destroys an earlier page together with its view before open creates the new
    // one, so a second registration does not leave two views.
    m_alertPage = std::make_unique<MemberAlertPage>(*this);
    m_alertPage->open(
        net::urls::memberAlertPage(client().hosts(), textOf("unam2"), textOf("art_id"), textOf("state2")));
    // Signing up stores no credential, so the new member still has to go through the login form,
    // which stores one once the host accepts it.
    onClick("bakbtn", [this] { gotoAndStop("login"); });
}

// A frame that is only passed through: it hands over the member's fields, starts the registration
// and sends the parent on at once, without looking at any result. The fields are read first, while
// this clip is still sure to be on stage.
void MemberScreen::framePushSetUp() {
    stop();
    PushRegistration::Member member{textOf("sub_id_txt"), textOf("artist_name_txt"), textOf("art_id")};
    PushRegistration::start(*this, member);
    parentGotoAndStop("start");
}

// Enter, character code 13, does the same as the submit button on the login and sign_up frames,
// with the same checks; on other frames it does nothing.
void MemberScreen::onEnterKey(int characterCode) {
    if (characterCode != 13) {
        return;
    }
    const std::string label = currentLabel();
    if (label == "login") {
        submitLogin();
    } else if (label == "sign_up") {
        submitSignUp();
    }
}

} // namespace account
