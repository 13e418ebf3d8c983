#pragma once

#include "platform/AnalyticsTracker.h"
#include "platform/HttpClient.h"

#include <string>
#include <vector>

namespace qtplatform {

// Page views as form POSTs to the build's collector: `tid` (the property id), `cid` (a random id of this
// installation, kept in the data folder) and `dp` (the page name). With no collector configured nothing is
// sent. Every page view taken after start() is recorded for automation, sent or not.
class QtAnalyticsTracker : public platform::AnalyticsTracker {
public:
    static constexpr const char* kClientIdFileName = "analytics-client-id";

    QtAnalyticsTracker(platform::HttpClient& http, std::string collectorUrl, std::string dataDir);

    void start(const std::string& propertyId) override;
    void trackPageView(const std::string& pageName) override;

    const std::vector<std::string>& pageViews() const { return m_pageViews; }
    // The installation's id, made and kept on first use.
    const std::string& clientId();

private:
    platform::HttpClient& m_http;
    std::string m_collectorUrl;
    std::string m_dataDir;
    std::string m_propertyId;
    std::string m_clientId;
    std::vector<std::string> m_pageViews;
};

} // namespace qtplatform
