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

    Host host() const { return m_host; }
    const std::string& path() const { return m_path; }
    const FormFields& fields() const { return m_fields; }
    std::string body() const { return encodeForm(m_fields); }

private:
    Host m_host;
    std::string m_path;
    FormFields m_fields;
};

} // namespace net
