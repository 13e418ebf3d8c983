/*
 * Binds endpoint paths to handlers on one httplib server and wraps each handler in the fault
 * checks. A request first has its faults looked up by host and path; delays, drops and injected
 * 500s act before the handler, while malformed and no-status faults only change what it answered.
 * Form endpoints go through runForm, which needs the reply as pairs so that it can leave the
 * status out; raw and media endpoints go through run. The registered lambdas keep a pointer to the
 * router, so it has to outlive the server's request handling.
 */
#include "demohosts/HostRouter.h"

#include "demohosts/DemoStore.h"
#include "demohosts/MediaStore.h"
#include "demohosts/TextField.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace demohosts {

namespace {

// Holds no "=", so it cannot pass for a list of name=value pairs.
constexpr const char* kMalformedBody = "this reply is not a form list";

// Returns the port in host byte order, or -1 for other address families, so a Unix socket cannot
// match a request's real ports.
int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The fault "drop": finds the connection of this request among the process's sockets by its two
// ports and shuts it down, so the client sees the connection close without any reply. The library
// gives handlers no socket of their own; what it writes afterwards goes nowhere.
void dropConnection(const httplib::Request& req) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor that this directory scan
        // itself has open.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
            continue;
        struct stat info {};
        if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // Listening sockets have no peer, so getpeername fails on them and they are passed over.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // The local port alone is shared by all of this host's connections; the client's port
        // tells them apart.
        if (portOf(local) == req.local_port && portOf(peer) == req.remote_port) {
            // Shutting down ends the traffic but leaves the descriptor open. Closing it here would
            // free its number for reuse while the library still holds it.
            shutdown(static_cast<int>(fd), SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}

// Route patterns are regular expressions; endpoint paths are matched literally.
std::string literalPattern(const std::string& path) {
    // "/a.php" becomes "/a\.php"; unescaped, the dot would match any character and "/aXphp" would
    // reach the same handler.
    std::string out;
    for (char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool hasKind(const std::vector<Fault>& faults, FaultKind kind) {
    return std::any_of(faults.begin(), faults.end(), [kind](const Fault& f) { return f.kind == kind; });
}

} // namespace

HostRouter::HostRouter(httplib::Server& server, HostKind host, const FaultPlan& faults,
                       const StopSignal& stop)
    : m_server(server), m_host(host), m_faults(faults), m_stop(stop) {}

void HostRouter::form(const std::string& path, const std::string& roleField,
                      std::map<std::string, FormHandler> operations) {
    // The operations map is moved into the lambda and lives as long as the route, since this call
    // returns long before the first request arrives.
    m_server.Post(literalPattern(path), [this, roleField, ops = std::move(operations)](
                                            const httplib::Request& req, httplib::Response& res) {
        runForm(req, res, [&]() {
            // Decoding happens inside the callback, so a request that is dropped, given a 500 or
            // stopped during a delay is never parsed and no operation runs for it.
            const FormFields fields = validFields(decodeForm(req.body));
            const auto role = fields.find(roleField);
            if (role == fields.end())
                return unknownRequest();
            // Role values are compared exactly, letter case included. A missing role and an
            // unknown one get the same reply.
            const auto op = ops.find(role->second);
            if (op == ops.end())
                return unknownRequest();
            return op->second(fields);
        });
    });
}

void HostRouter::form(const std::string& path, FormHandler handler) {
    m_server.Post(literalPattern(path),
                  [this, h = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
                      runForm(req, res, [&]() { return h(validFields(decodeForm(req.body))); });
                  });
}

void HostRouter::get(const std::string& path, RawHandler handler) {
    m_server.Get(literalPattern(path),
                 [this, h = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
                     run(req, res, h);
                 });
}

void HostRouter::post(const std::string& path, RawHandler handler) {
    m_server.Post(literalPattern(path),
                  [this, h = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
                      run(req, res, h);
                  });
}

void HostRouter::media(const MediaStore& store) {
    // The pattern matches any path and httplib tries routes in the order they were registered, so
    // this has to come after the host's other GET routes or it would hide them. The store is held
    // by reference and must outlive the server.
    m_server.Get(".*", [this, &store](const httplib::Request& req, httplib::Response& res) {
        run(req, res, [&store](const httplib::Request& r, httplib::Response& out) {
            const auto file = store.resolve(r.path);
            std::optional<std::string> data;
            if (file)
                data = MediaStore::readFile(*file);
            // A path that does not resolve and a file that cannot be read both end here, as the
            // same 404.
            if (!data) {
                out.status = 404;
                out.set_content("not found", "text/plain");
                return;
            }
            // The type is worked out from the path and up to eight leading bytes, and has to be
            // ready before the next line moves the data away.
            const std::string type = MediaStore::contentType(*file, std::string_view(*data).substr(0, 8));
            out.set_content(std::move(*data), type);
        });
    });
}

void HostRouter::sendForm(httplib::Response& res, const FormReply& reply) {
    res.set_content(reply.body(), "text/plain; charset=utf-8");
}

void HostRouter::sendHtml(httplib::Response& res, const std::string& title, const std::string& bodyHtml) {
    // The member pages open inside the app: they wear its colours and type, sized for a phone screen.
    static const std::string kStyle =
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<style>"
        "html,body{margin:0;background:#15151c;color:#f2f2f2;font-family:'DejaVu Sans',sans-serif;"
        "font-size:16px;line-height:1.5}"
        "header{background:#1f4e8c;padding:28px 20px 22px;text-align:center}"
        "h1{margin:0;font-size:24px;color:#fff}"
        "main{margin:20px;padding:18px 20px;background:#24242e;border-radius:12px}"
        "b{color:#ffd27a}a{color:#9cc8ff}p{margin:0 0 12px}"
        "</style>";
    // Only the title is escaped here. bodyHtml goes in as it stands, so callers escape the values
    // they place in it.
    res.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">" + kStyle + "<title>" +
                        DemoStore::htmlEscape(title) + "</title></head>\n<body>\n<header><h1>" +
                        DemoStore::htmlEscape(title) + "</h1></header>\n<main>" + bodyHtml +
                        "</main>\n</body></html>\n",
                    "text/html; charset=utf-8");
}

// The order decides what happens when several faults match: delays first, then drop, then the 500.
// A delay of 200 ms with a drop waits 200 ms and then cuts the connection.
bool HostRouter::faultsBefore(const std::vector<Fault>& faults, const httplib::Request& req,
                              httplib::Response& res) {
    for (const Fault& f : faults) {
        // Several delays add up, one sleep after the other. A false from sleepFor ends the request
        // with 503 instead of going on to the handler.
        if (f.kind == FaultKind::Delay && !m_stop.sleepFor(f.delayMs)) {
            res.status = 503;
            return false;
        }
    }
    if (hasKind(faults, FaultKind::Drop)) {
        dropConnection(req);
        res.status = 500;
        // The status and header only complete the response object for the library; the socket has
        // already been shut down.
        res.set_header("Connection", "close");
        return false;
    }
    if (hasKind(faults, FaultKind::Http500)) {
        res.status = 500;
        res.set_content("internal server error (injected fault)", "text/plain");
        return false;
    }
    return true;
}

// A no-status fault has no effect on this path, since a raw response has no known status key to
// remove.
void HostRouter::run(const httplib::Request& req, httplib::Response& res, const RawHandler& handler) {
    const auto faults = m_faults.match(m_host, req.path);
    if (!faultsBefore(faults, req, res))
        return;
    handler(req, res);
    // The handler has already run, so whatever it changed stays changed, and a status it set is
    // kept; only the body and content type are replaced.
    if (hasKind(faults, FaultKind::Malformed))
        res.set_content(kMalformedBody, "text/plain");
}

void HostRouter::runForm(const httplib::Request& req, httplib::Response& res,
                         const std::function<FormReply()>& produce) {
    const auto faults = m_faults.match(m_host, req.path);
    if (!faultsBefore(faults, req, res))
        return;
    // The reply is produced even when it will be spoiled, so the client sees a bad answer to an
    // operation that did take place. Malformed wins over no-status when both match. A reply built
    // without a status key goes out unchanged under no-status.
    const FormReply reply = produce();
    if (hasKind(faults, FaultKind::Malformed))
        res.set_content(kMalformedBody, "text/plain");
    else if (hasKind(faults, FaultKind::NoStatus))
        res.set_content(reply.bodyWithoutStatus(), "text/plain; charset=utf-8");
    else
        sendForm(res, reply);
}

} // namespace demohosts
