#include "qt/MediaModule.h"

#include "platform/DebugLog.h"
#include "qt/MediaEngine.h"
#include "qt/ModuleFolder.h"
#include "qt/PluginFileCheck.h"

#include <QDir>
#include <QFileInfo>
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
    QString file = QString::fromStdString(m_file);
    if (QDir::isRelativePath(file)) {
        file = moduleFolder() + "/" + file;
    }
    const QFileInfo module(file);
    const PluginFileCheck rules(module.absolutePath(), QStringLiteral(ARTIST_MEDIA_ENGINE_IID),
                                "a media module", "the app's folder");
    PluginFileCheck::Result checked = rules.check(module.fileName());
    if (checked.loader) {
        QObject* root = checked.loader->instance();
        m_engine = qobject_cast<MediaEngine*>(root);
        if (!m_engine) {
            checked.refusal = root ? "it is not a media module" : checked.loader->errorString().toStdString();
        }
    }
    if (!m_engine) {
        m_refusal = "module " + file.toStdString() + " not loaded: " + checked.refusal;
        m_log.write("media", "media " + m_refusal + "; sound goes to no device and videos do not play");
        return nullptr;
    }
    m_loader = std::move(checked.loader);
    m_log.write("media", "media " + m_engine->version().toStdString() + " loaded");
    return m_engine;
}

} // namespace qtplatform
