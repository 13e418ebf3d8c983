#pragma once

#include "net/FormEncoding.h"
#include "net/HostBaseUrls.h"

#include <string>

namespace net {

// One operation on one endpoint: a form-encoded POST of named text fields, one of which (the role field)
// names the operation. The order of fields carries no meaning to the hosts.
class ServiceRequest {
public:
    ServiceRequest(Host host, std::string path) : m_host(host), m_path(std::move(path)) {}

    ServiceRequest& field(std::string name, std::string value) {
        m_fields.emplace_back(std::move(name), std::move(value));
        return *this;
    }

    // The request only reads (a feed, a list, a profile): sending it twice changes nothing on the hosts, so
    // a screen still waiting for it may have it sent again once the hosts are back. Never for a post that
    // changes something (a comment, a like, a report, a login, a sign-up).
    ServiceRequest& mayRepeat() {
        m_mayRepeat = true;
        return *this;
    }

    Host host() const { return m_host; }
    bool mayBeRepeated() const { return m_mayRepeat; }
    const std::string& path() const { return m_path; }
    const FormFields& fields() const { return m_fields; }
    std::string body() const { return encodeForm(m_fields); }

private:
    Host m_host;
    std::string m_path;
    FormFields m_fields;
    bool m_mayRepeat = false;
};

} // namespace net
