#pragma once

#include <string>

namespace platform {

// Page-view analytics.
//
// Contract: start() may be called more than once; later calls with the same property id change nothing.
// trackPageView() before start() is dropped. Hits are sent in the background and their fate is not observed.
class AnalyticsTracker {
public:
    virtual ~AnalyticsTracker() = default;
    virtual void start(const std::string& propertyId) = 0;
    virtual void trackPageView(const std::string& pageName) = 0;
};

} // namespace platform
