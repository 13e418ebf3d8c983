#pragma once

#include "net/HostBaseUrls.h"

#include <string>
#include <string_view>

namespace music {

// The media addresses built from feed values. Values go in unchanged, escaped only where an address cannot
// carry a character.
namespace media {

std::string radioSong(const net::HostBaseUrls& hosts, std::string_view title, std::string_view artistId);
// The album track player takes every track from the first song's folder.
std::string albumTrack(const net::HostBaseUrls& hosts, std::string_view firstSongPath,
                       std::string_view title);
// The song list player takes each song from its own row's folder.
std::string albumSong(const net::HostBaseUrls& hosts, std::string_view rowPath, std::string_view title);
// The cover name carries its own file ending.
std::string radioCover(const net::HostBaseUrls& hosts, std::string_view coverName);
std::string cataloguePicture(const net::HostBaseUrls& hosts, std::string_view showImage);
std::string albumChoicePicture(const net::HostBaseUrls& hosts, std::string_view artOtherId,
                               std::string_view appNamFan);
std::string albumCover(const net::HostBaseUrls& hosts, std::string_view artistId, std::string_view album);

} // namespace media
} // namespace music
