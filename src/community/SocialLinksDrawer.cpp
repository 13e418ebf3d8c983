/*
 * Runs a drawer of link buttons. Opening wires the buttons at once with the addresses already
 * held, then asks for fresh ones; a "ready" reply replaces them all and wires the buttons again.
 * The table in `links()` ties everything together: its order is the order of `m_addresses`, and
 * its keys are the ones read from the reply.
 */
#include "community/SocialLinksDrawer.h"

#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace community {
namespace {

constexpr int kOpenFrame = 5;
constexpr int kClosingFrame = 6;

} // namespace

const std::vector<SocialLinksDrawer::Link>& SocialLinksDrawer::links() {
    static const std::vector<Link> table = {{"f_btn", "fa"},  {"t_btn", "tw"},  {"y_btn", "yo"},
                                            {"i_btn", "ins"}, {"a_btn", "ama"}, {"s_btn", "spo"},
                                            {"iT_btn", "iTu"}};
    return table;
}

// One empty address for each link, so that `wireLinks` can index the list before any reply has
// come.
SocialLinksDrawer::SocialLinksDrawer() : m_panel(*this, "panel"), m_addresses(links().size()) {
    onFrame("closed", [this] { frameClosed(); });
    onFrame("opening", [this] { m_panel.openUntil("open"); });
    onFrame("open", [this] { frameOpen(); });
    onFrame("closing", [this] { frameClosing(); });
}

std::vector<std::string> SocialLinksDrawer::requiredLabels() {
    return {"closed", "opening", "open", "closing"};
}

std::vector<stage::ControlRequirement> SocialLinksDrawer::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> controls = {
        {"mbut", ControlKind::Button, {1, 1}},
        {"ext", ControlKind::Button, {kOpenFrame, kOpenFrame}},
        {"art_id", ControlKind::Value, {1, kOpenFrame}},
        {"panel", ControlKind::Shape, {2, kOpenFrame}},
    };
    // Taken from the table, so a link added there is also demanded of the layout.
    for (const Link& link : links()) {
        controls.push_back({link.button, ControlKind::Button, {kOpenFrame, kOpenFrame}});
    }
    return controls;
}

void SocialLinksDrawer::frameClosed() {
    stop();
    m_panel.stop();
    m_modal.closed();
    // Read again on each closed frame; the request on the open frame sends whatever `art_id` holds
    // by then.
    if (auto* shared = provided<identity::SharedValues>()) {
        setText("art_id", shared->get(identity::keys::GlobalUsername3));
    }
    onClick("mbut", [this] { gotoAndPlay("opening"); });
}

void SocialLinksDrawer::frameOpen() {
    stop();
    m_panel.settle();
    m_modal.opened([this] { gotoAndPlay("closing"); });
    onClick("ext", [this] { gotoAndPlay("closing"); });
    // Comes before the request so that the buttons are right even with no client or no usable
    // reply.
    wireLinks();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, "/social_links.php")
                     .mayRepeat()
                     .field("parse_var", "s_media")
                     .field("artid", textOf("art_id")),
                 whileShowing(), [this](const net::ReplyVariables& reply) {
                     if (!reply.is("ads_flash", "ready")) {
                         return;
                     }
                     std::vector<std::string> addresses;
                     // Pushed in table order, one for each link even when the value is empty,
                     // which keeps the indexes in step.
                     for (const Link& link : links()) {
                         addresses.push_back(reply.get(link.key));
                     }
                     linksArrived(addresses);
                 });
}

void SocialLinksDrawer::linksArrived(const std::vector<std::string>& addresses) {
    m_addresses = addresses;
    wireLinks();
}

void SocialLinksDrawer::wireLinks() {
    for (std::size_t i = 0; i < links().size(); ++i) {
        stage::Button* button = this->button(links()[i].button);
        if (!button) {
            continue;
        }
        // The handler holds its own copy of the address, so a change to `m_addresses` reaches a
        // button only through another call of this method.
        const std::string address = m_addresses[i];
        button->setEnabled(!address.empty());
        button->setOnClick([this, address] {
            if (!address.empty()) {
                platform().browser.open(address, false);
            }
        });
    }
}

void SocialLinksDrawer::frameClosing() {
    m_modal.closed();
    // The number of frames from 6 to the last, both counted: a clip of 9 frames gives 9 - 6 + 1 =
    // 4, for frames 6, 7, 8 and 9.
    m_panel.close(totalFrames() - kClosingFrame + 1);
}

} // namespace community
