#pragma once

#include "platform/stage/Clip.h"

#include <cstdint>
#include <string>
#include <utility>

namespace stage {

// A control found by name in a clip and kept until the clip's children change, for code that reads the
// same controls on every frame. It finds what Clip::find (or Clip::child, for a plain DisplayObject) finds
// at that moment: any child that comes, goes, moves in the order or is renamed makes it look again.
template <class T> class NamedControl {
public:
    explicit NamedControl(std::string name) : m_name(std::move(name)) {}

    T* in(Clip& owner) {
        if (owner.childrenSerial() != m_serial) {
            m_found = lookUp(owner);
            m_serial = owner.childrenSerial();
        }
        return m_found;
    }

    const std::string& name() const { return m_name; }

private:
    T* lookUp(Clip& owner) const {
        if constexpr (StageControl<T>) {
            return owner.find<T>(m_name);
        } else {
            return owner.child(m_name);
        }
    }

    std::string m_name;
    std::uint64_t m_serial = 0; // no clip's serial is 0
    T* m_found = nullptr;
};

} // namespace stage
