#pragma once

#include <string>

namespace platform {

// Opens pages outside the app. Whether the page loads is not observed.
class SystemBrowser {
public:
    virtual ~SystemBrowser() = default;
    virtual void open(const std::string& url, bool newWindow) = 0;
};

} // namespace platform
