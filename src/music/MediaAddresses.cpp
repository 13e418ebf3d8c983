/*
 * Gives each kind of song and picture its own address function and leaves the building to
 * net::urls, so callers choose by purpose and not by folder layout.
 */
#include "music/MediaAddresses.h"

#include "net/MediaUrls.h"

namespace music::media {

std::string radioSong(const net::HostBaseUrls& hosts, std::string_view title, std::string_view artistId) {
    return net::urls::radioSong(hosts, title, artistId);
}

// The folder comes from firstSongPath whichever track is asked for, so only the title tells the
// tracks of one album apart.
std::string albumTrack(const net::HostBaseUrls& hosts, std::string_view firstSongPath,
                       std::string_view title) {
    return net::urls::albumTrack(hosts, firstSongPath, title);
}

// Built by the same function as albumTrack(); the difference lies in the path, which must be that
// of the song's own row.
std::string albumSong(const net::HostBaseUrls& hosts, std::string_view rowPath, std::string_view title) {
    return net::urls::albumTrack(hosts, rowPath, title);
}

std::string radioCover(const net::HostBaseUrls& hosts, std::string_view coverName) {
    return net::urls::radioCover(hosts, coverName);
}

std::string cataloguePicture(const net::HostBaseUrls& hosts, std::string_view showImage) {
    return net::urls::relativeFile(hosts, showImage);
}

std::string albumChoicePicture(const net::HostBaseUrls& hosts, std::string_view artOtherId,
                               std::string_view appNamFan) {
    return net::urls::albumSmallCover(hosts, artOtherId, appNamFan);
}

std::string albumCover(const net::HostBaseUrls& hosts, std::string_view artistId, std::string_view album) {
    return net::urls::albumFrontCover(hosts, artistId, album);
}

} // namespace music::media
