#pragma once

namespace stage {

// The physics of thrown content, shared by every scrolling control: released at a velocity (design units per
// second, signed), it slows uniformly with kResistance until it rests. A throw's tween runs for the time to
// rest, within kShortestMs..kLongestMs, so that a flick is still seen and a hard throw does not run on.
class Fling {
public:
    static constexpr double kResistance = 300; // design units per second, per second
    static constexpr double kShortestMs = 300;
    static constexpr double kLongestMs = 10000;

    explicit Fling(double velocity) : m_velocity(velocity) {}

    double velocity() const { return m_velocity; }
    double speed() const;
    // The content is at rest after this long, having travelled distance() (signed as the velocity).
    double secondsToRest() const;
    double distance() const;
    // How long the tween of the whole throw runs.
    double durationMs() const;
    // How long, within the tween's limits, the content takes to travel `distance` (no further than the
    // throw goes) while it slows.
    double durationMsToTravel(double distance) const;

private:
    double m_velocity;
};

} // namespace stage
