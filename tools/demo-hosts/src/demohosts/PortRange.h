#pragma once

#include <random>

namespace demohosts {

// A run of the demo hosts takes six ports: the five hosts from its base port on, then the RTMP server.
inline constexpr int kDefaultBasePort = 47801;
inline constexpr int kPortsPerRun = 6;

// Where runs of one's own take their base ports: below Linux's range of temporary client ports (32768 to
// 60999 by default), so a client connection that has just closed never holds a port a run wants to bind.
inline constexpr int kOwnBasePortLow = 20000;
inline constexpr int kOwnBasePortHigh = 32000;

// A random base port from low to high for demo hosts of one's own (tests, benchmarks), whose six ports
// never touch the six of the default run, the one scripts/run-app.sh starts and the app's build talks to:
// a test then neither fails to bind beside it nor answers a fan's app in its place.
template <typename Random> int randomBasePortBesideDefault(Random& random, int low, int high) {
    // The bases whose six ports would meet the default six: kDefaultBasePort - 5 to kDefaultBasePort + 5.
    constexpr int firstClash = kDefaultBasePort - (kPortsPerRun - 1);
    constexpr int clashes = 2 * kPortsPerRun - 1;
    const int base = std::uniform_int_distribution<int>(low, high - clashes)(random);
    return base < firstClash ? base : base + clashes;
}

} // namespace demohosts
