#pragma once

#include "demohosts/FaultPlan.h"
#include "demohosts/FormCodec.h"
#include "demohosts/FormReply.h"
#include "demohosts/HostKind.h"
#include "demohosts/StopSignal.h"

#include <httplib.h>

#include <functional>
#include <map>
#include <string>

namespace demohosts {

class MediaStore;

// Registers one host's endpoints on its server and puts the fault mode in front of each of them.
class HostRouter {
public:
    using FormHandler = std::function<FormReply(const FormFields&)>;
    using RawHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HostRouter(httplib::Server& server, HostKind host, const FaultPlan& faults, const StopSignal& stop);

    HostKind host() const { return m_host; }

    // A form POST whose role field names the operation; a request without the field, or with
    // another value, is answered "error=unknown_request" and no status key.
    void form(const std::string& path, const std::string& roleField,
              std::map<std::string, FormHandler> operations);
    // A form POST without a role field: the handler checks the request itself.
    void form(const std::string& path, FormHandler handler);
    void get(const std::string& path, RawHandler handler);
    void post(const std::string& path, RawHandler handler);
    // Every other GET is a file of the host's media folder.
    void media(const MediaStore& store);

    static FormReply unknownRequest() { return FormReply::withoutStatus("error", "unknown_request"); }
    static void sendForm(httplib::Response& res, const FormReply& reply);
    static void sendHtml(httplib::Response& res, const std::string& title, const std::string& bodyHtml);

private:
    void run(const httplib::Request& req, httplib::Response& res, const RawHandler& handler);
    void runForm(const httplib::Request& req, httplib::Response& res,
                 const std::function<FormReply()>& produce);
    // Applies the faults that come before the reply; false when no reply is to be produced.
    bool faultsBefore(const std::vector<Fault>& faults, const httplib::Request& req, httplib::Response& res);

    httplib::Server& m_server;
    HostKind m_host;
    const FaultPlan& m_faults;
    const StopSignal& m_stop;
};

} // namespace demohosts
