#pragma once

namespace platform {

// The app's own end. quit() returns; the process ends once the event thread has finished the current event.
class AppLifecycle {
public:
    virtual ~AppLifecycle() = default;
    virtual void quit() = 0;
};

} // namespace platform
