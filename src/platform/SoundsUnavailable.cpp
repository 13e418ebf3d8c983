/*
 * Makes sounds that remember their address, volume and pan but play nothing. A non-empty address
 * goes straight to Failed, while close() or an empty address gives Idle. Handlers are dropped, so
 * a caller learns of the failure from phase(). The factory is shared, but each createSound() call
 * gives a separate sound.
 */
#include "platform/Sound.h"

namespace platform {
namespace {

class UnavailableSound : public Sound {
public:
    void setEvents(SoundEvents) override {}
    void load(const std::string& url, int) override {
        m_url = url;
        m_phase = url.empty() ? PlaybackPhase::Idle : PlaybackPhase::Failed;
    }
    // The phase stays Idle or Failed, so a caller must not wait for Playing.
    void play(int) override {}
    void stop() override {}
    void close() override {
        m_url.clear();
        m_phase = PlaybackPhase::Idle;
    }
    const std::string& url() const override { return m_url; }
    PlaybackPhase phase() const override { return m_phase; }
    int positionMs() const override { return 0; }
    int loadedMs() const override { return 0; }
    std::int64_t bytesLoaded() const override { return 0; }
    std::int64_t bytesTotal() const override { return 0; }
    double peakLeft() const override { return 0; }
    double peakRight() const override { return 0; }
    // Clamped to 0..1, so 1.5 is kept as 1; load() and close() leave it unchanged.
    void setVolume(double volume) override { m_volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }
    double volume() const override { return m_volume; }
    void setPan(double pan) override { m_pan = pan < -1 ? -1 : (pan > 1 ? 1 : pan); }
    double pan() const override { return m_pan; }
    const SoundTags& tags() const override { return m_tags; }

private:
    std::string m_url;
    PlaybackPhase m_phase = PlaybackPhase::Idle;
    double m_volume = 1;
    double m_pan = 0;
    SoundTags m_tags;
};

class UnavailableFactory : public SoundFactory {
public:
    std::unique_ptr<Sound> createSound() override { return std::make_unique<UnavailableSound>(); }
};

} // namespace

SoundFactory& soundsUnavailable() {
    static UnavailableFactory factory;
    return factory;
}

} // namespace platform
