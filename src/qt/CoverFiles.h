#pragma once

#include "platform/DebugLog.h"
#include "platform/HttpClient.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace qtplatform {

// Local copies of the covers the screens show, for the desktop's media widgets, which read a cover only from
// a file: fetched once per address over the app's client, checked to be a picture, kept as PNG in the cache
// folder under a hash of the address.
class CoverFiles {
public:
    CoverFiles(platform::HttpClient& http, platform::DebugLog& log, QString folder)
        : m_http(http), m_log(log), m_folder(std::move(folder)) {}
    ~CoverFiles();

    // The file:// address of the copy of `url` when there is one; otherwise empty, and the copy is fetched
    // (once) and onReady runs when it exists. A file:// url is its own copy.
    QString localUrlFor(const std::string& url, std::function<void()> onReady);

private:
    void fetched(const std::string& url, const std::string& body);
    QString pathFor(const std::string& url) const;

    platform::HttpClient& m_http;
    platform::DebugLog& m_log;
    QString m_folder;
    std::map<std::string, QString> m_copies;
    std::set<std::string> m_fetching;
    std::function<void()> m_onReady;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qtplatform
