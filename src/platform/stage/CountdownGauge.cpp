/*
 * Keeps a span of at least 0 and clamps the seconds left into it.
 */
#include "platform/stage/CountdownGauge.h"

#include <algorithm>

namespace stage {

void CountdownGauge::show(int secondsLeft, int spanSeconds) {
    m_spanSeconds = std::max(0, spanSeconds);
    m_secondsLeft = std::clamp(secondsLeft, 0, m_spanSeconds);
}

} // namespace stage
