#include "web/StoreScreen.h"

#include "identity/LocalStore.h"
#include "identity/MemberLink.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace web {

StoreScreen::StoreScreen() : m_viewer(*this) {
    onFrame("opening", [this] { frameOpening(); });
    onFrame("list", [this] { frameList(); });
    onFrame("detail", [this] { frameDetail(); });
    onFrame("purchase", [this] { framePurchase(); });
    onFrame("leave", [this] { backToMenu(); });
}

std::vector<std::string> StoreScreen::requiredLabels() {
    return {"opening", "list", "detail", "purchase", "leave"};
}

std::vector<stage::ControlRequirement> StoreScreen::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> controls = {
        {"art_nam", ControlKind::Value, {"opening", "leave"}},
        {"art_id", ControlKind::Value, {"opening", "leave"}},
        {"back_bb", ControlKind::Button, {"opening"}},
        {"bbkk2", ControlKind::Button, {"list", "detail"}},
        {"app_id", ControlKind::Value, {"detail"}},
        {"apnam", ControlKind::Text, {"detail", "purchase"}},
        {"apnam2", ControlKind::Text, {"detail", "purchase"}},
        {"theprice", ControlKind::Text, {"detail"}},
        {"typp", ControlKind::Text, {"detail", "purchase"}},
        {"typp2", ControlKind::Text, {"detail", "purchase"}},
        {"dload", ControlKind::Button, {"detail"}},
    };
    for (auto& control : PageViewer::requiredControls({"purchase"})) {
        controls.push_back(std::move(control));
    }
    return controls;
}

void StoreScreen::backToMenu() {
    returnToParent();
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
    onClick("bbkk2", [this] { gotoAndStop("leave"); });
    if (textOf("typp") == kInAppType) {
        onClick("dload", [this] { gotoAndStop("purchase"); });
        return;
    }
    const std::string link = purchaseLink();
    onClick("dload", [this, link] {
        if (!link.empty()) {
            platform().browser.open(link, false);
        }
    });
}

void StoreScreen::framePurchase() {
    m_store = provided<identity::LocalStore>();
    m_viewer.show(purchaseLink(), [this] { gotoAndStop("detail"); });
}

std::string StoreScreen::purchaseLink() {
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return {};
    }
    const std::string credential = m_store ? m_store->credential().text() : std::string();
    return identity::MemberLink::page(client->hosts(), credential, "music", textOf("apnam"), textOf("typp"));
}

} // namespace web
