#pragma once

#include "demohosts/HostKind.h"
#include "demohosts/Options.h"

#include <array>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace demohosts {

class DemoStore;
class HostRouter;
class LiveServer;
class MediaStore;
class PushHub;
class StopSignal;
struct RouteContext;
struct SampleContent;

// The five hosts in one process: one loopback HTTP server per host, sharing one database, the
// sample content and the push hub. prepare() makes the data folder ready (schema, demo account,
// media); start() binds the five ports and serves, and starts the RTMP server with its publishers when the
// config asks for them; stop() (or the destructor) ends every request in progress, open event streams and
// fault delays included, joins the servers and stops the RTMP server and publishers.
class DemoHosts {
public:
    explicit DemoHosts(ServiceConfig config);
    ~DemoHosts();
    DemoHosts(const DemoHosts&) = delete;
    DemoHosts& operator=(const DemoHosts&) = delete;

    void prepare();
    // False when a port cannot be bound; nothing is left listening then.
    bool start();
    void stop();

    // Moves all five ports; only while not running.
    void setBasePort(int basePort) {
        if (!m_running)
            m_config.basePort = basePort;
    }
    int port(HostKind host) const { return m_config.basePort + static_cast<int>(host); }
    std::string baseUrl(HostKind host) const;
    const ServiceConfig& config() const { return m_config; }
    const SampleContent& content() const;
    DemoStore& store();
    // The RTMP server beside the hosts, when the config asks for one and it runs; nullptr otherwise.
    const LiveServer* liveServer() const;
    int livePort() const { return m_config.livePort > 0 ? m_config.livePort : m_config.basePort + 5; }

private:
    void buildServers();
    void stopServers();
    void startLiveServer();

    ServiceConfig m_config;
    std::unique_ptr<SampleContent> m_content;
    std::unique_ptr<StopSignal> m_stop;
    std::unique_ptr<DemoStore> m_store;
    std::unique_ptr<PushHub> m_push;
    std::unique_ptr<MediaStore> m_appMedia;
    std::unique_ptr<MediaStore> m_adsMedia;
    std::unique_ptr<MediaStore> m_radioMedia;
    std::unique_ptr<RouteContext> m_context;
    std::array<std::unique_ptr<httplib::Server>, 5> m_servers;
    // The routers' handlers refer to them, so they live as long as their servers.
    std::array<std::unique_ptr<HostRouter>, 5> m_routers;
    std::array<std::thread, 5> m_threads;
    std::array<int, 5> m_listeningSockets{-1, -1, -1, -1, -1};
    std::unique_ptr<LiveServer> m_live;
    bool m_running = false;
};

} // namespace demohosts
