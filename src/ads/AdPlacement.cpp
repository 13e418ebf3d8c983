/*
 * Requests an advert for a slot on a screen, shows it when the reply comes, and reports the
 * impression and the taps. Each start takes a new generation number and empties the slot; the
 * reply handler goes on only if its number is still current and the slot still exists. The kind of
 * placement decides the request, the file address and the reports. State is shared, but handlers
 * hold it weakly, so a late reply or tap finds nothing once the component has gone.
 */
#include "ads/AdPlacement.h"

#include "ads/ClickReport.h"
#include "ads/ImpressionReport.h"
#include "identity/LocalStore.h"
#include "net/MediaUrls.h"
#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"

namespace ads {

// A named control wins over the fixed value, which is used only when the control name is empty.
std::string TextSource::read(stage::Clip& screen) const {
    return control.empty() ? value : screen.textOf(control);
}

// Shared with the reply and tap handlers, which hold it weakly: the component may go before they run.
struct AdPlacement::State {
    stage::Clip& screen;
    AdPlacementConfig config;
    // Raised by each start and by remove(); a reply is valid only for the number it was sent
    // under.
    std::uint64_t generation = 0;
    // Weak, so that the placement does not keep a slot alive after its frame has let it go.
    std::weak_ptr<stage::PictureHolder> area;
    bool showingAdvert = false;
    std::string name;
    std::string link;

    State(stage::Clip& owner, AdPlacementConfig placement) : screen(owner), config(std::move(placement)) {}

    // Texts are read here, at sending time, so the screen must have its position and artist texts
    // filled before begin().
    net::ServiceRequest request() {
        const std::string artist = config.artistName.read(screen);
        switch (config.kind) {
        case AdvertKind::PictureOnly:
            return net::ServiceRequest(net::Host::Ads, "/app_ads_list.php")
                .mayRepeat()
                .field("requester", "ads");
        case AdvertKind::Exit:
            return net::ServiceRequest(net::Host::Ads, "/app_artist_ads_big.php")
                .mayRepeat()
                .field("requester", "ads")
                .field("artistname", artist)
                .field("accessapp", config.appType)
                .field("Page", "Exit")
                .field("lat", screen.textOf(config.latText))
                .field("lon", screen.textOf(config.lonText));
        case AdvertKind::Screen:
            // The screen request stands after the switch, so the function returns a value on every
            // path.
            break;
        }
        return net::ServiceRequest(net::Host::Ads, "/app_ads_list.php")
            .mayRepeat()
            .field("requester", "ads")
            .field("artistname", artist)
            .field("lat", screen.textOf(config.latText))
            .field("lon", screen.textOf(config.lonText))
            .field("Apptype", config.appType)
            .field("Page", config.page);
    }

    std::string fileUrl(const net::HostBaseUrls& hosts) const {
        switch (config.kind) {
        case AdvertKind::PictureOnly:
            return net::urls::pictureAdvert(hosts, name);
        case AdvertKind::Exit:
            return net::urls::exitAdvert(hosts, name);
        case AdvertKind::Screen:
            break;
        }
        return net::urls::screenAdvert(hosts, name);
    }

    void tapped(net::ServiceClient& client) {
        // Picture-only adverts skip the report whatever clickReport says, but the tap still opens
        // the link.
        if (config.kind != AdvertKind::PictureOnly && config.clickReport) {
            const std::string artist = config.artistName.read(screen);
            if (config.kind == AdvertKind::Exit) {
                // The exit report takes no pass e-mail, so config.passEmail has no effect for that
                // kind.
                client.send(ClickReport::exit(name, artist, config.appType));
            } else {
                // Left unset for PassEmail::None, which differs from an empty string: a missing
                // store still yields a set, empty value.
                std::optional<std::string> passEmail;
                if (config.passEmail == PassEmail::Credential) {
                    auto* store = screen.provided<identity::LocalStore>();
                    passEmail = store ? store->credential().text() : std::string();
                } else if (config.passEmail == PassEmail::FromSource) {
                    passEmail = config.passEmailSource.read(screen);
                }
                client.send(ClickReport::screen(name, artist, config.appType, passEmail));
            }
        }
        screen.platform().browser.open(link, false);
    }
};

AdPlacement::AdPlacement(stage::Clip& screen, AdPlacementConfig config)
    : m_state(std::make_shared<State>(screen, std::move(config))) {}

AdPlacement::~AdPlacement() = default;

const AdPlacementConfig& AdPlacement::config() const {
    return m_state->config;
}

void AdPlacement::begin(std::function<void()> onShown) {
    // Bound to the current showing, so a reply that comes after the frame has gone is not handled.
    start(m_state->screen.whileShowing(), std::move(onShown));
}

void AdPlacement::beginAcrossFrames(std::function<void()> onShown) {
    // Bound to the clip's life instead, so the reply may arrive on a later frame; the slot and
    // generation checks still apply.
    start(m_state->screen.whileAlive(), std::move(onShown));
}

void AdPlacement::start(stage::CallbackScope scope, std::function<void()> onShown) {
    State& state = *m_state;
    stage::Clip& screen = state.screen;
    // A reply to an earlier begin() must not show its advert; the slot itself stays for this one.
    const std::uint64_t generation = ++state.generation;
    state.showingAdvert = false;
    auto* client = screen.provided<net::ServiceClient>();
    if (!client) {
        screen.log(screen.className() + ": no service client for its advert");
        return;
    }
    stage::PictureHolder* slot = screen.picture(state.config.areaName);
    if (!slot) {
        return; // the lookup has logged that the frame has no such slot
    }
    // Until a reply brings an advert, the slot shows no earlier picture and reacts to no earlier
    // tap handler.
    slot->clear();
    slot->setOnClick({});
    state.area = std::static_pointer_cast<stage::PictureHolder>(slot->shared_from_this());
    std::weak_ptr<State> weakState = m_state;
    client->send(
        state.request(), std::move(scope),
        [weakState, client, generation, onShown = std::move(onShown)](const net::ReplyVariables& reply) {
            auto self = weakState.lock();
            // After two starts the number is 2, so the first reply, carrying 1, stops here; one
            // that arrives after remove() stops the same way.
            if (!self || self->generation != generation) {
                return;
            }
            auto area = self->area.lock();
            const std::string& advert = reply.get("ads_flash");
            // An empty ads_flash means no advert: the slot stays empty, nothing is reported and
            // onShown does not run.
            if (!area || advert.empty()) {
                return;
            }
            self->name = advert;
            self->link = reply.get("thelink");
            self->showingAdvert = true;
            if (!self->config.nameText.empty()) {
                self->screen.setText(self->config.nameText, self->name);
            }
            // Needs the name set above, since the file address is built from it.
            area->load(self->fileUrl(client->hosts()));
            std::weak_ptr<State> tapState = self;
            // Taps are bound to the clip's life, not to the scope of the reply, and hold the state
            // weakly so the slot cannot keep it alive.
            area->setOnClick(self->screen.whileAlive().wrap([tapState, client] {
                if (auto tappedState = tapState.lock()) {
                    tappedState->tapped(*client);
                }
            }));
            if (self->config.kind != AdvertKind::PictureOnly && self->config.impression) {
                ImpressionReport::send(*client, self->name);
            }
            if (onShown) {
                onShown();
            }
        });
}

void AdPlacement::remove() {
    State& state = *m_state;
    ++state.generation; // a reply still under way must not bring it back
    state.showingAdvert = false;
    if (auto area = state.area.lock()) {
        // A slot already taken off its parent needs no removal.
        if (stage::Clip* parent = area->parent()) {
            parent->removeChild(area.get());
        }
    }
    state.area.reset();
}

std::shared_ptr<stage::PictureHolder> AdPlacement::area() const {
    // The slot object can outlive its time on the stage while something else holds it, so a
    // successful lock alone is not enough.
    auto area = m_state->area.lock();
    return area && area->isOnStage() ? area : nullptr;
}

bool AdPlacement::isShowingAdvert() const {
    // The flag stays true when the slot leaves with its frame, hence the second test.
    return m_state->showingAdvert && area() != nullptr;
}

const std::string& AdPlacement::advertName() const {
    // Empty until a first advert is shown; remove() and a new begin() leave the old name in place.
    return m_state->name;
}

const std::string& AdPlacement::link() const {
    return m_state->link;
}

} // namespace ads
