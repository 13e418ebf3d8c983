#pragma once

#include <cstdint>
#include <string>

namespace music {

// The arithmetic of the player's seek bar, times and bars. The bar's length is the layout's (the width of
// the scrubber's `scrubberRect`); the arithmetic moves in hundredths of it.
namespace player_math {

// " 3:07" for 187 s: one space, unpadded minutes, two-digit seconds.
std::string playTime(int ms);

// Where a scrub released with the ghost knob at x (pixels, possibly fractional) of a bar barLength long
// starts the song, against the audio received so far: S whole seconds received,
// P = S / (barLength / 2) x (1000 x, rounded down), half of P in whole milliseconds. x = barLength maps to
// S seconds.
std::int32_t scrubStartMs(double knobX, int loadedMs, double barLength);

struct BarWidths {
    double position = 0;
    double loaded = 0;
};
// The position bar against the estimated full length (received length over the received fraction, rounded
// up), and the loaded bar against the file's bytes, each in whole hundredths of barLength; 0 where a ratio
// cannot be formed.
BarWidths barWidths(int positionMs, int loadedMs, std::int64_t bytesLoaded, std::int64_t bytesTotal,
                    double barLength);

// The frame of a level meter for a peak (0 to 1) times its factor, rounded; level 0 shows the lowest frame.
int meterLevel(double peak, double factor);

} // namespace player_math
} // namespace music
