#pragma once

#include "net/HostBaseUrls.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace music {

// The addresses of the five music feeds, each fetched with a plain GET. Every feed but the radio's carries
// the time, so that no cache answers it.
namespace feeds {

// The artist name alone, no time.
std::string radioSongs(const net::HostBaseUrls& hosts, std::string_view artistName);
// Artist id "*" album name, then the cache buster.
std::string albumTracks(const net::HostBaseUrls& hosts, std::string_view artistId, std::string_view album,
                        std::int64_t nowMs);
std::string albumSongList(const net::HostBaseUrls& hosts, std::string_view artistId, std::string_view album,
                          std::int64_t nowMs);
// The artist's other id, then the cache buster.
std::string musicCatalogue(const net::HostBaseUrls& hosts, std::string_view otherArtistId,
                           std::int64_t nowMs);
// The time alone, without the cache buster's "*".
std::string albumChoice(const net::HostBaseUrls& hosts, std::int64_t nowMs);

} // namespace feeds
} // namespace music
