#pragma once

#include <string>
#include <vector>

namespace qtplatform {

// Keeps the media framework under Qt Multimedia (GStreamer) off the device providers the app has no use for.
// Qt's GStreamer backend starts a device monitor over every provider of the registry that is ranked above
// none, which loads each provider's plugin and keeps it for the run: the Vulkan one brings every Vulkan
// driver (and, for the software one, LLVM: over 40 MB), the others probe for capture cards and cameras. The
// app records nothing and plays through the sound server, whose provider lists the audio outputs: it stays.
class MediaFrameworkFilter {
public:
    // The providers ranked out.
    static const std::vector<std::string>& unusedProviders();

    // Once per run, before the first video pipeline is made (later calls do nothing; sound outputs go to the
    // sound server directly and never start GStreamer, so they need not call it): starts GStreamer
    // (Qt's own start then finds it started) and ranks the unused providers to none in its registry, so that
    // no monitor starts them. Returns the providers it found and ranked out; none when GStreamer is missing.
    static std::vector<std::string> apply();

private:
    static std::vector<std::string> rankOutUnusedProviders();
};

} // namespace qtplatform
