#pragma once

#include <string>

namespace stage {
class Clip;
} // namespace stage

namespace video {

// The wait of a live player for its live-stream server: a component the player owns.
//
// ask() sends the app profile request for the frame on show. A reply that counts shows the artist's name in
// the player's `artnam` and the server in its `server`, and moves the player to its "playing" frame; one that
// does not count leaves the player waiting where it is. A reply to a frame showing that has ended does
// nothing. Without a service client the lack is logged and the player waits.
class LiveServerLookup {
public:
    static constexpr const char* kPlayingLabel = "playing";

    explicit LiveServerLookup(stage::Clip& player) : m_player(player) {}

    void ask();
    // The address to connect to: "rtmp://" + the server the player shows.
    std::string serverAddress() const;

private:
    stage::Clip& m_player;
};

} // namespace video
