#pragma once

#include "platform/MediaControls.h"

#include <cstdint>
#include <vector>

namespace fake {

// The desktop's media controls as a test sees them: every state published (each one a change the desktop
// would hear of), every Seeked, and the commands the desktop would send, for the test to send them.
class RecordingMediaControls : public platform::MediaControls {
public:
    void setCommands(platform::MediaCommands commands) override { m_commands = std::move(commands); }
    void publish(const platform::MediaState& state) override { m_published.push_back(state); }
    void seeked(std::int64_t positionUs) override { m_seeks.push_back(positionUs); }

    const platform::MediaCommands& desktop() const { return m_commands; }
    const std::vector<platform::MediaState>& published() const { return m_published; }
    // The state the desktop shows now.
    platform::MediaState shown() const {
        return m_published.empty() ? platform::MediaState{} : m_published.back();
    }
    const std::vector<std::int64_t>& seeks() const { return m_seeks; }

private:
    platform::MediaCommands m_commands;
    std::vector<platform::MediaState> m_published;
    std::vector<std::int64_t> m_seeks;
};

} // namespace fake
