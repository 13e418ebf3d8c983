#pragma once

#include "net/HostBaseUrls.h"

#include <string>
#include <string_view>

namespace net {

// The URL forms of media files and pages. Names and ids inserted are percent-encoded; the separators "/",
// "_" and "*" of each form stay literal; a relative path that a reply or feed gives is inserted unchanged.
namespace urls {

std::string relativeFile(const HostBaseUrls& hosts, std::string_view relativePath);
std::string albumFrontCover(const HostBaseUrls& hosts, std::string_view artistId, std::string_view album);
std::string albumBackCover(const HostBaseUrls& hosts, std::string_view artistId, std::string_view album);
std::string albumSmallCover(const HostBaseUrls& hosts, std::string_view artistId, std::string_view album);
std::string albumTrack(const HostBaseUrls& hosts, std::string_view songPath, std::string_view title);
std::string radioSong(const HostBaseUrls& hosts, std::string_view title, std::string_view artistId);
std::string radioCover(const HostBaseUrls& hosts, std::string_view coverName);
std::string screenAdvert(const HostBaseUrls& hosts, std::string_view advertName);
std::string pictureAdvert(const HostBaseUrls& hosts, std::string_view advertName);
std::string exitAdvert(const HostBaseUrls& hosts, std::string_view advertName);

std::string photosPage(const HostBaseUrls& hosts, std::string_view artistId, std::string_view artistName);
std::string appVideoPage(const HostBaseUrls& hosts, std::string_view artistId);
std::string forgottenPasswordPage(const HostBaseUrls& hosts, std::string_view artistId);
std::string memberAlertPage(const HostBaseUrls& hosts, std::string_view username, std::string_view artistId,
                            std::string_view stateCode);

} // namespace urls
} // namespace net
