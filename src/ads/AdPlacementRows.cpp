#include "ads/AdPlacementRows.h"

#include "ads/ExitAdvert.h"

namespace ads::rows {
namespace {

AdPlacementConfig screenRow(double x, double y, std::string appType, std::string page, TextSource artistName,
                            std::string nameText) {
    AdPlacementConfig config;
    config.x = x;
    config.y = y;
    config.appType = std::move(appType);
    config.page = std::move(page);
    config.artistName = std::move(artistName);
    config.nameText = std::move(nameText);
    return config;
}

} // namespace

AdPlacementConfig hubMenu() {
    auto config = screenRow(-891.65, 243.4, "Art", "p1_menu", TextSource::text("art_nam"), "adtext");
    config.width = 404;
    config.height = 110;
    config.passEmail = PassEmail::Credential;
    return config;
}

AdPlacementConfig videoBanner() {
    auto config = screenRow(-910.55, 594.5, "Art", "Video", TextSource::text("art_id"), "adtext");
    config.width = 440;
    config.height = 80;
    return config;
}

AdPlacementConfig videoSectionStart() {
    auto config = screenRow(-724.55, 233.4, "Art", "Vid", TextSource::text("art_nam"), "adtext");
    config.passEmail = PassEmail::Credential;
    return config;
}

AdPlacementConfig videoSectionPlayer() {
    return screenRow(-724.55, 233.4, "Art", "Vid", TextSource::text("art_nam"), "adtext");
}

AdPlacementConfig photoGallery() {
    auto config = screenRow(-889.65, 217.95, "Art", "p1_menu", TextSource::text("app_nam"), "adtext");
    config.passEmail = PassEmail::Credential;
    return config;
}

AdPlacementConfig albumMenu() {
    auto config = screenRow(24, 657.75, "Alb", "p1_menu", TextSource::text("art_nam"), "adtext");
    config.impression = false;
    config.passEmail = PassEmail::FromSource;
    config.passEmailSource = TextSource::text("sub_emil");
    return config;
}

AdPlacementConfig albumBackCover() {
    AdPlacementConfig config;
    config.kind = AdvertKind::PictureOnly;
    config.x = 20;
    config.y = 647.75;
    config.impression = false;
    config.clickReport = false;
    return config;
}

AdPlacementConfig appExit() {
    auto config = ExitAdvert::config("Art", -6, 153.95, "adtext8");
    config.width = 492;
    config.height = 480;
    return config;
}

AdPlacementConfig hubPhotosExit() {
    auto config = ExitAdvert::config("Alb", -929.65, -276.4, "adtext8");
    config.width = 480;
    config.height = 600;
    return config;
}

} // namespace ads::rows
