/*
 * Settles once, in the constructor, whether positions are offered, then builds a fresh Qt source
 * for each subscription. The constructor keeps only the absolute log path or the device source's
 * name; subscribe() makes its source from that, so subscriptions share none. Fixes pass from the
 * source through the event loop to the caller's callback as plain latitude and longitude, until
 * the subscription is destroyed. A log or service that appears after construction is not noticed.
 */
#include "qt/QtPositionSource.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>

namespace qtplatform {

namespace {

constexpr const char* kGeoclueService = "org.freedesktop.GeoClue2";

bool geoclueReachable() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    if (bus.interface()->isServiceRegistered(kGeoclueService).value()) {
        return true;
    }
    // A service started on demand has no registered name until it is first called, so a missing
    // registration alone does not mean no.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kGeoclueService);
}

class QtPositionSubscription : public platform::PositionSubscription {
public:
    QtPositionSubscription(std::unique_ptr<QFile> file, std::unique_ptr<QGeoPositionInfoSource> source,
                           int intervalMs, std::function<void(const platform::GeoPosition&)> onUpdate)
        : m_file(std::move(file)), m_source(std::move(source)), m_onUpdate(std::move(onUpdate)) {
        m_source->setUpdateInterval(intervalMs);
        // Queued: nothing may arrive inside subscribe(), and a replayed log may report its first fix at once.
        QObject::connect(
            m_source.get(), &QGeoPositionInfoSource::positionUpdated, &m_context,
            [this](const QGeoPositionInfo& info) {
                const QGeoCoordinate c = info.coordinate();
                // A fix with a missing or out-of-range latitude or longitude is dropped.
                if (c.isValid() && m_onUpdate) {
                    m_onUpdate(platform::GeoPosition{c.latitude(), c.longitude()});
                }
            },
            Qt::QueuedConnection);
        m_source->startUpdates();
    }
    ~QtPositionSubscription() override { m_source->stopUpdates(); }

private:
    // Receiver of the queued connection: fixes still queued when it is destroyed are dropped by
    // Qt, so the lambda does not run on a dead subscription.
    QObject m_context;
    // Declared before m_source and so destroyed after it: the replay source reads this file
    // without owning it. Null for a device source.
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    std::function<void(const platform::GeoPosition&)> m_onUpdate;
};

} // namespace

QtPositionSource::QtPositionSource(Mode mode, std::string nmeaPath, platform::DebugLog& log)
    : m_mode(mode), m_nmeaPath(std::move(nmeaPath)), m_log(log) {
    switch (m_mode) {
    case Mode::None:
        break;
    case Mode::Replay: {
        // The replay source needs an absolute path; a relative one is taken from the working folder.
        m_nmeaPath = QFileInfo(QString::fromStdString(m_nmeaPath)).absoluteFilePath().toStdString();
        // Checks readability only; subscribe() opens the file itself and can still fail.
        m_offers = QFileInfo(QString::fromStdString(m_nmeaPath)).isReadable();
        if (!m_offers) {
            m_log.write("position", "NMEA log " + m_nmeaPath + " cannot be read; no position is offered");
        }
        break;
    }
    case Mode::Device: {
        // The probe serves only to learn the source's name and goes at the end of this case.
        std::unique_ptr<QGeoPositionInfoSource> probe(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!probe) {
            m_log.write("position", "the device has no position source");
            break;
        }
        m_deviceSourceName = probe->sourceName().toStdString();
        m_offers = m_deviceSourceName != "geoclue2" || geoclueReachable();
        if (!m_offers) {
            m_log.write("position", "geoclue is not running; no position is offered");
        }
        break;
    }
    }
}

std::unique_ptr<platform::PositionSubscription>
QtPositionSource::subscribe(int intervalMs, std::function<void(const platform::GeoPosition&)> onUpdate) {
    // Mode::None ends here too, so the else branch below runs only for a device source that the
    // probe has named.
    if (!m_offers) {
        return nullptr;
    }
    std::unique_ptr<QFile> file;
    std::unique_ptr<QGeoPositionInfoSource> source;
    if (m_mode == Mode::Replay) {
        file = std::make_unique<QFile>(QString::fromStdString(m_nmeaPath));
        if (!file->open(QIODevice::ReadOnly)) {
            m_log.write("position", "NMEA log " + m_nmeaPath + " cannot be opened");
            return nullptr;
        }
        // SimulationMode paces the fixes by the log's own times; RealTimeMode would deliver them
        // as fast as the file reads.
        auto nmea = std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        nmea->setDevice(file.get());
        source = std::move(nmea);
    } else {
        source.reset(
            QGeoPositionInfoSource::createSource(QString::fromStdString(m_deviceSourceName), nullptr));
        if (!source) {
            m_log.write("position", "position source " + m_deviceSourceName + " cannot be created");
            return nullptr;
        }
    }
    return std::make_unique<QtPositionSubscription>(std::move(file), std::move(source), intervalMs,
                                                    std::move(onUpdate));
}

} // namespace qtplatform
