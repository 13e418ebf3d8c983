/*
 * Builds the feed addresses from a host, a script path and an id. Those made by
 * CacheBuster::feedUrl() take their id parts as a list together with the time; the other two write
 * their `id` parameter here.
 */
#include "music/MusicFeeds.h"

#include "net/CacheBuster.h"
#include "net/FormEncoding.h"

namespace music::feeds {

std::string radioSongs(const net::HostBaseUrls& hosts, std::string_view artistName) {
    // The name is escaped because a raw "&" in it would end the `id` value early.
    return hosts.url(net::Host::Radio, "/reg_state_song_ART_APP.php") +
           "?id=" + net::percentEncode(artistName);
}

std::string albumTracks(const net::HostBaseUrls& hosts, std::string_view artistId, std::string_view album,
                        std::int64_t nowMs) {
    return net::CacheBuster::feedUrl(hosts, net::Host::AppServices, "/all_mem_songs_xml_2.php",
                                     {artistId, album}, nowMs);
}

// Takes the same values as albumTracks() and differs only in the script it asks.
std::string albumSongList(const net::HostBaseUrls& hosts, std::string_view artistId, std::string_view album,
                          std::int64_t nowMs) {
    return net::CacheBuster::feedUrl(hosts, net::Host::AppServices, "/all_mem_songs_xml.php",
                                     {artistId, album}, nowMs);
}

std::string musicCatalogue(const net::HostBaseUrls& hosts, std::string_view otherArtistId,
                           std::int64_t nowMs) {
    return net::CacheBuster::feedUrl(hosts, net::Host::AppServices, "/music_xml_parse.php", {otherArtistId},
                                     nowMs);
}

std::string albumChoice(const net::HostBaseUrls& hosts, std::int64_t nowMs) {
    // The time itself is the id: nowMs 1500 gives "?id=1500".
    return hosts.url(net::Host::Network, "/music_list_parse.php") + "?id=" + std::to_string(nowMs);
}

} // namespace music::feeds
