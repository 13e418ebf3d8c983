/*
 * Keeps a placement of the exit kind, whether its config came from config() or was put together by
 * the caller.
 */
#include "ads/ExitAdvert.h"

namespace ads {

AdPlacementConfig ExitAdvert::config(std::string accessApp, std::string nameText) {
    AdPlacementConfig config;
    config.kind = AdvertKind::Exit;
    config.appType = std::move(accessApp);
    config.page = "Exit";
    config.areaName = "exit_advert";
    config.artistName = TextSource::text("art_nam");
    config.nameText = std::move(nameText);
    return config;
}

namespace {

// Overrides only kind and page; appType, areaName, artistName and the rest stay as the caller gave
// them.
AdPlacementConfig exitKind(AdPlacementConfig config) {
    config.kind = AdvertKind::Exit;
    config.page = "Exit";
    return config;
}

} // namespace

ExitAdvert::ExitAdvert(stage::Clip& screen, AdPlacementConfig config)
    : m_placement(screen, exitKind(std::move(config))) {}

} // namespace ads
