#pragma once

namespace qtplatform {

// Hands the C library's free heap pages back to the system a moment after something large went (a video
// pipeline, a live connection's decoders, a web view). glibc returns only the free top of each arena by
// itself; what the media framework's and the web engine's threads leave between live blocks stays resident,
// and each visit to a section would keep tens of megabytes more.
class HeapTrim {
public:
    // Long enough for a teardown that finishes on other threads or from the event loop to be done.
    static constexpr int kDelayMs = 2000;

    // Trims once, on the event thread, kDelayMs after the last of a burst of calls. Needs a
    // QCoreApplication; without one it does nothing.
    static void soon();
    // The trims done so far in this process.
    static int trimsDone();
    // A trim is asked for and not yet done.
    static bool pending();
};

} // namespace qtplatform
