#pragma once

#include "platform/SoundControl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace qtplatform {

// The app-wide sound switch of the Qt platform. Everything that can make a sound (video players now, the
// music players later) registers a stop action for as long as it lives; stopAllSound() runs every action
// registered at that moment.
class QtSoundControl : public platform::SoundControl {
    using Stoppers = std::map<std::uint64_t, std::function<void()>>;

public:
    // Keeps one stop action registered; dropping it unregisters. It may outlive the control, and then does
    // nothing.
    class Registration {
    public:
        Registration() = default;
        Registration(std::weak_ptr<Stoppers> stoppers, std::uint64_t id)
            : m_stoppers(std::move(stoppers)), m_id(id) {}
        Registration(Registration&& other) noexcept { *this = std::move(other); }
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }
        void reset();

    private:
        std::weak_ptr<Stoppers> m_stoppers;
        std::uint64_t m_id = 0;
    };

    // The action must stop the sound at once and without calling back into the logic (it runs on the event
    // thread, inside stopAllSound()).
    [[nodiscard]] Registration add(std::function<void()> stop);

    void stopAllSound() override;

private:
    std::shared_ptr<Stoppers> m_stoppers = std::make_shared<Stoppers>();
    std::uint64_t m_nextId = 1;
};

} // namespace qtplatform
