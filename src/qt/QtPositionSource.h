#pragma once

#include "platform/DebugLog.h"
#include "platform/PositionSource.h"

#include <string>

namespace qtplatform {

// Device position through QtPositioning.
//
// Device: the system's default source. On Linux that is geoclue2, which Qt returns even where no geoclue
// service exists; such a source stays silent forever. So a geoclue2 source counts as offered only when the
// system bus has (or can start) the geoclue service; without it the device offers no position, and screens
// keep their layout texts, as they do on a device without position support.
// Replay: an NMEA log replayed in real time (each subscription replays it from the start), for the demo and
// the tests. None: the device offers no position at all.
class QtPositionSource : public platform::PositionSource {
public:
    enum class Mode { Device, Replay, None };

    QtPositionSource(Mode mode, std::string nmeaPath, platform::DebugLog& log);

    bool offersUpdates() const override { return m_offers; }
    std::unique_ptr<platform::PositionSubscription>
    subscribe(int intervalMs, std::function<void(const platform::GeoPosition&)> onUpdate) override;

private:
    Mode m_mode;
    std::string m_nmeaPath;
    std::string m_deviceSourceName;
    platform::DebugLog& m_log;
    bool m_offers = false;
};

} // namespace qtplatform
