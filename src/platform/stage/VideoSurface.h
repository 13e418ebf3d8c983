#pragma once

#include "platform/VideoPlayer.h"
#include "platform/stage/Clip.h"
#include "platform/stage/VideoControls.h"

#include <cstdint>
#include <memory>
#include <string>

namespace stage {

// A video placed by a layout: a player from the platform, whose picture the platform draws over the
// control's area, under a control bar. The bar is a clip of the body's layouts (kControlBarClass), laid
// along the bottom edge at the video's width and bound to the player by a VideoControls component; a body
// without that layout shows its videos without a bar.
//
// The surface owns its player: leaving the stage stops it (picture and sound), and destroying the surface
// releases it. It is a clip only to hold its bar: it has no frames and no layout of its own.
class VideoSurface : public Clip {
public:
    static constexpr ControlKind kKind = ControlKind::Video;
    static constexpr const char* kControlBarClass = "VideoControlBar";

    explicit VideoSurface(std::unique_ptr<platform::VideoPlayer> player);
    ~VideoSurface() override;

    // The player, as the logic drives it: what the logic does through it shows on the control bar at once.
    platform::VideoPlayer& player() { return *m_observed; }
    const platform::VideoPlayer& player() const { return *m_player; }
    void setSource(const std::string& url);

    // RGB colour (0 is black) and alpha (0..1) of the control bar's background.
    void setSkinBackground(std::uint32_t rgb, double alpha);
    std::uint32_t skinColour() const { return m_skinColour; }
    double skinAlpha() const { return m_skinAlpha; }

    // How the picture covers the surface: Fit keeps its proportions inside the area (letterboxed), Fill
    // stretches it over the whole area (a live stream that fills its player).
    enum class Scaling { Fit, Fill };
    void setScaling(Scaling scaling);
    Scaling scaling() const { return m_scaling; }

    // The control bar and its component; nullptr without a bar.
    Clip* controlBar() const { return m_bar.get(); }
    VideoControls* controls() const { return m_controls.get(); }
    // The played and the buffered part of the video, from 0 to 1.
    double playedFraction() const;
    double bufferedFraction() const { return m_player->bufferProgress(); }

    // The video's own area, whatever its bar covers.
    Rect localBounds() const override { return {0, 0, width(), height()}; }

protected:
    void leftStage() override;
    // Lays the owner's body's control bar over the picture, when the body has that layout.
    void placedOnStage(Clip& owner) override;

private:
    class ObservedPlayer;

    void attachControlBar(std::shared_ptr<Clip> bar);
    void playerChanged();

    std::unique_ptr<platform::VideoPlayer> m_player;
    std::unique_ptr<platform::VideoPlayer> m_observed; // an ObservedPlayer
    std::shared_ptr<Clip> m_bar;
    std::unique_ptr<VideoControls> m_controls;
    std::uint32_t m_skinColour = 0;
    double m_skinAlpha = 1;
    Scaling m_scaling = Scaling::Fit;
};

} // namespace stage
