#include "demohosts/DemoHosts.h"

#include "demohosts/DemoStore.h"
#include "demohosts/HostRouter.h"
#include "demohosts/LiveServer.h"
#include "demohosts/MediaGenerator.h"
#include "demohosts/MediaStore.h"
#include "demohosts/PushHub.h"
#include "demohosts/RequestDeadlineServer.h"
#include "demohosts/RouteContext.h"
#include "demohosts/SampleContent.h"
#include "demohosts/StopSignal.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace demohosts {

namespace fs = std::filesystem;

namespace {

// Request bodies are small forms; anything larger is refused with 413 before a handler runs.
constexpr std::size_t kPayloadMaxBytes = 64 * 1024;
// A worker is held by a request being read, handled or answered, and by each event stream (at most
// PushHub::kStreamsInAll); connections waiting for a request wait without one (RequestDeadlineServer).
constexpr std::size_t kWorkersPerHost = 96;
// The library listens with a backlog of 5; a burst of clients connecting at once needs more.
constexpr int kListenBacklog = 512;
// Seconds an idle connection stays open, and a silent read or a stuck write may hold a worker; a request
// trickled in slowly is bounded as a whole by ServiceConfig::requestReadLimitMs.
constexpr int kKeepAliveSeconds = 3;
constexpr int kReadTimeoutSeconds = 5;
constexpr int kWriteTimeoutSeconds = 5;

// A declared body past the limit is refused from its headers, before the library would read (and
// wait for) the whole body only to refuse it then.
httplib::Server::HandlerResponse refuseOversizedBody(const httplib::Request& req, httplib::Response& res) {
    const std::string declared = req.get_header_value("Content-Length");
    if (declared.empty())
        return httplib::Server::HandlerResponse::Unhandled;
    char* end = nullptr;
    errno = 0;
    const unsigned long long length = std::strtoull(declared.c_str(), &end, 10);
    if (errno == 0 && end != declared.c_str() && *end == '\0' && length <= kPayloadMaxBytes)
        return httplib::Server::HandlerResponse::Unhandled;
    res.status = 413;
    res.set_header("Connection", "close");
    RequestDeadlineServer::closeAfterReply();
    res.set_content("request body too large", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace

DemoHosts::DemoHosts(ServiceConfig config) : m_config(std::move(config)) {
    if (m_config.mediaDir.empty())
        m_config.mediaDir = m_config.dataDir / "media";
    for (const std::string* name :
         {&m_config.identity.artistId, &m_config.identity.artistName, &m_config.identity.albumName})
        if (!isSafeName(*name))
            throw std::invalid_argument("identity text '" + *name + "' cannot be used in file names");
    m_content = std::make_unique<SampleContent>(makeSampleContent(m_config.identity));
    m_stop = std::make_unique<StopSignal>();
    m_push = std::make_unique<PushHub>(*m_stop);
    const MediaFolders folders = MediaFolders::under(m_config.mediaDir);
    m_appMedia = std::make_unique<MediaStore>(folders.app);
    m_adsMedia = std::make_unique<MediaStore>(folders.ads);
    m_radioMedia = std::make_unique<MediaStore>(folders.radio);
}

DemoHosts::~DemoHosts() {
    stop();
}

const SampleContent& DemoHosts::content() const {
    return *m_content;
}

DemoStore& DemoHosts::store() {
    if (!m_store)
        throw std::logic_error("DemoHosts::prepare() has not run");
    return *m_store;
}

std::string DemoHosts::baseUrl(HostKind host) const {
    return "http://127.0.0.1:" + std::to_string(port(host));
}

void DemoHosts::prepare() {
    fs::create_directories(m_config.dataDir);
    fs::create_directories(m_config.mediaDir);
    m_store = std::make_unique<DemoStore>(m_config.dataDir / "demo-hosts.sqlite");
    m_store->prepare(*m_content);
    for (const std::string& token : m_store->pushTokens())
        m_push->restore(token);

    unsigned parallel = m_config.generateParallel;
    if (parallel == 0)
        parallel = std::min(8u, std::max(2u, std::thread::hardware_concurrency()));
    MediaGenerator generator(*m_content, MediaFolders::under(m_config.mediaDir), m_config.ffmpeg);
    generator.generate(parallel, m_config.dataDir / "media-generation.log");

    m_context = std::unique_ptr<RouteContext>(new RouteContext{
        *m_content, *m_store, *m_push, *m_stop, *m_appMedia, *m_adsMedia, *m_radioMedia,
        [this](HostKind h) { return baseUrl(h); }, m_config.streamServer, m_config.infoPicture});
}

void DemoHosts::buildServers() {
    for (HostKind host : kAllHosts) {
        auto server = std::make_unique<RequestDeadlineServer>(
            std::chrono::milliseconds(m_config.requestReadLimitMs), kWorkersPerHost);
        server->set_payload_max_length(kPayloadMaxBytes);
        // Address reuse only: the library's default also sets SO_REUSEPORT, which would let a second
        // instance bind the same ports and share the traffic instead of failing.
        // The listening socket is kept so that start() can raise its backlog.
        int* listening = &m_listeningSockets[static_cast<std::size_t>(host)];
        *listening = -1;
        server->set_socket_options([listening](int sock) {
            const int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            // Without it a reply on a kept-alive connection waits for the client's delayed ACK (40 ms).
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            *listening = sock;
        });
        server->set_tcp_nodelay(true);
        server->set_keep_alive_timeout(kKeepAliveSeconds);
        server->set_read_timeout(kReadTimeoutSeconds);
        server->set_write_timeout(kWriteTimeoutSeconds);
        server->set_pre_routing_handler(refuseOversizedBody);
        auto routerOwner = std::make_unique<HostRouter>(*server, host, m_config.faults, *m_stop);
        HostRouter& router = *routerOwner;
        switch (host) {
        case HostKind::AppServices:
            installAppServicesRoutes(router, *m_context);
            break;
        case HostKind::Company:
            installCompanyRoutes(router, *m_context);
            break;
        case HostKind::Network:
            installNetworkRoutes(router, *m_context);
            break;
        case HostKind::Ads:
            installAdsRoutes(router, *m_context);
            break;
        case HostKind::Radio:
            installRadioRoutes(router, *m_context);
            break;
        }
        m_servers[static_cast<std::size_t>(host)] = std::move(server);
        m_routers[static_cast<std::size_t>(host)] = std::move(routerOwner);
    }
}

bool DemoHosts::start() {
    if (!m_context)
        throw std::logic_error("DemoHosts::prepare() has not run");
    if (m_running)
        return true;
    // A client that goes away mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    startLiveServer();
    buildServers();
    m_stop->reset();
    bool allBound = true;
    std::array<bool, 5> bound{};
    for (HostKind host : kAllHosts) {
        const auto i = static_cast<std::size_t>(host);
        bound[i] = m_servers[i]->bind_to_port("127.0.0.1", port(host));
        if (!bound[i]) {
            allBound = false;
            break;
        }
        // Listening again on a listening socket only changes its backlog.
        if (m_listeningSockets[i] >= 0)
            ::listen(m_listeningSockets[i], kListenBacklog);
    }
    // Serve on every bound socket; after a failed bind this is only so that stop() closes them.
    for (std::size_t i = 0; i < m_servers.size(); ++i) {
        httplib::Server* server = m_servers[i].get();
        if (bound[i])
            m_threads[i] = std::thread([server] { server->listen_after_bind(); });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (std::size_t i = 0; i < m_servers.size(); ++i) {
        if (!m_threads[i].joinable())
            continue;
        while (!m_servers[i]->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_running = true;
    if (!allBound) {
        stopServers();
        return false;
    }
    return true;
}

void DemoHosts::stopServers() {
    m_stop->stop();
    m_push->wakeAll();
    for (auto& server : m_servers)
        if (server)
            server->stop();
    for (auto& thread : m_threads)
        if (thread.joinable())
            thread.join();
    for (auto& server : m_servers)
        server.reset();
    for (auto& router : m_routers)
        router.reset();
    m_running = false;
}

void DemoHosts::stop() {
    if (m_running)
        stopServers();
    if (m_live)
        m_live->stop();
}

const LiveServer* DemoHosts::liveServer() const {
    return m_live && m_live->isRunning() ? m_live.get() : nullptr;
}

void DemoHosts::startLiveServer() {
    m_context->streamServer = m_config.streamServer.empty() ? "127.0.0.1/live" : m_config.streamServer;
    if (!m_config.liveStreams)
        return;
    LiveServer::Settings settings;
    settings.folder = m_config.dataDir / "live";
    settings.port = livePort();
    if (!m_config.ffmpeg.empty())
        settings.ffmpeg = m_config.ffmpeg;
    // The names the two players ask for: the channel, "QOR" + artist name, and each scheduled stream,
    // "QOR" + stream name + artist id.
    settings.streamNames.push_back("QOR" + m_config.identity.artistName);
    for (const SampleStream& stream : m_content->streams)
        settings.streamNames.push_back("QOR" + stream.name + m_config.identity.artistId);
    m_live = std::make_unique<LiveServer>(settings);
    if (!m_live->start()) {
        std::fprintf(stderr, "demo-hosts: no live streams: %s\n", m_live->error().c_str());
        return;
    }
    if (m_config.streamServer.empty())
        m_context->streamServer = m_live->server();
}

} // namespace demohosts
