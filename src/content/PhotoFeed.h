#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// One photo of a photo feed. The artist feed also carries a time, a bio, a colour and a link per photo;
// nothing shows them, so they are not kept.
struct Photo {
    std::string showImage; // path on AppServicesHost
    std::string showName;
    std::string showID;
    std::string showDate;
};

// A photo feed as it arrived: every `Song` element at any depth, in document order, each value the trimmed
// text of its child of that name (empty when absent). A body that is not XML gives nothing.
std::optional<std::vector<Photo>> parsePhotoFeed(std::string_view body);

} // namespace content
