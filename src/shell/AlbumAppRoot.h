#pragma once

#include "ads/AdPlacement.h"
#include "ads/DevicePosition.h"
#include "identity/AppProfile.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace identity {
class SharedValues;
}

namespace shell {

// The album app's outermost clip, five frames: "waiting" until the app profile names the album, the album
// "menu" with its front cover and advert, the "songs" list beside the front cover, the "player" panel, and
// the "back_cover" with its picture advert.
//
// The profile's artist id (art_otherid), artist name and album name become the module's identity: its texts
// and its own shared values (the body provides them at each mount), never the artist app's. The covers come
// from that identity. The menu advert goes when the menu is left; the back buttons of the song list and the
// player panel silence every sound first.
class AlbumAppRoot : public stage::Clip {
public:
    AlbumAppRoot();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameWaiting();
    void profileArrived(const identity::AppProfile& profile);
    void frameMenu();
    void frameSongs();
    void framePlayer();
    void frameBackCover();
    void backToMenuSilencing();
    std::string coverUrl(bool back);

    ads::AdPlacement m_menuAdvert;
    ads::AdPlacement m_backCoverAdvert;
    ads::DevicePosition m_position;
};

} // namespace shell
