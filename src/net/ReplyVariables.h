#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// A reply body read as form-encoded name=value pairs. A key the body lacks reads as the empty text.
//
// "+" in a reply stands for a space, as in every form-encoded body; a host that means a plus sends "%2B".
class ReplyVariables {
public:
    ReplyVariables() = default;

    // Nothing when the body is not a form list at all (no "=" anywhere): such a body is no reply. Surrounding
    // white space (a host's trailing line break) is ignored; when a key comes twice, the last one counts.
    static std::optional<ReplyVariables> decode(std::string_view body);

    const std::string& get(std::string_view key) const;
    bool has(std::string_view key) const { return m_values.find(key) != m_values.end(); }
    // Whether the key holds exactly this value: the status check of every reply handler.
    bool is(std::string_view key, std::string_view value) const { return get(key) == value; }
    std::size_t size() const { return m_values.size(); }

    void set(std::string key, std::string value) { m_values[std::move(key)] = std::move(value); }

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace net
