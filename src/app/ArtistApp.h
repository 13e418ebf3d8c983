#pragma once

#include "app/BuildSettings.h"
#include "net/HostBaseUrls.h"
#include "platform/Platform.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/LayoutLibrary.h"
#include "platform/stage/Stage.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

// The shipped layouts, with the build settings filled in; each clip's is parsed when first looked up.
stage::LayoutLibrary builtInLayouts();

// Every clip class of the artist app.
void registerArtistAppClips(stage::ClipRegistry& registry);

// The artist app assembled on a platform: its layouts, its clips, the stage and the services the clips find
// through it. The real app and whole-app tests build it the same way.
class ArtistApp {
public:
    // The layouts are the shipped ones unless a caller (a test) gives others.
    ArtistApp(platform::Platform& platform, net::HostBaseUrls hosts, stage::StageOptions options = {},
              stage::LayoutLibrary layouts = builtInLayouts());
    ~ArtistApp();

    stage::Stage& stage() { return *m_stage; }
    const stage::LayoutLibrary& layouts() const { return m_layouts; }
    // What is wrong with the layouts or with their contract with the clip classes; empty when nothing is.
    std::vector<std::string> layoutProblems() const;
    // The same for what the outermost clip can show from its first frame (checked once).
    const std::vector<std::string>& firstScreenLayoutProblems();
    // Shows the outermost clip; returns false, and shows nothing, when a layout the first screen uses has a
    // problem (each is written to the debug log) or the outermost clip cannot be built.
    bool launch();
    // Checks every other layout, once: after the first frame, or sooner when a clip beyond the first screen
    // is about to be made. Until it has passed, no such clip is made; problems are logged and handed to the
    // callback of setOnLayoutProblems.
    const std::vector<std::string>& checkRemainingLayouts();
    void setOnLayoutProblems(std::function<void(const std::vector<std::string>&)> onProblems) {
        m_onLayoutProblems = std::move(onProblems);
    }

private:
    platform::Platform& m_platform;
    stage::LayoutLibrary m_layouts;
    stage::ClipRegistry m_registry;
    std::unique_ptr<stage::Stage> m_stage;
    std::optional<std::set<std::string>> m_firstScreenClasses;
    std::vector<std::string> m_firstScreenProblems;
    std::optional<std::vector<std::string>> m_remainingProblems;
    std::function<void(const std::vector<std::string>&)> m_onLayoutProblems;
};

} // namespace app
