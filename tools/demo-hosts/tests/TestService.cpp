/*
 * Gives tests a service running in their own process, with a private data folder, shared media and
 * a random port range. The constructor prepares the hosts once and then tries ranges until they
 * start; the request helpers open a new client for each call. The destructor stops the hosts
 * before the members go, and the data folder goes last.
 */
#include "TestService.h"

#include "demohosts/PortRange.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <unistd.h>

namespace demohosts::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the real name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "demo-hosts-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

fs::path sharedMediaDir() {
    return DEMO_HOSTS_TEST_MEDIA_DIR;
}

TestService::TestService(const std::function<void(ServiceConfig&)>& adjust) {
    ServiceConfig config = defaultConfig();
    config.dataDir = m_dataDir.path();
    config.mediaDir = sharedMediaDir();
    // Runs after the folders are set, so a test can replace those as well.
    if (adjust)
        adjust(config);
    m_hosts = std::make_unique<DemoHosts>(config);
    m_hosts->prepare();
    std::mt19937 random(std::random_device{}());
    int liveRetries = 5;
    for (int attempt = 0; attempt < 50; ++attempt) {
        m_hosts->setBasePort(randomBasePortBesideDefault(random, kOwnBasePortLow, kOwnBasePortHigh));
        if (!m_hosts->start())
            continue;
        // The RTMP server's port after the five can be held too (by the near end of some connection, which
        // takes its port from the same range): another range then, a few times, as a missing nginx fails
        // every time.
        if (config.liveStreams && !m_hosts->liveServer() && liveRetries-- > 0) {
            m_hosts->stop();
            continue;
        }
        return;
    }
    throw std::runtime_error("no free port range found for the demo hosts");
}

TestService::~TestService() {
    m_hosts->stop();
}

std::unique_ptr<httplib::Client> TestService::client(HostKind host, int readTimeoutSec) const {
    auto cli = std::make_unique<httplib::Client>("127.0.0.1", port(host));
    cli->set_connection_timeout(2);
    cli->set_read_timeout(readTimeoutSec);
    cli->set_write_timeout(5);
    return cli;
}

httplib::Result TestService::postRaw(HostKind host, const std::string& path, const FormPairs& fields) const {
    return client(host)->Post(path.c_str(), encodeForm(fields), "application/x-www-form-urlencoded");
}

FormFields TestService::post(HostKind host, const std::string& path, const FormPairs& fields) const {
    const auto result = postRaw(host, path, fields);
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with an
    // empty form.
    if (!result) {
        ADD_FAILURE() << "POST " << path << " failed: " << httplib::to_string(result.error());
        return {};
    }
    EXPECT_EQ(result->status, 200) << "POST " << path;
    return decodeForm(result->body);
}

httplib::Result TestService::get(HostKind host, const std::string& pathAndQuery) const {
    return client(host)->Get(pathAndQuery.c_str());
}

} // namespace demohosts::test
