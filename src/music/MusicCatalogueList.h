#pragma once

#include "music/SongFeed.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/KineticList.h"

#include <vector>

namespace music {

// The store's product list: each product's picture with its name in a kinetic list. Frame 1 asks the network
// host for the app profile; on "ready" the artist's other id goes into `otherid` and frame 2 fetches the
// music catalogue with it. A tap on a row hands the product's id on in `GlobalAPPername2` and frame 3 moves
// the store to its product detail. Without a "ready" profile the list stays on frame 1, empty.
class MusicCatalogueList : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    static constexpr const char* kRowClass = "MusicCatalogueRow";

    MusicCatalogueList();
    static std::vector<stage::ControlRequirement> requiredControls();

    stage::KineticList& list() { return m_list; }

private:
    void frameProfile();
    void frameList();
    void showRows(const std::vector<CatalogueItem>& products);
    void choose(const CatalogueItem& product);

    stage::KineticList m_list;
};

} // namespace music
