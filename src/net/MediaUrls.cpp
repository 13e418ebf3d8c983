/*
 * Builds each URL by joining a host's base, a fixed path and the caller's values. Album pictures
 * share albumFile(), and pictureAdvert() extends screenAdvert(); the others assemble their own
 * form. No function keeps state or checks that a file exists, so an empty value simply leaves a
 * gap in the URL.
 */
#include "net/MediaUrls.h"

#include "net/FormEncoding.h"

namespace net::urls {
namespace {

// The album name goes in twice, as folder and as part of the file name, so it is encoded once and
// reused. Artist 7, album Blue, prefix "resize_" and suffix ".jpg" give the path
// /members/7/app_orders/Blue/resize_Blue.jpg.
std::string albumFile(const HostBaseUrls& hosts, std::string_view artistId, std::string_view album,
                      std::string_view prefix, std::string_view suffix) {
    const std::string encodedAlbum = percentEncode(album);
    return hosts.url(Host::AppServices, "/members/") + percentEncode(artistId) + "/app_orders/" +
           encodedAlbum + "/" + std::string(prefix) + encodedAlbum + std::string(suffix);
}

} // namespace

// The path goes in without encoding, so its slashes still separate folders. It must not begin with
// a slash, or the URL gets two in a row.
std::string relativeFile(const HostBaseUrls& hosts, std::string_view relativePath) {
    return hosts.url(Host::AppServices, "/") + std::string(relativePath);
}

std::string albumFrontCover(const HostBaseUrls& hosts, std::string_view artistId, std::string_view album) {
    return albumFile(hosts, artistId, album, "resize_", ".jpg");
}

// The prefix here is "resized_", not the front cover's "resize_"; the two differ by one letter and
// name different files.
std::string albumBackCover(const HostBaseUrls& hosts, std::string_view artistId, std::string_view album) {
    return albumFile(hosts, artistId, album, "resized_", "_back.jpg");
}

std::string albumSmallCover(const HostBaseUrls& hosts, std::string_view artistId, std::string_view album) {
    return albumFile(hosts, artistId, album, "resize2_", ".jpg");
}

// Only the title is encoded. songPath is a path with its own slashes, given without one at either
// end, because both are added here.
std::string albumTrack(const HostBaseUrls& hosts, std::string_view songPath, std::string_view title) {
    return hosts.url(Host::AppServices, "/") + std::string(songPath) + "/" + percentEncode(title) + ".mp3";
}

std::string radioSong(const HostBaseUrls& hosts, std::string_view title, std::string_view artistId) {
    return hosts.url(Host::Radio, "/songs/") + percentEncode(title) + "_" + percentEncode(artistId) + ".mp3";
}

// No extension is added, unlike radioSong(), so coverName must already carry its own.
std::string radioCover(const HostBaseUrls& hosts, std::string_view coverName) {
    return hosts.url(Host::Radio, "/songs/") + percentEncode(coverName);
}

std::string screenAdvert(const HostBaseUrls& hosts, std::string_view advertName) {
    return hosts.url(Host::Ads, "/app_ads/") + percentEncode(advertName);
}

// The extension follows the encoded name, so advertName comes without one.
std::string pictureAdvert(const HostBaseUrls& hosts, std::string_view advertName) {
    return screenAdvert(hosts, advertName) + ".jpg";
}

std::string exitAdvert(const HostBaseUrls& hosts, std::string_view advertName) {
    return hosts.url(Host::Ads, "/app_artist_ads/") + percentEncode(advertName);
}

// One id parameter carries both values, joined by a literal "*": artist 7 named Ann gives
// id=7*Ann.
std::string photosPage(const HostBaseUrls& hosts, std::string_view artistId, std::string_view artistName) {
    return hosts.url(Host::AppServices, "/the_app_photos.php?id=") + percentEncode(artistId) + "*" +
           percentEncode(artistName);
}

std::string appVideoPage(const HostBaseUrls& hosts, std::string_view artistId) {
    return hosts.url(Host::AppServices, "/app_video.php?id=") + percentEncode(artistId);
}

std::string forgottenPasswordPage(const HostBaseUrls& hosts, std::string_view artistId) {
    return hosts.url(Host::Network, "/forgotpass.php?id=") + percentEncode(artistId);
}

// The three values are told apart by position alone, so their order matters: username, artist id,
// state code.
std::string memberAlertPage(const HostBaseUrls& hosts, std::string_view username, std::string_view artistId,
                            std::string_view stateCode) {
    return hosts.url(Host::Network, "/send_app_alert.php?id=") + percentEncode(username) + "*" +
           percentEncode(artistId) + "*" + percentEncode(stateCode);
}

} // namespace net::urls
