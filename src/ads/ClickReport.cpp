/*
 * Builds the two kinds of click request and leaves sending them to the caller. Both carry the same
 * four fields, but they go to different paths, and only the exit request adds Page.
 */
#include "ads/ClickReport.h"

namespace ads {

net::ServiceRequest ClickReport::screen(const std::string& adName, const std::string& artistName,
                                        const std::string& appType,
                                        const std::optional<std::string>& passEmail) {
    net::ServiceRequest request(net::Host::Ads, "/app_ads_list_points.php");
    request.field("post_code", "point")
        .field("ad_name", adName)
        .field("artistname", artistName)
        .field("Apptype", appType);
    // With no value the field is left out altogether; a value that is present but empty still adds
    // the field.
    if (passEmail) {
        request.field("passemail", *passEmail);
    }
    return request;
}

net::ServiceRequest ClickReport::exit(const std::string& adName, const std::string& artistName,
                                      const std::string& appType) {
    return net::ServiceRequest(net::Host::Ads, "/app_artist_ads_big_points.php")
        .field("post_code", "point")
        .field("ad_name", adName)
        .field("artistname", artistName)
        .field("Apptype", appType)
        .field("Page", "Exit");
}

} // namespace ads
