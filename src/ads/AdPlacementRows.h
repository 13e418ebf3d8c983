#pragma once

#include "ads/AdPlacement.h"

namespace ads::rows {

// Every advert placement of both app bodies, in one place: request values and reports. Where each advert
// goes is its slot in the screen's layout. A screen builds its AdPlacement (or ExitAdvert) from its row.

// The hub menu (frame 1): artistname is the hub's art_nam as it stands (before the menu refreshes it).
AdPlacementConfig hubMenu();
// The banner of the video pages: the artist id is sent as artistname.
AdPlacementConfig videoBanner();
// The video section's first and second frame.
AdPlacementConfig videoSectionStart();
AdPlacementConfig videoSectionPlayer();
// The photo gallery: its app_nam is sent as artistname.
AdPlacementConfig photoGallery();
// The album app menu: no impression; passemail is the profile's subscriber e-mail (its sub_emil text).
AdPlacementConfig albumMenu();
// The album app's back cover: the picture-only kind.
AdPlacementConfig albumBackCover();
// The exit frame of the artist app.
AdPlacementConfig appExit();
// The hub's photos frame: an exit advert of the album kind.
AdPlacementConfig hubPhotosExit();

} // namespace ads::rows
