/*
 * Ties a bar of named parts to a video player in both directions. Buttons call the player and then
 * refresh(), which reads the player's state back into the parts; a press in the seek area starts a
 * scrub that moves only the played bar until the release seeks. Parts are looked up by name at
 * each use, and a missing one is passed over, so a bar may leave some out.
 */
#include "platform/stage/VideoControls.h"

#include "platform/stage/Clip.h"
#include "platform/stage/PressStop.h"

#include <algorithm>
#include <cmath>

namespace stage {
namespace {

// A duration of 0 gives 0 instead of a division by zero. 30000 of 120000 ms gives 0.25, and a
// position past the end gives 1.
double fractionOf(int part, int whole) {
    return whole > 0 ? std::clamp(static_cast<double>(part) / whole, 0.0, 1.0) : 0.0;
}

} // namespace

VideoControls::VideoControls(Clip& bar, platform::VideoPlayer& player) : m_bar(bar), m_player(player) {
    wireButtons();
    // The bar's art is not a pointer target, so presses on the track come to the bar itself.
    m_bar.setOnPointerDown([this](Point global) {
        // seekArea() is in the bar's coordinates, so the bar's global position is taken off: with
        // the bar at (0, 320), a press at (50, 330) becomes (50, 10).
        const Point local{global.x - m_bar.globalPosition().x, global.y - m_bar.globalPosition().y};
        m_scrubbing = seekArea().contains(local);
        if (m_scrubbing) {
            scrubTo(global);
        }
    });
    m_bar.setOnPointerMove([this](Point global) {
        if (m_scrubbing) {
            scrubTo(global);
        }
    });
    // A seek can hold a player's pipeline for a while, so a drag only moves the bar and the player seeks
    // once, where the drag ends.
    m_bar.setOnPointerUp([this](Point global) {
        if (m_scrubbing) {
            scrubTo(global);
            // Cleared before seekToScrub(), so that its refresh() shows the player's position
            // again and not the scrub fraction.
            m_scrubbing = false;
            seekToScrub();
        }
    });
    refresh();
}

void VideoControls::wireButtons() {
    auto wire = [this](const char* name, auto action) {
        if (DisplayObject* button = part(name)) {
            // The bar refreshes right after its own action and does not wait for the player to
            // report an event.
            button->setOnClick([this, action] {
                action(m_player);
                refresh();
            });
        }
    };
    wire("play_btn", [](platform::VideoPlayer& player) { player.play(); });
    wire("pause_btn", [](platform::VideoPlayer& player) { player.pause(); });
    // Space plays and pauses the video wherever the focus is, as it does a song.
    for (const char* name : {"play_btn", "pause_btn"}) {
        if (auto* button = dynamic_cast<Button*>(part(name))) {
            button->setFocusStop(std::make_unique<PressStop>(
                *button, [button] { return button->label(); }, PressStop::Space::Anywhere));
        }
    }
    wire("mute_btn", [](platform::VideoPlayer& player) { player.setMuted(true); });
    wire("unmute_btn", [](platform::VideoPlayer& player) { player.setMuted(false); });
}

void VideoControls::refresh() {
    const platform::VideoState state = m_player.state();
    const bool playing = state == platform::VideoState::Playing;
    show("play_btn", !playing);
    show("pause_btn", playing);
    show("mute_btn", !m_player.isMuted());
    show("unmute_btn", m_player.isMuted());
    // During a scrub the dragged place wins, so a refresh from a player event does not pull the
    // played bar back under the finger.
    setFraction("seek_played",
                m_scrubbing ? m_scrubFraction : fractionOf(m_player.positionMs(), m_player.durationMs()));
    setFraction("seek_buffered", m_player.bufferProgress());
    if (auto* buffering = dynamic_cast<Clip*>(part("buffering"))) {
        const bool waiting = state == platform::VideoState::Loading;
        buffering->setVisible(waiting);
        // A hidden indicator does not keep the frame clock running.
        if (waiting != buffering->isPlaying()) {
            waiting ? buffering->play() : buffering->stop();
        }
    }
}

void VideoControls::setSkin(std::uint32_t rgb, double alpha) {
    if (DisplayObject* background = part("bar_bg")) {
        Art art = background->art();
        // The mask drops the top byte and the OR makes the fill opaque, since alpha goes into
        // opacity instead: 0x336699 becomes 0xff336699.
        art.fill = 0xff000000u | (rgb & 0xffffffu);
        art.opacity = std::clamp(alpha, 0.0, 1.0);
        background->setArt(art);
    }
}

void VideoControls::fitWidth(double width) {
    DisplayObject* background = part("bar_bg");
    DisplayObject* track = part("seek_track");
    if (!background || !track || width <= 0) {
        return;
    }
    // Growth is measured from the present width, so repeating a width changes nothing. From 400 to
    // 640 it is 240: the track gets 240 longer, and parts starting at or beyond its right edge
    // move right by 240.
    const double growth = width - background->width();
    if (growth == 0) {
        return;
    }
    // Taken before the track is resized, because the loop sorts the parts by the old layout.
    const double trackRight = track->x() + track->width();
    for (const auto& child : m_bar.children()) {
        if (child.get() != background && child->x() >= trackRight) {
            child->setPosition(child->x() + growth, child->y());
        }
    }
    background->setSize(width, background->height());
    track->setSize(std::max(0.0, track->width() + growth), track->height());
    // The played and buffered bars take their widths from the track, so they are laid out again.
    refresh();
}

double VideoControls::height() const {
    DisplayObject* background = part("bar_bg");
    return background ? background->height() : m_bar.localBounds().height;
}

Rect VideoControls::seekArea() const {
    DisplayObject* track = part("seek_track");
    if (!track) {
        return {};
    }
    // The full bar height counts, so a press above or below a thin track still scrubs.
    return {track->x(), 0, track->width(), height()};
}

void VideoControls::scrubTo(Point global) {
    DisplayObject* track = part("seek_track");
    if (!track || track->width() <= 0) {
        return;
    }
    // For a track starting at global x 100 and 200 wide, x = 150 gives 0.25; a drag beyond either
    // end stays at 0 or 1.
    m_scrubFraction = std::clamp((global.x - track->globalPosition().x) / track->width(), 0.0, 1.0);
    setFraction("seek_played", m_scrubFraction);
}

void VideoControls::seekToScrub() {
    const int duration = m_player.durationMs();
    // Without a known duration the fraction has no position to map to, so no seek is made and the
    // refresh drops the scrubbed look. With 120000 ms, 0.25 seeks to 30000.
    if (duration > 0) {
        m_player.seek(static_cast<int>(std::lround(m_scrubFraction * duration)));
    }
    refresh();
}

void VideoControls::show(const char* name, bool shown) {
    if (DisplayObject* object = part(name)) {
        object->setVisible(shown);
    }
}

void VideoControls::setFraction(const char* name, double fraction) {
    DisplayObject* bar = part(name);
    DisplayObject* track = part("seek_track");
    if (bar && track) {
        bar->setPosition(track->x(), bar->y());
        // Both progress bars start at the track's left edge and cover a share of its width.
        bar->setSize(track->width() * std::clamp(fraction, 0.0, 1.0), bar->height());
    }
}

DisplayObject* VideoControls::part(const char* name) const {
    return m_bar.child(name);
}

} // namespace stage
