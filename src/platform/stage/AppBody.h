#pragma once

#include "platform/stage/ClipRegistry.h"
#include "platform/stage/LayoutLibrary.h"

#include <functional>
#include <memory>
#include <string>

namespace stage {

class Clip;

// One app body: the layouts, clip classes and root class of an app, and the services it gives its own clips.
// The artist app is the stage's first body; a module (the album app) brings another, mounted on the running
// stage inside a clip of the first (Clip::mount).
//
// Contract:
// - Class names are looked up in the body a clip belongs to: a clip placed by a body's layout is made from
//   that body's classes and layouts only, so two bodies may use one class name for different clips.
// - A clip of a body finds services (Clip::provided) in itself and its ancestors up to the body's root, then
//   in the services the body set up for that mount, then on the stage: never in the clips of another body
//   that hold it.
// - setUpServices runs once per mount, on the new root before its first frame, so values such as the body's
//   identity::SharedValues start empty at every mount and live as long as that root.
// - A body is immutable once mounted. The stage keeps every body it mounted until the stage itself goes, and
//   the code behind it (a module's library) is never unloaded while the stage lives.
class AppBody {
public:
    using ServiceSetUp = std::function<void(Clip& root)>;

    AppBody(std::string name, LayoutLibrary layouts, ClipRegistry clips, std::string rootClass,
            ServiceSetUp setUpServices = {});

    // For the debug log: "artist app", "album app".
    const std::string& name() const { return m_name; }
    const LayoutLibrary& layouts() const { return m_layouts; }
    const ClipRegistry& clips() const { return m_clips; }
    const std::string& rootClass() const { return m_rootClass; }
    void setUpServices(Clip& root) const;

private:
    std::string m_name;
    LayoutLibrary m_layouts;
    ClipRegistry m_clips;
    std::string m_rootClass;
    ServiceSetUp m_setUpServices;
};

} // namespace stage
