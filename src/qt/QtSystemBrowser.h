#pragma once

#include "platform/DebugLog.h"
#include "platform/SystemBrowser.h"

#include <string>
#include <vector>

namespace qtplatform {

// Opens pages in the system browser through QDesktopServices. Only http and https pages are handed on: the
// addresses come from host replies, and another scheme could start any program of the desktop. While
// recording (automation, the tour) pages are only recorded, never opened.
class QtSystemBrowser : public platform::SystemBrowser {
public:
    QtSystemBrowser(bool recordOnly, platform::DebugLog& log) : m_recordOnly(recordOnly), m_log(log) {}

    void open(const std::string& url, bool newWindow) override;

    const std::vector<std::string>& opened() const { return m_opened; }

private:
    bool m_recordOnly;
    platform::DebugLog& m_log;
    std::vector<std::string> m_opened;
};

} // namespace qtplatform
