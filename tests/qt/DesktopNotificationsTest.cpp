// Alerts as desktop notifications, against a small notification server of the test's own on a private
// session bus that the test starts and stops: what Notify carries, the replacing of one notice by the next,
// Open raising the window, and the tray fallback (a log line, nothing sent) when no server answers.

#include "qt/QtDebugLog.h"
#include "qt/QtDesktopNotifications.h"

#include "PrivateSessionBus.h"
#include "QtTestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The notification server: answers Notify with an id (the replaced one when asked to replace), records
// every call, and sends ActionInvoked when the test clicks.
class NotificationServer : public QDBusVirtualObject {
public:
    // The first seven fields stand in the order of Notify's arguments, because handleMessage fills
    // them by position; moving one would shift the values. The trailing expiry timeout is not
    // kept. The id is no argument but the answer given.
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };

    explicit NotificationServer(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("notification-server"))) {
        // The object goes up before the name is claimed, so a client that finds the service also
        // finds something answering at its path.
        m_bus.registerVirtualObject(kPath, this);
        m_bus.registerService(kService);
    }
    ~NotificationServer() override {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }

    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.freedesktop.Notifications\"/>");
    }
    // Returning false leaves the message to QtDBus, which answers with an error, so members other
    // than Notify are not recorded. Returning true means the reply has been dealt with here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify")) {
            return false;
        }
        const QList<QVariant> a = message.arguments();
        // value(i) gives an invalid QVariant past the end, so a short message yields empty fields
        // and zeros. The hints arrive as a still marshalled D-Bus map, hence qdbus_cast and not
        // toMap.
        Call call{a.value(0).toString(),
                  a.value(1).toUInt(),
                  a.value(2).toString(),
                  a.value(3).toString(),
                  a.value(4).toString(),
                  a.value(5).toStringList(),
                  qdbus_cast<QVariantMap>(a.value(6)),
                  0};
        // A new notice takes the next number and a replacement keeps its own: from 40, the first
        // gets 41, replacing 41 answers 41 again without moving the counter, and the next new one
        // gets 42.
        call.id = call.replacesId != 0 ? call.replacesId : ++m_lastId;
        calls.push_back(call);
        connection.send(message.createReply(QVariant::fromValue(call.id)));
        return true;
    }
    // The id is not checked against the recorded calls, so a test can also click a notice that was
    // never shown.
    void click(uint id, const QString& actionKey) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kPath, QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << actionKey;
        m_bus.send(signal);
    }

    std::vector<Call> calls;

private:
    QDBusConnection m_bus;
    // Counting up from here keeps the first ids clear of 0, which in Notify means that nothing is
    // replaced.
    uint m_lastId = 40;
};

class DesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is needed (scripts/packages.txt)";
        }
    }
    // connectToBus returns the existing connection when the name is already in use, so one left
    // behind would tie the next test to this test's bus.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("notification-client")); }
    // The callback holds the fixture's pointer, so the notifications object must not outlive the
    // fixture; the tests keep it local to their bodies.
    qtplatform::QtDesktopNotifications::BusOpener opener() {
        return [this] {
            ++busOpened;
            return QDBusConnection::connectToBus(bus.address(), QStringLiteral("notification-client"));
        };
    }
    bool logHas(const std::string& part) {
        const auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    qttest::PrivateSessionBus bus;
    qtplatform::QtDebugLog log{false};
    int busOpened = 0;
};

TEST_F(DesktopNotificationsTest, aNoticeCarriesTheAppItsIconAndEntryAndTheNextReplacesIt) {
    NotificationServer server(bus.address());
    qtplatform::QtDesktopNotifications notifications(log, opener(), "Nova Lark fan app",
                                                     "org.novalark.FanApp");
    EXPECT_EQ(busOpened, 0) << "the bus waits for the first notice";
    notifications.show({"New song", "Paper Moons is out"});
    // The second notice can only name the first as replaced once the server's id has come back.
    ASSERT_TRUE(qttest::waitUntil([&] { return notifications.shownId() != 0; }));
    notifications.show({"Tour", "Dates are out"});
    // Here the wait is on the server's list, since shownId is already non-zero and would end it at
    // once.
    ASSERT_TRUE(qttest::waitUntil([&] { return server.calls.size() == 2; }));
    EXPECT_EQ(busOpened, 1);

    // The reference is taken after the last expected call, as another push_back could move the
    // elements.
    const NotificationServer::Call& first = server.calls[0];
    EXPECT_EQ(first.appName, "Nova Lark fan app");
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.icon, "org.novalark.FanApp");
    EXPECT_EQ(first.summary, "New song");
    EXPECT_EQ(first.body, "Paper Moons is out");
    EXPECT_EQ(first.actions, (QStringList{"default", "Open"}));
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "org.novalark.FanApp");
    EXPECT_EQ(server.calls[1].replacesId, first.id) << "the next alert takes the place of the first";
    EXPECT_EQ(server.calls[1].summary, "Tour");
    EXPECT_FALSE(logHas("no notification server"));
}

TEST_F(DesktopNotificationsTest, openingTheNoticeRaisesTheWindowAndAnotherNoticesClickDoesNot) {
    NotificationServer server(bus.address());
    qtplatform::QtDesktopNotifications notifications(log, opener(), "Nova Lark fan app",
                                                     "org.novalark.FanApp");
    QWidget window;
    notifications.setWindow(&window);
    notifications.show({"New song", "Paper Moons is out"});
    ASSERT_TRUE(qttest::waitUntil([&] { return notifications.shownId() != 0; }));

    // With 41 on show this clicks 42.
    server.click(notifications.shownId() + 1, "default");
    // That nothing happens cannot be polled for, so the signal gets a fixed time to arrive.
    qttest::spin(300);
    EXPECT_FALSE(window.isVisible()) << "a click on some other app's notice";
    server.click(notifications.shownId(), "default");
    EXPECT_TRUE(qttest::waitUntil([&] { return window.isVisible(); }));
    EXPECT_TRUE(logHas("the alert was opened from the desktop"));
}

TEST_F(DesktopNotificationsTest, withNoServerTheNoticeGoesToTheTrayAndTheLogSaysSoOnce) {
    qtplatform::QtDesktopNotifications notifications(log, opener(), "Nova Lark fan app",
                                                     "org.novalark.FanApp");
    notifications.show({"New song", "Paper Moons is out"});
    // The bus itself runs here, but nobody owns the notification name on it.
    ASSERT_TRUE(qttest::waitUntil([&] { return logHas("no notification server answers"); }));
    // A second notice gives the log line a chance to repeat, and the pause below lets a late one
    // show up in the count.
    notifications.show({"Tour", "Dates are out"});
    qttest::spin(500);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("no notification server") != std::string::npos; }),
              1);
    EXPECT_EQ(notifications.shownId(), 0u);
}

} // namespace
