/*
 * Owns a platform player and keeps its control bar and the surface in step with it. Changes arrive
 * by two ways that both end in playerChanged(): the player's own events, and calls made through
 * ObservedPlayer, which forwards them and then reports the change. The bar is attached once, on
 * placement under an owner whose layouts include it, and its controls drive the inner player
 * directly because they refresh themselves.
 */
#include "platform/stage/VideoSurface.h"

#include "platform/stage/Stage.h"

#include <algorithm>

namespace stage {

// Passes every call on to the surface's player; after those that change it, brings the bar in line, since a
// player reports nothing inside the logic's own calls.
class VideoSurface::ObservedPlayer : public platform::VideoPlayer {
public:
    explicit ObservedPlayer(VideoSurface& surface) : m_surface(surface) {}

    void setEvents(platform::VideoEvents events) override { player().setEvents(std::move(events)); }
    void setSource(const std::string& url) override {
        changing([&] { player().setSource(url); });
    }
    void play() override {
        changing([&] { player().play(); });
    }
    void pause() override {
        changing([&] { player().pause(); });
    }
    void seek(int positionMs) override {
        changing([&] { player().seek(positionMs); });
    }
    void setMuted(bool muted) override {
        changing([&] { player().setMuted(muted); });
    }
    void stop() override {
        changing([&] { player().stop(); });
    }

    // The const readers reach m_player through the surface, since the player() helper below is not
    // const.
    const std::string& source() const override { return m_surface.m_player->source(); }
    const platform::PlaybackState& playback() const override { return m_surface.m_player->playback(); }
    bool isMuted() const override { return m_surface.m_player->isMuted(); }
    std::shared_ptr<const platform::Picture> currentFrame() const override {
        return m_surface.m_player->currentFrame();
    }

private:
    platform::VideoPlayer& player() { return *m_surface.m_player; }
    template <class Call> void changing(Call call) {
        // The call comes first, so that the refresh reads the state it left behind.
        call();
        m_surface.playerChanged();
    }

    VideoSurface& m_surface;
};

VideoSurface::VideoSurface(std::unique_ptr<platform::VideoPlayer> player)
    : Clip(ControlKind::Video), m_player(std::move(player)),
      m_observed(std::make_unique<ObservedPlayer>(*this)) {
    // The player dies with the surface, so its events never outlive `this`.
    platform::VideoEvents events;
    events.onState = [this](platform::VideoState) { playerChanged(); };
    events.onPosition = [this](int) { playerChanged(); };
    events.onDuration = [this](int) { playerChanged(); };
    events.onBuffering = [this](double) { playerChanged(); };
    // A new picture alone does not alter the bar, so this skips playerChanged() and its refresh.
    events.onFrame = [this] { redrawn(); };
    events.onError = [this](const std::string& error) {
        // An error may come while the surface is on no stage; then nothing is logged, but the bar
        // is still updated.
        if (stage()) {
            stage()->log("video", "video '" + name() + "' failed: " + error);
        }
        playerChanged();
    };
    m_player->setEvents(std::move(events));
}

VideoSurface::~VideoSurface() {
    // Events are detached before stop(), so a state change it reports cannot reach a surface being
    // torn down. The controls refer to both bar and player, so they go while both still exist.
    m_player->setEvents({});
    m_player->stop();
    m_controls.reset();
}

void VideoSurface::setScaling(Scaling scaling) {
    m_scaling = scaling;
    changed();
}

void VideoSurface::setSource(const std::string& url) {
    m_observed->setSource(url);
}

void VideoSurface::setSkinBackground(std::uint32_t rgb, double alpha) {
    // Kept even without a bar: attachControlBar() applies the stored colour and alpha later.
    m_skinColour = rgb & 0xffffffu;
    m_skinAlpha = std::clamp(alpha, 0.0, 1.0);
    if (m_controls) {
        m_controls->setSkin(m_skinColour, m_skinAlpha);
    }
    changed();
}

double VideoSurface::playedFraction() const {
    const int duration = m_player->durationMs();
    return duration > 0 ? std::clamp(static_cast<double>(m_player->positionMs()) / duration, 0.0, 1.0) : 0.0;
}

void VideoSurface::placedOnStage(Clip& owner) {
    if (owner.layouts().find(kControlBarClass) && owner.stage()) {
        attachControlBar(owner.stage()->createClip(kControlBarClass, owner.body()));
    }
}

void VideoSurface::attachControlBar(std::shared_ptr<Clip> bar) {
    // A surface placed again keeps its first bar, and a null bar leaves it without one.
    if (!bar || m_bar) {
        return;
    }
    m_bar = std::move(bar);
    addChild(m_bar, ChildLifetime::Clip);
    m_controls = std::make_unique<VideoControls>(*m_bar, *m_player);
    m_controls->fitWidth(width());
    m_controls->setSkin(m_skinColour, m_skinAlpha);
    // The bar sits on the bottom edge: a surface 360 high with a bar 40 high puts it at y = 320.
    m_bar->setPosition(0, height() - m_controls->height());
}

void VideoSurface::playerChanged() {
    if (m_controls) {
        m_controls->refresh();
    }
    changed();
}

void VideoSurface::leftStage() {
    // Only playback ends here; the bar and its controls stay attached for a return to a stage.
    m_player->stop();
}

} // namespace stage
