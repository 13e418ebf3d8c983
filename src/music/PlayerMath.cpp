/*
 * Stateless arithmetic behind the time text, the seek bar and the level meters. A negative time, a
 * bar without length or a missing byte count gives zero instead of an error.
 */
#include "music/PlayerMath.h"

#include <algorithm>
#include <cmath>

namespace music::player_math {

std::string playTime(int ms) {
    const long seconds = static_cast<long>(std::floor(std::max(0, ms) / 1000.0));
    const long minutes = seconds / 60;
    const long rest = seconds % 60;
    std::string text = " " + std::to_string(minutes) + ":";
    if (rest < 10) {
        text += '0';
    }
    text += std::to_string(rest);
    return text;
}

// With 61900 ms received, a bar 200 long and the knob at 50.5, this is 61 / 100 x 50500 = 30805,
// halved and cut to 15402 ms.
std::int32_t scrubStartMs(double knobX, int loadedMs, double barLength) {
    if (barLength <= 0) {
        return 0;
    }
    const double wholeSeconds = std::floor(std::max(0, loadedMs) / 1000.0);
    const double p = wholeSeconds / (barLength / 2.0) * std::floor(1000.0 * knobX);
    return static_cast<std::int32_t>(std::trunc(p / 2.0));
}

BarWidths barWidths(int positionMs, int loadedMs, std::int64_t bytesLoaded, std::int64_t bytesTotal,
                    double barLength) {
    BarWidths widths;
    if (bytesLoaded <= 0 || bytesTotal <= 0) {
        return widths;
    }
    const double hundredth = barLength / 100.0;
    const double fraction = static_cast<double>(bytesLoaded) / static_cast<double>(bytesTotal);
    widths.loaded = hundredth * std::trunc(100.0 * fraction);
    // With 30000 ms played, 60000 received and a quarter of the bytes in, the estimate is 240000
    // ms, so 12.5 is cut to 12 hundredths.
    const double estimatedMs = std::ceil(loadedMs / fraction);
    if (estimatedMs > 0) {
        widths.position = hundredth * std::trunc(100.0 * positionMs / estimatedMs);
    }
    return widths;
}

int meterLevel(double peak, double factor) {
    return static_cast<int>(std::lround(peak * factor));
}

} // namespace music::player_math
