#pragma once

class QString;

namespace qtplatform {

// GStreamer keeps a registry of its plugins in the user's cache, and builds it again (scanning every plugin
// in a helper process) whenever it is missing or out of date: the first video after an install or an update
// of the plugins would wait for that, about a second, on the event thread. So the app has a second process
// build it in the background once the first frame is shown; by the first video the registry is fresh and
// GStreamer only reads it. The app itself does not load GStreamer for this: only the first video does.
class MediaRegistryWarmUp {
public:
    // The argument that makes the app do this and exit.
    static constexpr const char* kArgument = "--prepare-media-registry";

    // In the helper process: starts GStreamer (which brings its registry up to date) at a low priority. False
    // when GStreamer is missing or cannot start.
    static bool runHere();
    // Starts `program kArgument` detached, with no input or output, to finish on its own even if the app
    // ends first.
    static void startBeside(const QString& program);
};

} // namespace qtplatform
