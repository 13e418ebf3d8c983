/*
 * Builds an AdPlacementConfig by value for each advert position. The ordinary screen rows start
 * from screenRow and then change only what sets them apart, the back cover fills its few fields
 * directly, and the two exit rows come from ExitAdvert::config. No state is kept between calls, so
 * a caller may alter its copy freely.
 */
#include "ads/AdPlacementRows.h"

#include "ads/ExitAdvert.h"

namespace ads::rows {
namespace {

// Fills only these four values; kind, the report switches and passEmail keep the defaults of
// AdPlacementConfig unless the calling row sets them.
AdPlacementConfig screenRow(std::string appType, std::string page, TextSource artistName,
                            std::string nameText) {
    AdPlacementConfig config;
    config.appType = std::move(appType);
    config.page = std::move(page);
    config.artistName = std::move(artistName);
    config.nameText = std::move(nameText);
    return config;
}

} // namespace

AdPlacementConfig hubMenu() {
    auto config = screenRow("Art", "p1_menu", TextSource::text("art_nam"), "adtext");
    config.passEmail = PassEmail::Credential;
    return config;
}

// Reads art_id rather than a name, so VideoBanner has to fill that text before it begins the
// advert.
AdPlacementConfig videoBanner() {
    return screenRow("Art", "Video", TextSource::text("art_id"), "adtext");
}

AdPlacementConfig videoSectionStart() {
    auto config = screenRow("Art", "Vid", TextSource::text("art_nam"), "adtext");
    config.passEmail = PassEmail::Credential;
    return config;
}

AdPlacementConfig videoSectionPlayer() {
    return screenRow("Art", "Vid", TextSource::text("art_nam"), "adtext");
}

AdPlacementConfig photoGallery() {
    auto config = screenRow("Art", "p1_menu", TextSource::text("app_nam"), "adtext");
    config.passEmail = PassEmail::Credential;
    return config;
}

AdPlacementConfig albumMenu() {
    auto config = screenRow("Alb", "p1_menu", TextSource::text("art_nam"), "adtext");
    config.impression = false;
    // FromSource goes with the passEmailSource set on the next line; the Credential rows name no
    // source.
    config.passEmail = PassEmail::FromSource;
    config.passEmailSource = TextSource::text("sub_emil");
    return config;
}

AdPlacementConfig albumBackCover() {
    AdPlacementConfig config;
    config.kind = AdvertKind::PictureOnly;
    config.impression = false;
    config.clickReport = false;
    return config;
}

AdPlacementConfig appExit() {
    return ExitAdvert::config("Art", "adtext8");
}

AdPlacementConfig hubPhotosExit() {
    return ExitAdvert::config("Alb", "adtext8");
}

} // namespace ads::rows
