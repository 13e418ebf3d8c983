/*
 * Runs the store's frames: the opening, the list, the product detail, the purchase page and the
 * way back to the hub's menu. The detail asks the app services host for the product named by
 * app_id, and a ready reply is kept in m_shown and written into the layout's texts. Those texts
 * are more than display: purchaseLink() reads the name and type back from them, so they must be
 * filled before a link is built. The list clears m_shown, while a return from the purchase page
 * finds it still set.
 */
#include "web/StoreScreen.h"

#include "identity/LocalStore.h"
#include "identity/MemberLink.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace web {

StoreScreen::StoreScreen() : m_viewer(*this) {
    onFrame(1, [this] { frameOpening(); });
    onFrame(3, [this] { frameList(); });
    onFrame(4, [this] { frameDetail(); });
    onFrame(5, [this] { framePurchase(); });
    onFrame(6, [this] { backToMenu(); });
}

std::vector<stage::ControlRequirement> StoreScreen::requiredControls() {
    using stage::ControlKind;
    // Spans are first and last frame. The name and type texts reach to frame 5 because
    // framePurchase() builds its link from them there, while app_id and the price are needed on
    // frame 4 alone.
    std::vector<stage::ControlRequirement> controls = {
        {"art_nam", ControlKind::Value, {1, 6}},  {"art_id", ControlKind::Value, {1, 6}},
        {"back_bb", ControlKind::Button, {1, 1}}, {"bbkk2", ControlKind::Button, {3, 4}},
        {"app_id", ControlKind::Value, {4, 4}},   {"apnam", ControlKind::Text, {4, 5}},
        {"apnam2", ControlKind::Text, {4, 5}},    {"theprice", ControlKind::Text, {4, 4}},
        {"typp", ControlKind::Text, {4, 5}},      {"typp2", ControlKind::Text, {4, 5}},
        {"dload", ControlKind::Button, {4, 4}},
    };
    for (auto& control : PageViewer::requiredControls({5, 5})) {
        controls.push_back(std::move(control));
    }
    return controls;
}

void StoreScreen::backToMenu() {
    parentGotoAndStop(1);
}

void StoreScreen::frameOpening() {
    onClick("back_bb", [this] { backToMenu(); });
    if (auto* shared = provided<identity::SharedValues>()) {
        setText("art_nam", shared->get(identity::keys::GlobalUsername2));
        setText("art_id", shared->get(identity::keys::GlobalUsername3));
    }
}

void StoreScreen::frameList() {
    stop();
    // A product chosen next starts with nothing known, so its Get button stays idle until a ready
    // reply.
    m_shown.reset();
    onClick("bbkk2", [this] { backToMenu(); });
}

void StoreScreen::frameDetail() {
    stop();
    onClick("bbkk2", [this] { backToMenu(); });
    // Until the product is known, the button gets nothing.
    onClick("dload", [] {});
    if (auto* shared = provided<identity::SharedValues>()) {
        setText("app_id", shared->get(identity::keys::GlobalAPPername2));
    }
    // Must come before showProduct(), whose link takes the credential from m_store.
    m_store = provided<identity::LocalStore>();
    // Back from the purchase page the product is known already: it stays shown, and "Get it" works, while the
    // host is asked again; otherwise a tap before the fresh reply would be lost.
    if (m_shown && m_shown->appId == textOf("app_id")) {
        const Product known = *m_shown;
        showProduct(known.name, known.price, known.type);
    }
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, "/one_app_display.php")
                     .mayRepeat()
                     .field("parse_var", "app_display")
                     .field("appid", textOf("app_id")),
                 whileShowing(), [this](const net::ReplyVariables& reply) {
                     // Any other reply leaves the texts, the buttons and m_shown as they are.
                     if (reply.is("app_info", "ready")) {
                         m_shown = Product{textOf("app_id"), reply.get("apna"), reply.get("price"),
                                           reply.get("thetype")};
                         showProduct(m_shown->name, m_shown->price, m_shown->type);
                     }
                 });
}

void StoreScreen::showProduct(const std::string& name, const std::string& price, const std::string& type) {
    setText("apnam", name);
    setText("apnam2", name);
    setText("theprice", price);
    setText("typp", type);
    setText("typp2", type);
    onClick("bbkk2", [this] { gotoAndStop(6); });
    // The match is exact: "Mix" goes to frame 5, while "mix" or an empty type gets the browser
    // link.
    if (textOf("typp") == kInAppType) {
        onClick("dload", [this] { gotoAndStop(5); });
        return;
    }
    // Built now, after the texts are set, and copied into the handler, so a tap opens the link as
    // it stood when the product was shown. It is empty without a service client, and the tap then
    // does nothing.
    const std::string link = purchaseLink();
    onClick("dload", [this, link] {
        if (!link.empty()) {
            platform().browser.open(link, false);
        }
    });
}

void StoreScreen::framePurchase() {
    m_store = provided<identity::LocalStore>();
    m_viewer.show(purchaseLink(), [this] { gotoAndStop(4); });
}

// Without a store the link is still built, with an empty credential; only a missing service client
// gives an empty result.
std::string StoreScreen::purchaseLink() {
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return {};
    }
    const std::string credential = m_store ? m_store->credential().text() : std::string();
    return identity::MemberLink::page(client->hosts(), credential, "music", textOf("apnam"), textOf("typp"));
}

} // namespace web
