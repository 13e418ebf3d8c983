/*
 * Stands in for the network in tests: send() stores a request and its handler under a new id and
 * returns without answering. A later respond or fail call builds the result and passes it to
 * finish(), which runs the handler. An answered request leaves the two pending maps but stays in
 * the list of sent ones until that is cleared. Bodies of posted requests are decoded on the way
 * in, so a test can check single fields.
 */
#include "platform/fake/FakeHttp.h"

#include <cctype>

namespace fake {
namespace {

// Gives 0 to 15 for a hex digit in either case ('F' gives 5 + 10 = 15) and -1 for anything else,
// which is how decodeComponent() recognises a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

std::string decodeComponent(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, a plus sign, and the skip below keeps it from being
            // read again as a space. A broken or cut-off escape such as "%4" is copied as it
            // stands.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> decodeForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    // A trailing '&' puts start at body.size(), where substr still works and gives an empty pair
    // that is skipped.
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        std::string_view pair =
            body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            // Splitting comes before decoding, so an encoded '&' or '=' stays inside its value.
            // Only the first '=' splits: "a=b=c" gives a the value "b=c". A repeated name keeps
            // its last value.
            fields[decodeComponent(pair.substr(0, eq))] =
                eq == std::string_view::npos ? std::string() : decodeComponent(pair.substr(eq + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return fields;
}

} // namespace

std::string SentRequest::path() const {
    size_t scheme = url.find("://");
    size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) {
        return "/";
    }
    size_t query = url.find('?', start);
    return url.substr(start, query == std::string::npos ? std::string::npos : query - start);
}

std::string SentRequest::field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

void FakeHttp::send(const platform::HttpRequest& request,
                    std::function<void(const platform::HttpResult&)> onDone) {
    SentRequest sent;
    sent.id = m_nextId++;
    sent.method = request.method;
    sent.url = request.url;
    sent.body = request.body;
    sent.contentType = request.contentType;
    sent.kind = request.kind;
    if (request.method == platform::HttpRequest::Method::Post) {
        sent.fields = decodeForm(request.body);
    }
    m_sent.push_back(sent);
    m_pending[sent.id] = sent;
    m_waiting[sent.id] = std::move(onDone);
}

std::vector<SentRequest> FakeHttp::pending() const {
    std::vector<SentRequest> out;
    for (const auto& entry : m_pending) {
        out.push_back(entry.second);
    }
    return out;
}

std::optional<SentRequest> FakeHttp::pendingFor(std::string_view path) const {
    // Ids grow with each send and the map is ordered by id, so the first match is the oldest.
    for (const auto& entry : m_pending) {
        if (entry.second.path() == path) {
            return entry.second;
        }
    }
    return std::nullopt;
}

std::vector<SentRequest> FakeHttp::sentTo(std::string_view path) const {
    std::vector<SentRequest> out;
    for (const auto& request : m_sent) {
        if (request.path() == path) {
            out.push_back(request);
        }
    }
    return out;
}

bool FakeHttp::finish(std::uint64_t id, const platform::HttpResult& result) {
    auto it = m_waiting.find(id);
    if (it == m_waiting.end()) {
        return false;
    }
    // The handler is moved out and both entries are erased before it runs, so it can send new
    // requests and no longer sees this one as pending. A second answer to the same id returns
    // false.
    auto onDone = std::move(it->second);
    m_waiting.erase(it);
    m_pending.erase(id);
    onDone(result);
    return true;
}

bool FakeHttp::respond(std::uint64_t id, const std::string& body, int status) {
    platform::HttpResult result;
    const auto request = m_pending.find(id);
    // A body of exactly the limit still passes; a longer one reaches the handler as an error
    // without the body.
    if (request != m_pending.end() && body.size() > platform::replyLimitOf(request->second.kind)) {
        result.error = "sent a reply over its limit of " +
                       std::to_string(platform::replyLimitOf(request->second.kind)) + " bytes";
        return finish(id, result);
    }
    result.status = status;
    // Any status outside 200 to 299 is an error but keeps its body: 404 gives "HTTP 404" along
    // with what was sent.
    result.ok = status >= 200 && status < 300;
    result.body = body;
    if (!result.ok) {
        result.error = "HTTP " + std::to_string(status);
    }
    return finish(id, result);
}

bool FakeHttp::respondTo(std::string_view path, const std::string& body, int status) {
    auto request = pendingFor(path);
    return request && respond(request->id, body, status);
}

bool FakeHttp::fail(std::uint64_t id, const std::string& error) {
    platform::HttpResult result;
    result.error = error;
    return finish(id, result);
}

bool FakeHttp::failTo(std::string_view path, const std::string& error) {
    auto request = pendingFor(path);
    return request && fail(request->id, error);
}

} // namespace fake
