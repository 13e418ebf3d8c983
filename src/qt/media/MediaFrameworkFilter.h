#pragma once

#include <string>
#include <vector>

namespace qtplatform {

// Keeps the media framework under Qt Multimedia (GStreamer) off the device providers the app has no use for.
// Qt's GStreamer backend starts a device monitor over every provider of the registry that is ranked above
// none, which loads each provider's plugin and keeps it for the run: the Vulkan one brings every Vulkan
// driver (and, for the software one, LLVM: over 40 MB), the others probe for capture cards and cameras. The
// app records nothing and plays through the sound server, whose provider lists the audio outputs: it stays.
// It also has the video adverts' usual formats (H.264 pictures, AAC sound) decoded by the small decoders
// rather than the libav ones: the libav plugin brings libavfilter and libavformat, with some fifty libraries
// of their own (speech voices, SVG, Vulkan, network protocols) that a decoder never uses, about 15 MB in the
// app for the rest of the run. The libav decoders stay, below those, for every format the others refuse.
class MediaFrameworkFilter {
public:
    // The providers ranked out.
    static const std::vector<std::string>& unusedProviders();
    // The decoders ranked above libav's.
    static const std::vector<std::string>& preferredDecoders();

    // Once per run, before the first video pipeline is made (later calls do nothing; sound outputs go to the
    // sound server directly and never start GStreamer, so they need not call it): starts GStreamer
    // (Qt's own start then finds it started), ranks the unused providers to none in its registry, so that
    // no monitor starts them, and the preferred decoders above the libav ones. Returns the providers it
    // found and ranked out; none when GStreamer is missing.
    static std::vector<std::string> apply();

private:
    struct Registry;
    static std::vector<std::string> rankOutUnusedProviders(const Registry& registry);
    static void rankPreferredDecodersFirst(const Registry& registry);
};

} // namespace qtplatform
