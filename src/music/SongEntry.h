#pragma once

#include <string>

namespace music {

// One row of a player's song list. Which fields a list fills depends on its feed: the radio fills `Artist`,
// `SID` and `STRID`, the album lists `Artist` and `Album`, the album song list also `Bio` and `Path`.
struct SongEntry {
    std::string label;
    std::string songString;
    std::string SID;
    std::string STRID;
    std::string Artist;
    std::string Album;
    std::string Bio;
    std::string Path;
    // 1-based place in the list; Next and Previous move by it.
    unsigned songNum = 0;
};

} // namespace music
