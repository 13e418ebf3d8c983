#pragma once

#include "demohosts/DemoHosts.h"
#include "demohosts/FormCodec.h"

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace demohosts::test {

// A private temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Media made once per build folder and shared by every test; each test has its own database.
std::filesystem::path sharedMediaDir();

// The service in-process on a random free port range in 20000-32000, with a fresh database.
class TestService {
public:
    explicit TestService(const std::function<void(ServiceConfig&)>& adjust = {});
    ~TestService();

    DemoHosts& hosts() { return *m_hosts; }
    int port(HostKind host) const { return m_hosts->port(host); }
    std::unique_ptr<httplib::Client> client(HostKind host, int readTimeoutSec = 10) const;

    // POSTs a form and returns the raw reply (nullptr result on a transport failure).
    httplib::Result postRaw(HostKind host, const std::string& path, const FormPairs& fields) const;
    // POSTs a form and decodes the reply; fails the test on a transport failure or a non-200 status.
    FormFields post(HostKind host, const std::string& path, const FormPairs& fields) const;
    httplib::Result get(HostKind host, const std::string& pathAndQuery) const;

private:
    TempDir m_dataDir;
    std::unique_ptr<DemoHosts> m_hosts;
};

} // namespace demohosts::test
