#include "qt/NetworkModule.h"

#include "platform/DebugLog.h"
#include "qt/ModuleFolder.h"
#include "qt/NetworkEngine.h"
#include "qt/PluginFileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace qtplatform {

NetworkModule::NetworkModule(platform::DebugLog& log, std::string file)
    : m_log(log), m_file(std::move(file)) {}

// The loader is let go without unloading: the module's code must outlive whatever it made.
NetworkModule::~NetworkModule() = default;

void NetworkModule::hold() {
    if (!m_loadTried) {
        m_held = true;
    }
}

void NetworkModule::release() {
    m_held = false;
    NetworkEngine* loaded = engine();
    // A use may itself come back here (or ask for more uses): take the list first.
    while (!m_waiting.empty()) {
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& use : waiting) {
            use(loaded);
        }
    }
}

void NetworkModule::whenLoaded(std::function<void(NetworkEngine*)> use) {
    // Behind those already waiting, even when a use loaded the module meanwhile: requests keep their order.
    if (m_held || !m_waiting.empty()) {
        m_waiting.push_back(std::move(use));
        return;
    }
    use(engine());
}

NetworkEngine* NetworkModule::engine() {
    if (m_loadTried) {
        return m_engine;
    }
    m_loadTried = true;
    QString file = QString::fromStdString(m_file);
    if (QDir::isRelativePath(file)) {
        file = moduleFolder() + "/" + file;
    }
    const QFileInfo module(file);
    const PluginFileCheck rules(module.absolutePath(), QStringLiteral(ARTIST_NETWORK_ENGINE_IID),
                                "a network module", "the app's folder");
    PluginFileCheck::Result checked = rules.check(module.fileName());
    if (checked.loader) {
        QObject* root = checked.loader->instance();
        m_engine = qobject_cast<NetworkEngine*>(root);
        if (!m_engine) {
            checked.refusal =
                root ? "it is not a network module" : checked.loader->errorString().toStdString();
        }
    }
    if (!m_engine) {
        m_refusal = "module " + file.toStdString() + " not loaded: " + checked.refusal;
        m_log.write("network", "network " + m_refusal + "; no request can be sent");
        return nullptr;
    }
    m_loader = std::move(checked.loader);
    m_http = m_engine->createHttpClient(m_log);
    m_log.write("network", "network " + m_engine->version().toStdString() + " loaded");
    return m_engine;
}

NetworkHttpClient* NetworkModule::http() {
    return engine() ? m_http.get() : nullptr;
}

QNetworkAccessManager* NetworkModule::manager() {
    NetworkHttpClient* client = http();
    return client ? &client->manager() : nullptr;
}

} // namespace qtplatform
