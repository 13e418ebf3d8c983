/*
 * Keeps the open modal layers in a vector whose back is the top. Owners are held weakly, so a
 * layer does not keep its owner alive. Finding the top skips layers whose owner is gone or not
 * shown but leaves them in place, so a hidden owner's layer counts again once it is shown.
 */
#include "platform/stage/ModalLayers.h"

#include "platform/stage/DisplayObject.h"

namespace stage {

bool ModalLayers::open(DisplayObject& owner, std::function<void()> onDismiss) {
    for (auto& layer : m_layers) {
        if (layer.owner.lock().get() == &owner) {
            // A second open keeps the layer's place in the order and replaces only the handler.
            layer.onDismiss = std::move(onDismiss);
            return false;
        }
    }
    m_layers.push_back({owner.weak_from_this(), std::move(onDismiss)});
    return true;
}

bool ModalLayers::close(const DisplayObject& owner) {
    const auto before = m_layers.size();
    std::erase_if(m_layers, [&owner](const Layer& layer) {
        auto locked = layer.owner.lock();
        return !locked || locked.get() == &owner;
    });
    return m_layers.size() != before;
}

DisplayObject* ModalLayers::top() const {
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        auto owner = it->owner.lock();
        if (owner && owner->isShown()) {
            return owner.get();
        }
    }
    return nullptr;
}

bool ModalLayers::dismissTop() {
    DisplayObject* owner = top();
    if (!owner) {
        return false;
    }
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if (it->owner.lock().get() == owner) {
            // The owner, and the handler, outlive a handler that closes the layer or removes the owner.
            auto keep = owner->shared_from_this();
            auto onDismiss = it->onDismiss;
            if (onDismiss) {
                onDismiss();
            }
            // The handler may have changed m_layers and left the iterator invalid, so the loop
            // must end here.
            break;
        }
    }
    return true;
}

} // namespace stage
