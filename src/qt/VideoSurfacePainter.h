#pragma once

#include "platform/stage/Controls.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace qtplatform {

// Draws a video control: the player's current picture scaled into the control's area with its proportions
// kept (bands of black around it), and the control bar over the bottom of the picture, at the geometry the
// surface gives: the bar's skin background, a play/pause glyph, the seek bar with its buffered and played
// parts, and a mute glyph.
class VideoSurfacePainter {
public:
    // Colours of the bar's parts, over the skin background.
    static QColor glyphColour() { return QColor(255, 255, 255); }
    static QColor trackColour() { return QColor(255, 255, 255, 60); }
    static QColor bufferedColour() { return QColor(170, 170, 170); }
    static QColor playedColour() { return QColor(255, 255, 255); }
    // Height of the seek bar's track, in design units, centred in the seek area.
    static constexpr double kTrackHeight = 6;
    // Space between the seek area's ends and its track.
    static constexpr double kTrackInset = 6;

    // `area` is the surface's own area in the painter's coordinates (design units).
    static void paint(QPainter& painter, const stage::VideoSurface& surface, const QRectF& area);

    // Where the picture goes inside `area`: as large as fits, centred.
    static QRectF pictureArea(const QRectF& area, QSizeF pictureSize);
    // The seek bar's track inside a seek area.
    static QRectF trackArea(const QRectF& seekArea);

private:
    static void paintPlayPause(QPainter& painter, const QRectF& area, bool playing);
    static void paintSeekBar(QPainter& painter, const QRectF& area, double buffered, double played);
    static void paintMute(QPainter& painter, const QRectF& area, bool muted);
};

} // namespace qtplatform
