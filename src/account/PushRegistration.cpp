#include "account/PushRegistration.h"

#include "AppConfig.h"
#include "net/ServiceClient.h"

namespace account {
namespace {

std::string describe(const platform::PushNotification& n) {
    return n.payload + "," + n.badge + "," + n.title + "," + n.alert;
}

} // namespace

void PushRegistration::start(stage::Clip& memberScreen, const Member& member) {
    platform::Platform& platform = memberScreen.platform();
    platform::DebugLog& log = platform.log;
    if (!platform.push.isSupported() || !platform.push.notificationsAvailable()) {
        log.write("push", "Push is not supported or is turned off...");
        return;
    }
    // A client of its own over the platform's HTTP, valid as long as the app runs: the token may come after
    // the stage's client has gone.
    auto client = std::make_shared<net::ServiceClient>(platform.http, log,
                                                       memberScreen.provided<net::ServiceClient>()->hosts());
    // The token passes through the screen's `test` text while the screen lives; it is reported either way.
    auto passThroughScreen = memberScreen.whileAlive().wrap(
        [screen = &memberScreen](const std::string& token, std::string& reported) {
            screen->setText("test", token);
            reported = screen->textOf("test");
        });

    platform::PushEvents events;
    events.tokenRegistered = [&log, client, passThroughScreen, member](const std::string& token) mutable {
        log.write("push", "token was registered: " + token);
        std::string reported = token;
        passThroughScreen(token, reported);
        client->send(net::ServiceRequest(net::Host::Network, "/vorl_all.php")
                         .field("sendRequest", "parse")
                         .field("memid", member.memberId)
                         .field("red", reported)
                         .field("artistname", member.artistName)
                         .field("art_id", member.artistId));
    };
    events.registrationFailed = [&log](const std::string& errorId, const std::string& message) {
        log.write("push", "reg failed: " + errorId + "=" + message);
    };
    events.notificationInForeground = [&log](const platform::PushNotification& n) {
        log.write("push", "new notification, payload=" + describe(n));
    };
    events.resumedFromNotification = events.notificationInForeground;
    // An alert that reaches the running app is shown to the fan as the desktop shows alerts; one opened from
    // the desktop has been seen already.
    events.notificationInForeground =
        [&log, &notices = platform.notifications](const platform::PushNotification& n) {
            log.write("push", "new notification, payload=" + describe(n));
            if (!n.alert.empty() || !n.title.empty()) {
                notices.show({n.title, n.alert});
            }
        };
    events.alertDismissed = [&log](const platform::PushNotification& n) {
        log.write("push", "Alert dismissed, payload=" + describe(n));
    };
    platform.push.start(config::kPushSenderId, true, std::move(events));
}

} // namespace account
