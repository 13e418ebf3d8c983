#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace stage {

class DisplayObject;

// The open modal layers, newest on top. A layer belongs to its owner: it counts only while the owner is on
// the stage and shown, and goes with it.
class ModalLayers {
public:
    // Opens a layer for the owner, or gives the owner's layer a new onDismiss; true when the layer is new.
    bool open(DisplayObject& owner, std::function<void()> onDismiss);
    // Closes the owner's layer, and any whose owner is gone; true when a layer went.
    bool close(const DisplayObject& owner);
    // The owner of the layer on top, or nullptr.
    DisplayObject* top() const;
    // Calls the top layer's onDismiss; false when no layer counts.
    bool dismissTop();

private:
    struct Layer {
        std::weak_ptr<DisplayObject> owner;
        std::function<void()> onDismiss;
    };
    std::vector<Layer> m_layers;
};

} // namespace stage
