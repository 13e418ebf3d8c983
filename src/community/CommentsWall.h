#pragma once

#include "platform/stage/ClipRegistry.h"
#include "platform/stage/TickTimer.h"

#include <string>
#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace community {

// Which wall a comments clip shows: the radio's, or the one of the stream chosen on the stream screen.
enum class WallKind { Radio, Stream };

// The comments list of a wall: the member network's ready-made HTML fragment in `comm_txt`, fetched when the
// list opens and again every three seconds while it stays open (`timer_txt2` counts 1 to 3), with `sbar2`
// brought up to date after each new wall. The timer does not wait for replies: the last "ready" reply to
// arrive wins.
//
// The timer belongs to the list's clip, so leaving the screen that holds the list ends the refresh with the
// clip; only `clse` stops it while the clip stays.
class CommentsWall {
public:
    static constexpr int kRefreshTicks = 3;

    CommentsWall(stage::Clip& owner, WallKind kind);

    // Frame 1: the stream fields filled (stream wall), a fetch at once and the refresh timer started.
    void open();
    // `clse`: no more fetches.
    void stopRefresh() { m_refresh.stop(); }

private:
    void fetch();
    void startTimer();
    void wallArrived(const std::string& html);

    stage::Clip& m_owner;
    WallKind m_kind;
    stage::TickTimer m_refresh;
};

// The stream wall's `stream` and `stream_nm` from the shared values `Global_pid` and `Global_nam`.
void fillStreamFields(stage::Clip& clip);
// What a clip of the wall holds besides its own controls: for the stream wall, the stream's id and name,
// filled on frame 1 from the stream screen's choice (only the name is sent).
std::vector<stage::ControlRequirement> wallFields(WallKind kind);

} // namespace community
