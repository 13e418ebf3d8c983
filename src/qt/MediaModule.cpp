/*
 * Tries to load the module once, on the first engine() call, and keeps the outcome: later calls
 * return the same engine or null. EngineModuleLoad does the checks and gives the reason for a
 * refusal, which is joined with the path and logged here.
 */
#include "qt/MediaModule.h"

#include "platform/DebugLog.h"
#include "qt/EngineModuleLoad.h"
#include "qt/MediaEngine.h"

#include <QPluginLoader>

namespace qtplatform {

MediaModule::MediaModule(platform::DebugLog& log, std::string file) : m_log(log), m_file(std::move(file)) {}

// The loader is let go without unloading: the module's code must outlive whatever it made.
MediaModule::~MediaModule() = default;

MediaEngine* MediaModule::engine() {
    if (m_loadTried) {
        return m_engine;
    }
    m_loadTried = true;
    EngineModuleLoad module(m_file, QStringLiteral(ARTIST_MEDIA_ENGINE_IID), "a media module");
    m_engine = module.engine<MediaEngine>("it is not a media module");
    if (!m_engine) {
        m_refusal = "module " + module.path() + " not loaded: " + module.refusal();
        m_log.write("media", "media " + m_refusal + "; sound goes to no device and videos do not play");
        return nullptr;
    }
    // Taken before the local module object goes; m_engine stays valid because the library remains
    // loaded.
    m_loader = module.takeLoader();
    m_log.write("media", "media " + m_engine->version().toStdString() + " loaded");
    return m_engine;
}

} // namespace qtplatform
