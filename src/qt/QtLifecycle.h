#pragma once

#include "platform/AppLifecycle.h"

namespace qtplatform {

// Ends the event loop once the current event is done; the process then exits with status 0.
class QtLifecycle : public platform::AppLifecycle {
public:
    void quit() override;
    bool quitRequested() const { return m_quitRequested; }

private:
    bool m_quitRequested = false;
};

} // namespace qtplatform
