/*
 * Assembles an app body from layout text, a clip registry and a setup callback. The callback
 * provides the shared values to the root clip, which looks them up on frame 1, writes one and
 * shows the value it reads back.
 */
#include "TestModule.h"

#include "identity/SharedValues.h"
#include "platform/stage/Clip.h"

namespace {

// The module's root: it copies a value into its body's shared values and shows what it reads back.
class TestModuleRoot : public stage::Clip {
public:
    TestModuleRoot() {
        onFrame(1, [this] {
            auto* values = provided<identity::SharedValues>();
            if (values) {
                values->set(identity::keys::GlobalUsername3, "module-artist");
            }
            // With nothing provided, the fallback text appears instead of a null pointer being
            // used.
            setText("shown", values ? values->get(identity::keys::GlobalUsername3) : "(no shared values)");
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
};

} // namespace

std::shared_ptr<const stage::AppBody> TestModule::body() {
    stage::LayoutLibrary layouts;
    layouts.add("clip TestModuleRoot\ntext shown at=0,0 size=200,20 style=modulestyle\n",
                "TestModuleRoot.layout");
    layouts.add("style modulestyle size=18\n", "Styles.layout");
    stage::ClipRegistry clips;
    // This name must match the clip in the layout text and the root named below.
    clips.add<TestModuleRoot>("TestModuleRoot");
    return std::make_shared<stage::AppBody>(
        "test module", std::move(layouts), std::move(clips), "TestModuleRoot",
        [](stage::Clip& root) { root.provide(std::make_shared<identity::SharedValues>()); });
}
