#pragma once

#include "music/SongFeed.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/KineticList.h"

#include <string>
#include <vector>

namespace music {

// The album list on the hub's "list" frame: small album covers with their texts in a kinetic list.
//
// Frame "list" fetches the album choice feed and shows one row per album; a tap on a row keeps its artist id
// and album name (`art_id`, `alb_nam`) and moves to "choosing", which tells the network host (put_music.php).
// On its "ready" the list moves to "album", which asks the app services host for the album app
// (music_swf.php); on that "ready" it loads the module named by `swff` through the module loader and mounts
// its body over the list, at the layout's `album_app` place. A module that cannot be loaded, or whose body is
// not the album app, is logged and nothing is mounted. `mlist` leads to the hub's store, `gob` and `cback`
// back to its menu. The album app stays loaded when the list goes (Stage::keepLoaded): a song it plays goes
// on, until something stops all sound or the next album chosen loads the module afresh in its place.
//
// While the hub waits on "choosing" and "album" the rows stay in place, dimmed and no longer tappable.
class AlbumChoiceList : public stage::Clip {
public:
    static constexpr const char* kAlbumRootClass = "AlbumAppRoot";
    static constexpr const char* kRowClass = "AlbumChoiceRow";
    // The list's window and rows, in the list clip's coordinates.
    static stage::KineticGeometry geometry();

    AlbumChoiceList();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

    stage::KineticList& list() { return m_list; }
    // The album app's root while this list shows it; nullptr otherwise.
    stage::Clip* albumApp() const;

private:
    void frameList();
    void frameChoosing();
    void frameAlbum();
    void showRows(const std::vector<AlbumChoiceItem>& albums);
    void choose(const AlbumChoiceItem& album);
    void dimRows();
    void mountAlbumApp();
    void hubTo(const std::string& label);

    stage::KineticList m_list;
    std::weak_ptr<stage::DisplayObject> m_albumApp;
};

} // namespace music
