#pragma once

#include "platform/stage/CallbackScope.h"
#include "platform/stage/Controls.h"

#include <functional>
#include <memory>
#include <string>

namespace stage {
class Clip;
}

namespace ads {

// Where a value a request or report carries comes from: a text of the screen, read at the moment it is sent,
// or a fixed value.
struct TextSource {
    std::string control; // read from this text when not empty
    std::string value;

    static TextSource text(std::string name) { return {std::move(name), {}}; }
    static TextSource fixed(std::string fixedValue) { return {{}, std::move(fixedValue)}; }
    std::string read(stage::Clip& screen) const;
};

enum class AdvertKind {
    Screen,      // app_ads_list.php, file under /app_ads/
    PictureOnly, // the same list with nothing but the role field, a ".jpg" file, no reports
    Exit,        // app_artist_ads_big.php, file under /app_artist_ads/, its own click endpoint
};

enum class PassEmail {
    None,       // the click report carries no passemail
    Credential, // the member credential stored at the moment of the tap
    FromSource, // the placement's passEmailSource (the album app's subscriber e-mail)
};

// What sets one placement apart from the others.
struct AdPlacementConfig {
    AdvertKind kind = AdvertKind::Screen;
    // "Art" or "Alb": sent as Apptype (or accessapp for an exit advert) and as Apptype in the click report.
    std::string appType;
    // The page name the ads host sorts its adverts by; an exit advert's is always "Exit".
    std::string page;
    // Sent as artistname in the request (read when it is sent) and in the click report (read at the tap).
    TextSource artistName;
    std::string latText = "lat";
    std::string lonText = "lon";
    // The advert slot the screen's layout places on the frame (`advert NAME frames=... at=X,Y size=W,H`):
    // where the advert goes and how large it is are the layout's.
    std::string areaName = "advert";
    // The screen's advert-name text; empty when the screen has none.
    std::string nameText;
    bool impression = true;
    bool clickReport = true;
    PassEmail passEmail = PassEmail::None;
    TextSource passEmailSource;
};

// An advert in a slot of one frame of one screen: a component the screen clip owns.
//
// begin() is the frame-entry hook, run from the frame's set-up: it sends the advert request with the
// screen's texts as they stand and binds the slot of that name that the frame's layout places (empty until
// an advert comes). When a reply with a non-empty ads_flash comes while that showing is still on screen (and
// the slot was not removed meanwhile): the name goes into the name text, the file loads into the slot, the
// impression is reported, and from then on every tap sends the click report and then opens the advertiser's
// page. A reply for a showing that has gone shows nothing and reports nothing. The slot leaves with its
// frame, or by remove() (the leave hook, for a screen that takes the advert away while staying on the
// frame; the slot stays away until the frame is shown again); removing what is gone does nothing.
class AdPlacement {
public:
    AdPlacement(stage::Clip& screen, AdPlacementConfig config);
    ~AdPlacement();
    AdPlacement(const AdPlacement&) = delete;
    AdPlacement& operator=(const AdPlacement&) = delete;

    const AdPlacementConfig& config() const;
    // onShown runs after an advert of this showing was put up and its impression sent.
    void begin(std::function<void()> onShown = {});
    // As begin(), for a slot that the layout keeps on the screen's next frames too: a reply that comes
    // after the screen has moved on still shows, while the slot is on the stage and was not removed.
    void beginAcrossFrames(std::function<void()> onShown = {});
    void remove();

    // The advert area of the current begin(), while it is on the screen; nullptr otherwise.
    std::shared_ptr<stage::PictureHolder> area() const;
    bool isShowingAdvert() const;
    // Name and click-through address of the last advert shown.
    const std::string& advertName() const;
    const std::string& link() const;

private:
    void start(stage::CallbackScope scope, std::function<void()> onShown);

    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace ads
