#pragma once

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
    // Top left corner of the advert, and the size of its area, in the screen's layout units.
    double x = 0;
    double y = 0;
    double width = 400;
    double height = 80;
    // "Art" or "Alb": sent as Apptype (or accessapp for an exit advert) and as Apptype in the click report.
    std::string appType;
    // The page name the ads host sorts its adverts by; an exit advert's is always "Exit".
    std::string page;
    // Sent as artistname in the request (read when it is sent) and in the click report (read at the tap).
    TextSource artistName;
    std::string latText = "lat";
    std::string lonText = "lon";
    // The name of the advert's area among the screen's children.
    std::string areaName = "advert";
    // The screen's advert-name text; empty when the screen has none.
    std::string nameText;
    bool impression = true;
    bool clickReport = true;
    PassEmail passEmail = PassEmail::None;
    TextSource passEmailSource;
};

// An advert slot of one frame of one screen: a component the screen clip owns.
//
// begin(), from the frame's set-up, sends the advert request with the screen's texts as they stand and puts
// the advert's area on the current showing at once, empty. When a reply with a non-empty ads_flash comes
// while that showing is still on screen (and the slot was not removed meanwhile): the name goes into the
// name text, the file loads into the area, the impression is reported, and from then on every tap sends the
// click report and then opens the advertiser's page. A reply for a showing that has gone shows nothing and
// reports nothing. The area leaves with its showing, or by remove(); removing what is gone does nothing.
class AdPlacement {
public:
    AdPlacement(stage::Clip& screen, AdPlacementConfig config);
    ~AdPlacement();
    AdPlacement(const AdPlacement&) = delete;
    AdPlacement& operator=(const AdPlacement&) = delete;

    const AdPlacementConfig& config() const;
    // onShown runs after an advert of this showing was put up and its impression sent.
    void begin(std::function<void()> onShown = {});
    void remove();

    // The advert area of the current begin(), while it is on the screen; nullptr otherwise.
    std::shared_ptr<stage::PictureHolder> area() const;
    bool isShowingAdvert() const;
    // Name and click-through address of the last advert shown.
    const std::string& advertName() const;
    const std::string& link() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace ads
