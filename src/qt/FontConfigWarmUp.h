#pragma once

#include <thread>

namespace qtplatform {

// Reads fontconfig's configuration on a thread of its own. fontconfig does that once per process, on the
// first font the process asks for: tens of XML files, several milliseconds that the first frame would
// otherwise wait for, beside nothing. Begun once the environment is final (fontconfig reads XDG_CACHE_HOME
// then) and waited for before anything of the app draws text, it runs beside Qt's start and the app's.
// fontconfig guards its one configuration itself, so a font asked for before the wait is only slower.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the configuration is read; at once after the first call.
    void wait();

private:
    std::thread m_thread;
};

} // namespace qtplatform
