#pragma once

#include "demohosts/DemoStore.h"
#include "demohosts/FormCodec.h"
#include "demohosts/HostKind.h"
#include "demohosts/MediaStore.h"
#include "demohosts/PushHub.h"
#include "demohosts/SampleContent.h"
#include "demohosts/StopSignal.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>

namespace demohosts {

class HostRouter;

// What the demo control endpoint switches for the live section: a break on the channel (on, off, or on for
// the next check only), which scheduled stream stream_info.php names, and whether it is watched in the app.
struct LiveControls {
    enum class Break { Off, On, Once };
    enum class Schedule { Next, WithFlyer, WithoutFlyer, None };
    std::atomic<Break> breakMode{Break::Off};
    std::atomic<Schedule> schedule{Schedule::Next};
    std::atomic<bool> watchOnWeb{false};
};

// What every host's endpoints share: the catalogue, the state, the push hub and the media folders.
struct RouteContext {
    const SampleContent& content;
    DemoStore& store;
    PushHub& push;
    const StopSignal& stop;
    const MediaStore& appMedia;
    const MediaStore& adsMedia;
    const MediaStore& radioMedia;
    std::function<std::string(HostKind)> baseUrl;
    std::string streamServer;
    bool infoPicture = true;
    std::atomic<unsigned> screenAdvertTurn{0};
    std::atomic<unsigned> exitAdvertTurn{0};
    std::atomic<unsigned> radioCoverTurn{0};
    LiveControls live{};
};

// A request field, or the empty text when the request lacks it.
inline std::string field(const FormFields& fields, const std::string& name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

void installAppServicesRoutes(HostRouter& router, RouteContext& ctx);
void installCompanyRoutes(HostRouter& router, RouteContext& ctx);
void installNetworkRoutes(HostRouter& router, RouteContext& ctx);
void installAdsRoutes(HostRouter& router, RouteContext& ctx);
void installRadioRoutes(HostRouter& router, RouteContext& ctx);

} // namespace demohosts

namespace demohosts {

// A feed's "?id=" value: the values joined by "*", usually with the time last. The first value
// ends at the first "*"; `rest` is everything after it, `middle` lies between the first and the
// last "*" (so an album name that holds a "*" still comes through whole).
struct FeedId {
    std::string first;
    std::string middle;
    std::string rest;
};

inline FeedId splitFeedId(const std::string& id) {
    FeedId out;
    const std::size_t a = id.find('*');
    if (a == std::string::npos) {
        out.first = id;
        return out;
    }
    out.first = id.substr(0, a);
    out.rest = id.substr(a + 1);
    const std::size_t b = id.rfind('*');
    out.middle = b > a ? id.substr(a + 1, b - a - 1) : out.rest;
    return out;
}

} // namespace demohosts
