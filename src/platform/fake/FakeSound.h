#pragma once

#include "platform/Clock.h"
#include "platform/PlaybackState.h"
#include "platform/Sound.h"
#include "platform/StreamedSound.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fake {

// What the simulated host serves at one address.
struct FakeSoundFile {
    int lengthMs = 180'000;
    // 128 kbit/s.
    std::int64_t bytesPerSecondOfAudio = 16'000;
    // How much audio arrives per second of the clock.
    int downloadMsPerSecond = 20'000;
    platform::SoundTags tags;
    // Peak levels at full volume and centre pan, while the sound plays.
    double peakLeft = 0.5;
    double peakRight = 0.5;
    // The download fails at its first step with this error (an HTTP 404, say) when not empty.
    std::string failure;
    // With a failure: no HTTP answer came at all (the host is down), rather than an error status.
    bool unanswered = false;
    // The connection drops once this much audio has arrived (0: never), as cutDownload() does.
    int cutAtMs = 0;

    std::int64_t bytesTotal() const { return bytesPerSecondOfAudio * lengthMs / 1000; }
};

// A streamed MP3 simulated on the virtual clock, following the contract of platform::Sound. Every kStepMs the
// download moves on by its file's rate and a playing sound by kStepMs of audio; the start buffer, the wait
// and the end are the platform's StreamedSound, as in the real engine. Events are queued and delivered
// from the clock, never inside a call the logic makes.
class FakeSound : public platform::StreamedSound {
public:
    static constexpr int kStepMs = 100;

    struct Registry;
    FakeSound(platform::Clock& clock, std::shared_ptr<Registry> registry);
    ~FakeSound() override;

    void load(const std::string& url, int startBufferMs) override;
    void close() override;

    double peakLeft() const override;
    double peakRight() const override;
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    void setPan(double pan) override;
    double pan() const override { return m_pan; }
    bool failedUnanswered() const override { return m_failedUnanswered; }

    // Test controls.
    void setPeaks(double left, double right);
    // The rest of the file arrives at once.
    void completeDownload();
    // The host answers with an error: the phase becomes Failed.
    void failDownload(const std::string& error);
    // The host does not answer at all (refused, reset): the phase becomes Failed, failedUnanswered().
    void failUnanswered(const std::string& error = "connection refused");
    // The connection drops: what has arrived is the whole file, which plays and then ends.
    void cutDownload();
    bool isDownloading() const { return m_downloading; }
    bool wasCancelled() const { return m_cancelled; }
    bool isFullyLoaded() const { return bytesTotal() > 0 && bytesLoaded() == bytesTotal(); }
    int startBufferMs() const { return stream().startBufferMs(); }

protected:
    void startOutputAt(int fromMs) override { m_heardMs = fromMs; }
    // A step moves the simulated output only while the sound plays: there is nothing to halt.
    void haltOutput() override {}
    int heardMs() const override { return m_heardMs; }
    void deliverLater(std::function<void()> event) override;
    void afterLogicCall() override { updateTimer(); }

private:
    void step();
    void updateTimer();
    void downloadStep();
    void setLoadedMs(int loadedMs);
    void playStep();
    void finishDownload();
    void flush();

    platform::Clock& m_clock;
    std::weak_ptr<Registry> m_registry;
    // Where the simulated output is; it moves on by kStepMs a step while the sound plays.
    int m_heardMs = 0;
    FakeSoundFile m_file;
    bool m_downloading = false;
    bool m_cancelled = false;
    bool m_failedUnanswered = false;
    double m_volume = 1;
    double m_pan = 0;
    platform::TimerId m_stepTimer = 0;
    platform::TimerId m_flushTimer = 0;
    std::vector<std::function<void()>> m_queue;
    // Lets a delivery notice that an event's handler destroyed the sound.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// What the factory and its sounds share; it outlives whichever of them goes first.
struct FakeSound::Registry {
    FakeSoundFile defaultFile;
    std::map<std::string, FakeSoundFile> files;
    std::vector<FakeSound*> live;
    std::vector<std::string> loadedUrls;
    std::vector<std::string> cancelledUrls;
};

// Makes FakeSounds, keeps what each address serves, and lets the test reach the sounds alive.
class FakeSoundFactory : public platform::SoundFactory {
public:
    explicit FakeSoundFactory(platform::Clock& clock) : m_clock(clock) {}
    std::unique_ptr<platform::Sound> createSound() override;

    // What an address serves; an address never set serves the default file.
    void setFile(const std::string& url, FakeSoundFile file) { m_registry->files[url] = std::move(file); }
    void setDefaultFile(FakeSoundFile file) { m_registry->defaultFile = std::move(file); }

    // Stops every sound alive, as the app-wide sound switch does.
    void stopAll();

    std::vector<FakeSound*> sounds() const { return m_registry->live; }
    // The newest sound alive, or nullptr.
    FakeSound* latest() const { return m_registry->live.empty() ? nullptr : m_registry->live.back(); }
    // Every address a sound was given, oldest first.
    const std::vector<std::string>& loadedUrls() const { return m_registry->loadedUrls; }
    // Every address whose download was cancelled before the file had fully arrived, oldest first.
    const std::vector<std::string>& cancelledUrls() const { return m_registry->cancelledUrls; }

private:
    platform::Clock& m_clock;
    std::shared_ptr<FakeSound::Registry> m_registry = std::make_shared<FakeSound::Registry>();
};

} // namespace fake
