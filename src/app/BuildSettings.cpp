/*
 * Gathers the artist and album constants from the app config into a name-to-value map and builds
 * layout libraries whose files are all added with that map.
 */
#include "app/BuildSettings.h"

#include "AppConfig.h"

namespace app {

std::map<std::string, std::string> buildSettings() {
    return {
        {"ARTIST_ID", config::kArtistId},
        {"ARTIST_NAME", config::kArtistName},
        {"ALBUM_NAME", config::kAlbumName},
        {"ALBUM_MODULE_ADDRESS", config::kAlbumModuleAddress},
    };
}

stage::LayoutLibrary layoutsWithBuildSettings(const std::vector<EmbeddedLayout>& files,
                                              bool parseOnFirstUse) {
    stage::LayoutLibrary library;
    // Built once, before the loop, so that every file is added with the same values, whether
    // parsed now or on first use.
    const auto settings = buildSettings();
    for (const auto& layout : files) {
        if (parseOnFirstUse) {
            library.addUnparsed(layout.text, layout.fileName, settings);
        } else {
            library.add(layout.text, layout.fileName, settings);
        }
    }
    return library;
}

} // namespace app
