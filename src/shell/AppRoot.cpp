/*
 * Runs the artist app's outer clip through launch, hub and exit. Launch copies the identity from
 * the clip's texts into the shared values and asks two hosts for the theme and the company notice.
 * The "start" frame begins analytics and stores the subscriber's details in the same shared
 * values, and the "exit" frame hands control to ExitSequence. Replies are handled in callbacks, so
 * each screen is set up without waiting for them.
 */
#include "shell/AppRoot.h"

#include "AppConfig.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"
#include "shell/SubscriberInfo.h"
#include "shell/ThemeBackground.h"

namespace shell {

using stage::ControlKind;

AppRoot::AppRoot() : m_exit(*this) {
    // Provided in the constructor, ahead of any frame's set-up, because frameLaunch() and the
    // reply in frameStart() write to it.
    provide(std::make_shared<identity::SharedValues>());
    onFrame(1, [this] { frameLaunch(); });
    onFrame("start", [this] { frameStart(); });
    onFrame("exit", [this] { frameExit(); });
}

std::vector<std::string> AppRoot::requiredLabels() {
    return {"start", "exit"};
}

std::vector<stage::ControlRequirement> AppRoot::requiredControls() {
    std::vector<stage::ControlRequirement> needs = {
        {"art_id", ControlKind::Value, {1, 3}},     {"art_nam", ControlKind::Value, {1, 3}},
        {"art_alb", ControlKind::Value, {1, 3}},    {"myBG", ControlKind::Clip, {1, 3}},
        {"coltex_txt", ControlKind::Value, {1, 1}}, {"comp", ControlKind::Text, {1, 1}},
        {"thelink", ControlKind::Value, {1, 1}},    {"ext", ControlKind::Clip, {2, 2}},
        {"lat", ControlKind::Value, {3, 3}},        {"lon", ControlKind::Value, {3, 3}},
        {"text1", ControlKind::Text, {3, 3}},       {"adtext8", ControlKind::Value, {3, 3}},
    };
    // The 3 must stay the number of the "exit" frame. Some names, such as lat and text1, end up in
    // the list twice, both times for frame 3.
    for (auto& need : ExitSequence::requiredControls(3)) {
        needs.push_back(std::move(need));
    }
    return needs;
}

void AppRoot::frameLaunch() {
    stop();
    auto* client = provided<net::ServiceClient>();
    client->send(net::ServiceRequest(net::Host::AppServices, "/my_app_color.php")
                     .mayRepeat()
                     .field("parse_var", "color")
                     .field("other", textOf("art_id")),
                 whileAlive(), [this](const net::ReplyVariables& reply) {
                     // The two launch replies carry different ready markers: ads_flash2 for the
                     // theme, ads_flash for the company notice. A reply without its marker is
                     // ignored.
                     if (reply.is("ads_flash2", "ready")) {
                         onTheme(reply.get("appc"));
                     }
                 });
    // The screens held here read the identity from the shared values: they must be there first.
    auto* values = provided<identity::SharedValues>();
    values->set(identity::keys::GlobalUsername, textOf("art_alb"));
    values->set(identity::keys::GlobalUsername2, textOf("art_nam"));
    values->set(identity::keys::GlobalUsername3, textOf("art_id"));
    // The artist id is stored under two keys, GlobalUsername3 and GlobalUsername_3; a change to
    // one needs the same change to the other.
    values->set(identity::keys::GlobalUsername_3, textOf("art_id"));
    client->send(net::ServiceRequest(net::Host::Company, "/company_copyright.php")
                     .mayRepeat()
                     .field("post_code", "newyear"),
                 whileAlive(), [this](const net::ReplyVariables& reply) {
                     if (reply.is("ads_flash", "ready")) {
                         onCompanyNotice(reply.get("cW"), reply.get("thesite"));
                     }
                 });
}

void AppRoot::onTheme(const std::string& theme) {
    setText("coltex_txt", theme);
    // The cast gives null both when myBG is absent and when it is another kind of clip; the theme
    // is then kept in coltex_txt but not drawn.
    if (auto* background = dynamic_cast<ThemeBackground*>(clip("myBG"))) {
        background->showTheme(theme);
    }
}

void AppRoot::onCompanyNotice(const std::string& notice, const std::string& site) {
    setText("comp", notice);
    setText("thelink", site);
    // Bound only once the notice has arrived, so comp has no link to open before that. The address
    // is read from thelink at the click.
    onClick("comp", [this] { platform().browser.open(textOf("thelink"), false); });
}

void AppRoot::frameStart() {
    stop();
    platform().analytics.start(config::kAnalyticsPropertyId);
    if (Clip* drawer = clip("ext")) {
        // Bubbles up from the drawer's controls: the stage keeps this clip, their ancestor, alive meanwhile.
        drawer->setOnClick([this] { platform().analytics.trackPageView("/background"); });
    }
    auto* values = provided<identity::SharedValues>();
    provided<net::ServiceClient>()->send(SubscriberInfo::request(textOf("art_id")), whileAlive(),
                                         [values](const net::ReplyVariables& reply) {
                                             if (auto info = SubscriberInfo::fromReply(reply)) {
                                                 info->storeIn(*values);
                                             }
                                         });
}

void AppRoot::frameExit() {
    stop();
    m_exit.begin();
}

} // namespace shell
