#pragma once

#include <cstdint>
#include <memory>

namespace stage {

class Clip;

// One showing of one frame of a clip. A reply or timer that belongs to a showing asks isCurrent() before it
// puts a picture or advert on the screen: the fan may have moved on, and the clip may be gone.
class Showing {
public:
    Showing() = default;
    Showing(std::weak_ptr<const Clip> clip, std::uint64_t serial)
        : m_clip(std::move(clip)), m_serial(serial) {}

    bool isCurrent() const;
    std::uint64_t serial() const { return m_serial; }

private:
    std::weak_ptr<const Clip> m_clip;
    std::uint64_t m_serial = 0;
};

} // namespace stage
