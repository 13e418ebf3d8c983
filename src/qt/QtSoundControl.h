#pragma once

#include "platform/SoundControl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace qtplatform {

class MediaEngine;
class MediaModule;

// The app-wide sound switch of the Qt platform. Everything that can make a sound (video players, sounds, live
// streams) registers a stop action for as long as it lives; stopAllSound() runs every action registered at
// that moment. It is also what they reach the audio devices and video pipelines through: the media module.
//
// Registrations are made and dropped inline: the media module's video players make them too, and the module
// carries no copy of this library.
class QtSoundControl : public platform::SoundControl {
    using Stoppers = std::map<std::uint64_t, std::function<void()>>;

public:
    // Without a media module (or with one that is refused) sound plays on the null output and no video plays.
    explicit QtSoundControl(MediaModule* media = nullptr) : m_media(media) {}

    // Keeps one stop action registered; dropping it unregisters. It may outlive the control, and then does
    // nothing.
    class Registration {
    public:
        Registration() = default;
        Registration(std::weak_ptr<Stoppers> stoppers, std::uint64_t id)
            : m_stoppers(std::move(stoppers)), m_id(id) {}
        Registration(Registration&& other) noexcept { *this = std::move(other); }
        Registration& operator=(Registration&& other) noexcept {
            if (this != &other) {
                reset();
                m_stoppers = std::move(other.m_stoppers);
                m_id = other.m_id;
                other.m_stoppers.reset();
                other.m_id = 0;
            }
            return *this;
        }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }
        void reset() {
            if (auto stoppers = m_stoppers.lock()) {
                stoppers->erase(m_id);
            }
            m_stoppers.reset();
            m_id = 0;
        }

    private:
        std::weak_ptr<Stoppers> m_stoppers;
        std::uint64_t m_id = 0;
    };

    // The action must stop the sound at once and without calling back into the logic (it runs on the event
    // thread, inside stopAllSound()).
    [[nodiscard]] Registration add(std::function<void()> stop) {
        const std::uint64_t id = m_nextId++;
        m_stoppers->emplace(id, std::move(stop));
        return Registration(m_stoppers, id);
    }

    void stopAllSound() override;

    // The media module's engine, loaded on the first call; nullptr without one.
    MediaEngine* mediaEngine() const;

private:
    MediaModule* m_media = nullptr;
    std::shared_ptr<Stoppers> m_stoppers = std::make_shared<Stoppers>();
    std::uint64_t m_nextId = 1;
};

} // namespace qtplatform
