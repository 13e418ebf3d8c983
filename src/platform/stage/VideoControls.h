#pragma once

#include "platform/VideoPlayer.h"
#include "platform/stage/Geometry.h"

#include <cstdint>

namespace stage {

class Clip;
class DisplayObject;

// Binds a control bar clip (layouts/VideoControlBar.layout) to a video player: the bar's art follows the
// player, and its controls drive it. The bar's layout places, by name:
//
//   bar_bg         rect    the skin background, in the colour and alpha the logic sets
//   play_btn       button  shown unless the video plays; a tap plays it
//   pause_btn      button  shown while the video plays; a tap pauses it
//   mute_btn       button  shown while the sound is on; a tap mutes it
//   unmute_btn     button  shown while muted; a tap turns the sound on
//   seek_track     rect    the whole seek bar; a press on its row of the bar and a drag scrub;
//                          the player seeks at the release
//   seek_buffered  rect    from the track's left edge, as wide as the part buffered
//   seek_played    rect    from the track's left edge, as wide as the part played
//   buffering      clip    a waiting indicator, shown and playing only while the video loads
//
// The bar follows what the player reports (its events) and the bar's own taps; the owner calls refresh()
// after it changes the player itself (VideoSurface does so for every call made through its player()).
//
// The bar is laid out for the width of its layout's bar_bg: fitWidth() stretches the background and the
// track to another width and keeps what lies right of the track at the right edge.
class VideoControls {
public:
    VideoControls(Clip& bar, platform::VideoPlayer& player);
    VideoControls(const VideoControls&) = delete;
    VideoControls& operator=(const VideoControls&) = delete;

    // Brings the bar's art in line with the player.
    void refresh();
    // RGB colour (0 is black) and alpha (0..1) of the bar's background.
    void setSkin(std::uint32_t rgb, double alpha);
    void fitWidth(double width);
    // The bar's height, from its layout.
    double height() const;
    // Where a press seeks, in the bar's coordinates: the track's length over the bar's height.
    Rect seekArea() const;

private:
    void wireButtons();
    // While a drag lasts the bar shows where it would seek; the player seeks once, at the release.
    void scrubTo(Point global);
    void seekToScrub();
    void show(const char* name, bool shown);
    void setFraction(const char* name, double fraction);
    DisplayObject* part(const char* name) const;

    Clip& m_bar;
    platform::VideoPlayer& m_player;
    bool m_scrubbing = false;
    double m_scrubFraction = 0;
};

} // namespace stage
