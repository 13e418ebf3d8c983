#include "platform/stage/VideoSurface.h"

#include "platform/stage/Stage.h"

#include <algorithm>

namespace stage {

VideoSurface::VideoSurface(std::unique_ptr<platform::VideoPlayer> player)
    : Clip(ControlKind::Video), m_player(std::move(player)) {
    // The player dies with the surface, so its events never outlive `this`.
    platform::VideoEvents events;
    events.onState = [this](platform::VideoState) { playerChanged(); };
    events.onPosition = [this](int) { playerChanged(); };
    events.onDuration = [this](int) { playerChanged(); };
    events.onBuffering = [this](double) { playerChanged(); };
    events.onFrame = [this] { changed(); };
    events.onError = [this](const std::string& error) {
        if (stage()) {
            stage()->log("video", "video '" + name() + "' failed: " + error);
        }
        playerChanged();
    };
    m_player->setEvents(std::move(events));
}

VideoSurface::~VideoSurface() {
    m_player->setEvents({});
    m_player->stop();
    m_controls.reset();
}

void VideoSurface::setSource(const std::string& url) {
    m_player->setSource(url);
    playerChanged();
}

void VideoSurface::setSkinBackground(std::uint32_t rgb, double alpha) {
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

void VideoSurface::attachControlBar(std::shared_ptr<Clip> bar) {
    if (!bar || m_bar) {
        return;
    }
    m_bar = std::move(bar);
    addChild(m_bar, ChildLifetime::Clip);
    m_controls = std::make_unique<VideoControls>(*m_bar, *m_player);
    m_controls->fitWidth(width());
    m_controls->setSkin(m_skinColour, m_skinAlpha);
    m_bar->setPosition(0, height() - m_controls->height());
}

void VideoSurface::playerChanged() {
    if (m_controls) {
        m_controls->refresh();
    }
    changed();
}

void VideoSurface::leftStage() {
    m_player->stop();
}

} // namespace stage
