#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPluginLoader;
class QNetworkAccessManager;

namespace platform {
class DebugLog;
}

namespace qtplatform {

class NetworkEngine;
class NetworkHttpClient;

// The network module (Qt Network behind NetworkEngine), loaded under the app modules' rules
// (PluginFileCheck) and never unloaded. It loads on first use, unless the runner holds it: then uses wait
// until release(), which the runner calls just after the first frame, so that mapping Qt Network does not
// delay it. When the module is missing or refused, every request fails with the reason, which is logged once.
class NetworkModule {
public:
    // `file` is a path, or a file name in the executable's folder.
    NetworkModule(platform::DebugLog& log, std::string file);
    ~NetworkModule();
    NetworkModule(const NetworkModule&) = delete;
    NetworkModule& operator=(const NetworkModule&) = delete;

    // Uses from now on wait for release().
    void hold();
    // Loads the module now, and hands it to the uses that waited, in the order they came.
    void release();
    // Hands the engine (nullptr when the module was refused) to `use`: now, loading it first, unless held.
    void whenLoaded(std::function<void(NetworkEngine*)> use);

    // Loads the module on the first call, held or not; nullptr (then and on every later call) when refused.
    NetworkEngine* engine();
    // The one HTTP client, made with the engine; nullptr when the module was refused.
    NetworkHttpClient* http();
    // Its access manager, for the media module's video downloads; nullptr when the module was refused.
    QNetworkAccessManager* manager();
    bool isLoaded() const { return m_engine != nullptr; }
    // Why the module was not loaded, as "module /opt/app/artist-network.so not loaded: ..."; empty otherwise.
    const std::string& refusal() const { return m_refusal; }

private:
    platform::DebugLog& m_log;
    std::string m_file;
    std::unique_ptr<QPluginLoader> m_loader;
    NetworkEngine* m_engine = nullptr;
    std::unique_ptr<NetworkHttpClient> m_http;
    std::string m_refusal;
    bool m_loadTried = false;
    bool m_held = false;
    std::vector<std::function<void(NetworkEngine*)>> m_waiting;
};

} // namespace qtplatform
