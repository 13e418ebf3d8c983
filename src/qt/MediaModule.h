#pragma once

#include <memory>
#include <string>

class QPluginLoader;

namespace platform {
class DebugLog;
}

namespace qtplatform {

class MediaEngine;

// The media module (Qt Multimedia behind MediaEngine), loaded on the first sound or video under the app
// modules' rules (PluginFileCheck) and never unloaded: a sink or pipeline it made may still be going away
// from the event loop at exit. When it is missing or refused, sound goes to the null output and videos fail
// with an error; the reason is logged once.
class MediaModule {
public:
    // `file` is a path, or a file name in the executable's folder.
    MediaModule(platform::DebugLog& log, std::string file);
    ~MediaModule();
    MediaModule(const MediaModule&) = delete;
    MediaModule& operator=(const MediaModule&) = delete;

    // Loads the module on the first call; nullptr (then and on every later call) when it was refused.
    MediaEngine* engine();
    bool isLoaded() const { return m_engine != nullptr; }
    // Why the module was not loaded, as "module /opt/app/artist-media.so not loaded: ..."; empty otherwise.
    const std::string& refusal() const { return m_refusal; }

private:
    platform::DebugLog& m_log;
    std::string m_file;
    std::unique_ptr<QPluginLoader> m_loader;
    MediaEngine* m_engine = nullptr;
    std::string m_refusal;
    bool m_loadTried = false;
};

} // namespace qtplatform
