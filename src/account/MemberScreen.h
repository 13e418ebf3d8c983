#pragma once

#include "account/MemberAlertPage.h"
#include "identity/SharedKeys.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace identity {
class LocalStore;
class SharedValues;
} // namespace identity
namespace net {
class ServiceClient;
class ReplyVariables;
} // namespace net

namespace account {

// The fan's way in: the start check with automatic login (1), welcome (2), login form (3, "login"), sign-up
// form (5, "sign_up") with the return frames of its pickers (6-8), the sign-up answer (9, "reg") and the push
// set-up after a login (11). It ends by moving AppRoot to "start".
class MemberScreen : public stage::Clip {
public:
    MemberScreen();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameStartCheck();
    void checkStoredCredential();
    void frameWelcome();
    void frameLogin();
    void frameSignUp();
    void frameReturn(identity::SharedKey sharedValue, const char* field);
    void frameRegistered();
    void framePushSetUp();

    void requestInfoPicture(const char* holder);
    void requestSocialLinks();
    void submitLogin();
    void submitSignUp();
    void notSentFrom(const char* form);
    void onEnterKey(int characterCode);
    // Shows the message of a failed form test; true when the test failed.
    bool failsWith(bool failed, const char* message);

    net::ServiceClient& client();
    identity::SharedValues& values();
    identity::LocalStore& store();

    std::unique_ptr<MemberAlertPage> m_alertPage;
};

} // namespace account
