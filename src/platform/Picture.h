#pragma once

namespace platform {

// A decoded picture, owned by the platform that decoded it. The stage only needs its size; the renderer of
// the same platform knows how to draw it.
class Picture {
public:
    virtual ~Picture() = default;
    virtual int widthPx() const = 0;
    virtual int heightPx() const = 0;
};

} // namespace platform
