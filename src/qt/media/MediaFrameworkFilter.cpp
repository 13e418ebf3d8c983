#include "qt/media/MediaFrameworkFilter.h"

#include <dlfcn.h>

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

    Init init = nullptr;
    RegistryGet registryGet = nullptr;
    LookupFeature lookupFeature = nullptr;
    SetRank setRank = nullptr;
    Unref unref = nullptr;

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
        return init && registryGet && lookupFeature && setRank && unref;
    }
};

constexpr unsigned kRankNone = 0;

} // namespace

const std::vector<std::string>& MediaFrameworkFilter::unusedProviders() {
    static const std::vector<std::string> providers = {"vulkandeviceprovider", "decklinkdeviceprovider",
                                                       "uvch264deviceprovider", "v4l2deviceprovider"};
    return providers;
}

std::vector<std::string> MediaFrameworkFilter::apply() {
    static std::once_flag once;
    std::vector<std::string> rankedOut;
    std::call_once(once, [&rankedOut] { rankedOut = rankOutUnusedProviders(); });
    return rankedOut;
}

std::vector<std::string> MediaFrameworkFilter::rankOutUnusedProviders() {
    GStreamerCore gst;
    if (!gst.load()) {
        return {};
    }
    gst.init(nullptr, nullptr);
    void* registry = gst.registryGet();
    std::vector<std::string> rankedOut;
    for (const std::string& name : unusedProviders()) {
        if (void* feature = gst.lookupFeature(registry, name.c_str())) {
            gst.setRank(feature, kRankNone);
            gst.unref(feature);
            rankedOut.push_back(name);
        }
    }
    return rankedOut;
}

} // namespace qtplatform
