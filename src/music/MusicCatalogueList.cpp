/*
 * Runs the product list as three labelled frames: the profile reply supplies an id, the id fetches
 * the feed, and the feed fills the list with rows. The text fields `otherid` and `app_id` carry
 * the values on, so each is written before the jump to the next frame.
 */
#include "music/MusicCatalogueList.h"

#include "identity/SharedValues.h"
#include "music/MusicFeeds.h"
#include "net/MediaUrls.h"
#include "net/ServiceClient.h"
#include "platform/stage/Stage.h"

namespace music {

MusicCatalogueList::MusicCatalogueList() : m_list(*this, "list_window") {
    m_list.setReaderLabel("Products");
    onFrame("profile", [this] { frameProfile(); });
    onFrame("list", [this] { frameList(); });
    onFrame("chosen", [this] { returnToParent(); });
}

std::vector<stage::ControlRequirement> MusicCatalogueList::requiredControls() {
    using stage::ControlKind;
    return {{"otherid", ControlKind::Value, {"profile", "chosen"}},
            {"app_id", ControlKind::Value, {"profile", "chosen"}},
            {"list_window", ControlKind::Shape, {"profile", "chosen"}}};
}

void MusicCatalogueList::frameProfile() {
    stop();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    // The reply is bound to whileShowing(), as is the feed below, because it changes the frame of
    // this clip.
    client->send(
        net::ServiceRequest(net::Host::Network, "/get_swf.php").mayRepeat().field("parse_var", "swfff"),
        whileShowing(), [this](const net::ReplyVariables& reply) {
            if (reply.is("ads_flash", "ready")) {
                // frameList() reads this field to build the feed address, so it must be filled
                // before the jump.
                setText("otherid", reply.get("art_otherid"));
                gotoAndStop("list");
            }
        });
}

void MusicCatalogueList::frameList() {
    stop();
    m_list.setUp();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    const std::string url =
        feeds::musicCatalogue(client->hosts(), textOf("otherid"), platform().clock.nowMs());
    client->fetch(url, whileShowing(), [this](const std::string& body) {
        if (auto feed = SongFeed::parse(body)) {
            showRows(feed->catalogueItems());
        } else {
            log("MusicCatalogueList: the catalogue feed is not XML; the list stays empty");
        }
    });
}

void MusicCatalogueList::showRows(const std::vector<CatalogueItem>& products) {
    auto* client = provided<net::ServiceClient>();
    for (const CatalogueItem& product : products) {
        auto row = stage() ? stage()->createClip(kRowClass, body()) : nullptr;
        if (!row) {
            return; // logged by the stage
        }
        // The name takes the count before the row is added, so the rows are product_0, product_1
        // and so on.
        row->setName("product_" + std::to_string(m_list.rowCount()));
        m_list.addRow(row);
        if (auto* name = row->text("name")) {
            name->setHtml(product.showName);
        }
        // Without a service client there is no host to load from; the row still gets its name and
        // its click.
        if (auto* picture = row->picture("picture"); picture && client) {
            picture->load(net::urls::relativeFile(client->hosts(), product.showImage));
        }
        // The product is captured by value, since the list it comes from does not outlast this
        // call.
        row->setOnClick([this, product] { choose(product); });
    }
}

void MusicCatalogueList::choose(const CatalogueItem& product) {
    // Once a choice has moved the clip off "list", a further tap is ignored and cannot replace the
    // id already handed on.
    if (currentLabel() != "list") {
        return;
    }
    setText("app_id", product.showID);
    if (auto* shared = provided<identity::SharedValues>()) {
        shared->set(identity::keys::GlobalAPPername2, product.showID);
    }
    gotoAndStop("chosen");
}

} // namespace music
