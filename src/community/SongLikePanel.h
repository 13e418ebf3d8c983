#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <functional>

#include <string>
#include <vector>

namespace community {

// Beside the album's song list, for the song being played: asks the member network whether the song may be
// liked (frame 1, "waiting"), offers `like` when it may (frame 2, "offered"), and shows the like taken
// (frame 3, "liked"). A like is added on the app services host and, once that is answered "ready", told to
// the member network. The song is named by its title and the artist id only.
//
// The panel only goes forward; the song list shows a new one for each song it starts.
class SongLikePanel : public stage::Clip {
public:
    SongLikePanel();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameWaiting();
    void frameOffered();
    void addLike();
    void likeAdded();
    void sendWithSong(const char* path, const char* requester, bool toNetwork,
                      std::function<void(const std::string& replyMsg)> onReply);
};

} // namespace community
