#include "qt/NetworkModule.h"

#include "platform/DebugLog.h"
#include "qt/EngineModuleLoad.h"
#include "qt/NetworkEngine.h"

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
    EngineModuleLoad module(m_file, QStringLiteral(ARTIST_NETWORK_ENGINE_IID), "a network module");
    m_engine = module.engine<NetworkEngine>("it is not a network module");
    if (!m_engine) {
        m_refusal = "module " + module.path() + " not loaded: " + module.refusal();
        m_log.write("network", "network " + m_refusal + "; no request can be sent");
        return nullptr;
    }
    m_loader = module.takeLoader();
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
