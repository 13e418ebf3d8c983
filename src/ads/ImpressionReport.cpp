/*
 * Builds the impression request, which shares its path with screen clicks but carries parse_var
 * instead of post_code.
 */
#include "ads/ImpressionReport.h"

namespace ads {

net::ServiceRequest ImpressionReport::request(const std::string& adName) {
    return net::ServiceRequest(net::Host::Ads, "/app_ads_list_points.php")
        .field("parse_var", "impress")
        .field("ad_name", adName);
}

} // namespace ads
