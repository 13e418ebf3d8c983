#include "platform/stage/Fling.h"

#include <algorithm>
#include <cmath>

namespace stage {
namespace {

double clampToTweenLimits(double ms) {
    return std::clamp(ms, Fling::kShortestMs, Fling::kLongestMs);
}

} // namespace

double Fling::speed() const {
    return std::abs(m_velocity);
}

double Fling::secondsToRest() const {
    return speed() / kResistance;
}

double Fling::distance() const {
    // Uniform slowing from that speed to rest: the mean speed over that time.
    return m_velocity * secondsToRest() / 2;
}

double Fling::durationMs() const {
    return clampToTweenLimits(secondsToRest() * 1000);
}

double Fling::durationMsToTravel(double distance) const {
    // d = v t − r t² / 2, solved for the first time t it holds.
    const double v = speed();
    const double disc = std::max(0.0, v * v - 2 * kResistance * std::abs(distance));
    return clampToTweenLimits((v - std::sqrt(disc)) / kResistance * 1000);
}

} // namespace stage
