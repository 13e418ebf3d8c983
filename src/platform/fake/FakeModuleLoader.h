#pragma once

#include "platform/DebugLog.h"
#include "platform/ModuleLoader.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fake {

// A simulated module folder: the test installs module bodies built into the test under their addresses,
// and broken modules that fail to load. As the real loader does, it builds a module's body on its first
// load only, hands out that same body afterwards, and logs every address it cannot serve.
class FakeModuleLoader : public platform::ModuleLoader {
public:
    using BodyMaker = std::function<std::shared_ptr<const stage::AppBody>()>;

    explicit FakeModuleLoader(platform::DebugLog& log) : m_log(log) {}

    std::shared_ptr<const stage::AppBody> load(const std::string& address) override;

    // Test controls.
    void install(const std::string& address, BodyMaker makeBody);
    // A module that is installed and cannot be loaded, for the reason given (a library that is not an app
    // module, a damaged file).
    void installBroken(const std::string& address, const std::string& why);
    // Every address load() was asked for, in order.
    const std::vector<std::string>& requested() const { return m_requested; }
    // How many times a module's body was built: once per run at most.
    int timesBuilt(const std::string& address) const;

private:
    struct Module {
        BodyMaker makeBody;
        std::string brokenBecause;
        std::shared_ptr<const stage::AppBody> body;
        int built = 0;
    };

    platform::DebugLog& m_log;
    std::map<std::string, Module> m_modules;
    std::vector<std::string> m_requested;
};

} // namespace fake
