#pragma once

#include "demohosts/FormCodec.h"

#include <string>
#include <vector>

namespace demohosts {

// A form-encoded reply whose first pair is the endpoint's status key. The fault mode needs to
// know which key that is to take it out ("no-status").
class FormReply {
public:
    FormReply() = default;
    static FormReply withStatus(std::string key, std::string value) {
        FormReply reply;
        reply.m_statusKey = key;
        reply.m_pairs.emplace_back(std::move(key), std::move(value));
        return reply;
    }
    // A reply that carries no status key at all (an unknown request).
    static FormReply withoutStatus(std::string key, std::string value) {
        FormReply reply;
        reply.m_pairs.emplace_back(std::move(key), std::move(value));
        return reply;
    }

    // A second status key that the fault mode takes out too (endpoints read by two screens).
    FormReply& addStatus(std::string key, std::string value) {
        m_extraStatusKeys.push_back(key);
        return add(std::move(key), std::move(value));
    }

    FormReply& add(std::string key, std::string value) {
        m_pairs.emplace_back(std::move(key), std::move(value));
        return *this;
    }

    const std::string& statusKey() const { return m_statusKey; }
    const FormPairs& pairs() const { return m_pairs; }
    std::string body() const { return encodeForm(m_pairs); }
    std::string bodyWithoutStatus() const {
        FormPairs rest;
        for (const auto& pair : m_pairs)
            if (!isStatusKey(pair.first))
                rest.push_back(pair);
        return encodeForm(rest);
    }

    bool isStatusKey(const std::string& key) const {
        if (!m_statusKey.empty() && key == m_statusKey)
            return true;
        for (const auto& extra : m_extraStatusKeys)
            if (key == extra)
                return true;
        return false;
    }

private:
    std::string m_statusKey;
    std::vector<std::string> m_extraStatusKeys;
    FormPairs m_pairs;
};

} // namespace demohosts
