#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace stage {

class Clip;

// The one guard for callbacks that outlive the call that set them up: replies, timers, sound and stream
// events. A callback wrapped in a scope runs only while its clip lives (and is kept alive for the call) and,
// for a showing scope, only while the frame showing that asked is still the one on screen.
//
//     client.send(request, whileShowing(), [this](const net::ReplyVariables& reply) { ... });
//
// The wrapped callback may capture `this` of the clip: it never runs once the clip is gone.
class CallbackScope {
public:
    // A scope that never runs anything.
    CallbackScope() = default;
    // While the clip lives.
    static CallbackScope ofClip(const Clip& clip);
    // While the clip lives, is on the stage and shows the frame showing it shows now.
    static CallbackScope ofShowing(const Clip& clip);

    bool isLive() const;
    // Of the same clip and the same showing (or both of its whole life).
    bool isSameAs(const CallbackScope& other) const {
        return !m_clip.owner_before(other.m_clip) && !other.m_clip.owner_before(m_clip) &&
               m_serial == other.m_serial;
    }

    // f wrapped: each call runs f (with its arguments) only while the scope is live.
    template <class F> auto wrap(F f) const {
        return [scope = *this, f = std::move(f)](auto&&... args) mutable {
            if (auto keep = scope.lockIfLive()) {
                f(std::forward<decltype(args)>(args)...);
            }
        };
    }

    // The clip, held for the length of a call, if the scope is live; null otherwise.
    std::shared_ptr<const Clip> lockIfLive() const;

private:
    CallbackScope(std::weak_ptr<const Clip> clip, std::uint64_t serial)
        : m_clip(std::move(clip)), m_serial(serial) {}

    std::weak_ptr<const Clip> m_clip;
    // The showing serial the scope belongs to, or 0 for the clip's whole life.
    std::uint64_t m_serial = 0;
};

} // namespace stage
