#include "qt/media/MediaFrameworkFilter.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace qtplatform {

namespace {

// The few calls of GStreamer's core this needs, found in the library Qt's backend loads anyway: the app
// neither links it nor needs its headers, and a launch that plays nothing never loads it.
struct GStreamerCore {
    using Init = void (*)(int*, char***);
    using RegistryGet = void* (*)();
    using LookupFeature = void* (*)(void*, const char*);
    using SetRank = void (*)(void*, unsigned);
    using Unref = void (*)(void*);
    using GetRank = unsigned (*)(void*);

    Init init = nullptr;
    RegistryGet registryGet = nullptr;
    LookupFeature lookupFeature = nullptr;
    SetRank setRank = nullptr;
    Unref unref = nullptr;
    GetRank getRank = nullptr;

    // The library stays loaded for the run: Qt's backend uses the same one.
    bool load() {
        void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW);
        if (!library) {
            return false;
        }
        init = reinterpret_cast<Init>(::dlsym(library, "gst_init"));
        registryGet = reinterpret_cast<RegistryGet>(::dlsym(library, "gst_registry_get"));
        lookupFeature = reinterpret_cast<LookupFeature>(::dlsym(library, "gst_registry_lookup_feature"));
        setRank = reinterpret_cast<SetRank>(::dlsym(library, "gst_plugin_feature_set_rank"));
        unref = reinterpret_cast<Unref>(::dlsym(library, "gst_object_unref"));
        getRank = reinterpret_cast<GetRank>(::dlsym(library, "gst_plugin_feature_get_rank"));
        return init && registryGet && lookupFeature && setRank && unref && getRank;
    }
};

constexpr unsigned kRankNone = 0;
constexpr unsigned kRankPrimary = 256;

// The libav decoders of what the preferred ones take; the preferred ones go just above the highest of these.
const std::vector<std::string> kLibavDecoders = {"avdec_h264", "avdec_aac", "avdec_aac_fixed"};

} // namespace

struct MediaFrameworkFilter::Registry {
    GStreamerCore& gst;
    void* registry;

    // Runs `change` on the named feature, if the registry has it; false when it has not.
    template <typename Change> bool withFeature(const std::string& name, Change&& change) const {
        void* feature = gst.lookupFeature(registry, name.c_str());
        if (!feature) {
            return false;
        }
        change(feature);
        gst.unref(feature);
        return true;
    }
};

const std::vector<std::string>& MediaFrameworkFilter::unusedProviders() {
    static const std::vector<std::string> providers = {"vulkandeviceprovider", "decklinkdeviceprovider",
                                                       "uvch264deviceprovider", "v4l2deviceprovider"};
    return providers;
}

const std::vector<std::string>& MediaFrameworkFilter::preferredDecoders() {
    static const std::vector<std::string> decoders = {"openh264dec", "faad"};
    return decoders;
}

std::vector<std::string> MediaFrameworkFilter::apply() {
    static std::once_flag once;
    std::vector<std::string> rankedOut;
    std::call_once(once, [&rankedOut] {
        GStreamerCore gst;
        if (!gst.load()) {
            return;
        }
        gst.init(nullptr, nullptr);
        const Registry registry{gst, gst.registryGet()};
        rankedOut = rankOutUnusedProviders(registry);
        rankPreferredDecodersFirst(registry);
    });
    return rankedOut;
}

std::vector<std::string> MediaFrameworkFilter::rankOutUnusedProviders(const Registry& registry) {
    std::vector<std::string> rankedOut;
    for (const std::string& name : unusedProviders()) {
        if (registry.withFeature(name, [&](void* feature) { registry.gst.setRank(feature, kRankNone); })) {
            rankedOut.push_back(name);
        }
    }
    return rankedOut;
}

void MediaFrameworkFilter::rankPreferredDecodersFirst(const Registry& registry) {
    unsigned highest = kRankPrimary;
    for (const std::string& name : kLibavDecoders) {
        registry.withFeature(
            name, [&](void* feature) { highest = std::max(highest, registry.gst.getRank(feature)); });
    }
    for (const std::string& name : preferredDecoders()) {
        registry.withFeature(name, [&](void* feature) { registry.gst.setRank(feature, highest + 1); });
    }
}

} // namespace qtplatform
