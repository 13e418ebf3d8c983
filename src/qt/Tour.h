#pragma once

#include "qt/AutomationDriver.h"

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace qtplatform {

// Walks the typical road of a run and saves one PNG of the window per screen, named by step. The road is a
// table: a step whose control does not exist (yet) is skipped with a log line, and every wait is bounded, so
// the tour always ends.
class Tour {
public:
    enum class Action {
        WaitShown, // until `path` exists and is shown
        WaitLabel, // until the clip at `path` shows the frame label `value`
        Press,     // tap `path`
        Type,      // type `value` into the input at `path`
        Key,       // the character code `value`
        Goto,      // move the clip at `path` to frame label or number `value` and stop (leaves a section)
        Pause,     // let `value` milliseconds pass; a named pause after a skipped step takes no picture
        Drag,      // draw a finger across `path` by `value` = "DX,DY,MS" design units and milliseconds
    };
    struct Step {
        std::string name; // the screenshot's name; empty for a step that takes none
        Action action;
        std::string path;
        std::string value;
    };

    static constexpr int kWaitMs = 10000;
    static constexpr int kFindMs = 3000;
    static constexpr int kSettleMs = 1200;
    static constexpr int kPollMs = 50;

    Tour(AutomationDriver& driver, stage::Stage& stage, platform::DebugLog& log, std::string folder,
         std::vector<Step> steps = road());

    // Starts the walk; onDone runs once when the last step is done.
    void start(std::function<void()> onDone);

    // The road of a run against the demo hosts.
    static std::vector<Step> road();
    // The screenshots written so far.
    const std::vector<std::string>& written() const { return m_written; }

private:
    void next();
    void poll();
    void finishStep(bool done, const std::string& why);
    void advance();
    void shoot();
    bool conditionMet(const Step& step) const;
    void note(const std::string& line);

    AutomationDriver& m_driver;
    stage::Stage& m_stage;
    platform::DebugLog& m_log;
    std::string m_folder;
    std::vector<Step> m_steps;
    std::size_t m_index = 0;
    bool m_lastSkipped = false;
    int m_waitedMs = 0;
    QTimer m_timer;
    std::function<void()> m_onDone;
    std::vector<std::string> m_written;
};

} // namespace qtplatform
