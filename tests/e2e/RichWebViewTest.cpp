// The rich web view on the real web engine module, over a window of its own, against pages served on
// loopback by the test.

#include "platform/stage/Stage.h"
#include "qt/AutomationDriver.h"
#include "qt/QtDebugLog.h"
#include "qt/QtPlatform.h"
#include "qt/QtRichWebViews.h"
#include "qt/QtSystemBrowser.h"
#include "qt/StageWidget.h"
#include "qt/network/AutomationServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The process's scratch folder, removed only after the application.
QString g_scratch;

// A fresh folder for one test inside the scratch folder, left for the scratch folder to remove.
QString newStorageFolder() {
    // QTemporaryDir replaces XXXXXX with random letters, so two calls in one run never share a
    // folder. The local object dies on return, and with auto-removal on it would delete the folder
    // before the caller could use the path.
    QTemporaryDir storage(QDir(g_scratch).filePath("storage-XXXXXX"));
    storage.setAutoRemove(false);
    return storage.path();
}

using namespace std::chrono_literals;

// Waits by running the Qt event loop on the calling thread, so callbacks that change what the
// condition reads can arrive in between. The condition is tested before the deadline: one that
// already holds returns true even with a zero timeout. A condition that is always false makes this
// a plain delay that still handles events.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would take a whole core from the engine it waits for.
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Two pages on 127.0.0.1: the first one logs to its console, and again once it has painted, and is one big
// link to the second.
class PageServer {
public:
    // The port is bound here and only the serving moves to the thread, so url() has the real port
    // as soon as the constructor returns. The routes are registered first, before any request can
    // be handled.
    PageServer() {
        m_server.Get("/first", [](const httplib::Request&, httplib::Response& res) {
            // The link is fixed and fills the viewport, so a tap anywhere on the page hits it.
            // With buffered set, the observer is also told of a paint that came before it was
            // created, so the 'painted' line is not missed.
            res.set_content(
                "<html><body style='margin:0'>"
                "<a href='/second' style='display:block;width:100%;height:100%;position:fixed'>next</a>"
                "<script>console.log('hello from the page');"
                "new PerformanceObserver(() => console.log('painted'))"
                ".observe({type: 'paint', buffered: true});</script></body></html>",
                "text/html");
        });
        m_server.Get("/second", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>second</body></html>", "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // stop() makes listen_after_bind() return, which lets join() finish. Destroying a thread that
    // is still joinable would end the process.
    ~PageServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class RichWebViewTest : public ::testing::Test {
protected:
    // The window is shown before the views get it: engineInput() accepts only a visible child, and
    // a child of a hidden window never counts as visible.
    RichWebViewTest() : m_browser(true, m_log), m_views(m_log, m_browser, ARTIST_RICH_WEB_MODULE_PATH) {
        m_window.resize(360, 640);
        m_window.show();
        m_views.setWindow(&m_window);
    }

    // The widget the engine takes input in, under the view that covers the window.
    QWidget* engineInput() const {
        // The view is matched by class name, which spares the test any web engine type; the module
        // is given to the views as a path. The engine handles input in the view's focus proxy, so
        // synthetic events go there, and to the view itself if it has no proxy. Null means that no
        // visible view is in the window.
        for (QWidget* child : m_window.findChildren<QWidget*>()) {
            if (child->inherits("QWebEngineView") && child->isVisible()) {
                return child->focusProxy() ? child->focusProxy() : child;
            }
        }
        return nullptr;
    }
    // Climbs from the input widget to the view around it, so both helpers speak of the same view,
    // and both give null once it is gone or hidden.
    QWidget* engineView() const {
        QWidget* input = engineInput();
        while (input && !input->inherits("QWebEngineView")) {
            input = input->parentWidget();
        }
        return input;
    }

    // The order of these members matters: m_views is built from the log and the browser and points
    // at the window, so it comes after all three and is destroyed before them.
    qtplatform::QtDebugLog m_log{false};
    qtplatform::QtSystemBrowser m_browser;
    QWidget m_window;
    qtplatform::QtRichWebViews m_views;
    PageServer m_pages;
};

TEST_F(RichWebViewTest, coversTheWindowReportsPageEventsAndTheBackKeyWalksHistoryThenCloses) {
    std::unique_ptr<platform::RichWebView> view = m_views.create();
    ASSERT_TRUE(m_views.current()) << "the web engine module did not load";
    EXPECT_FALSE(view->sdkVersion().empty());

    std::vector<std::string> events;
    platform::RichWebEvents handlers;
    handlers.pageStarted = [&] { events.push_back("started"); };
    handlers.pageFinished = [&] { events.push_back("finished"); };
    handlers.pageProgress = [&](int percent) { events.push_back("progress " + std::to_string(percent)); };
    handlers.messageReceived = [&](const std::string& message) { events.push_back("message " + message); };
    handlers.touch = [&](double x, double y) {
        events.push_back("touch " + std::to_string(static_cast<int>(x)) + "," +
                         std::to_string(static_cast<int>(y)));
    };
    // The view only reports the key; this handler decides. On /second there is history, so the
    // first Escape goes back; on /first there is none, so the next one closes the view.
    handlers.backKey = [&] {
        events.push_back("back");
        if (view->canGoBack()) {
            view->goBack();
        } else {
            view->close();
        }
    };
    view->setEvents(std::move(handlers));
    view->apply(platform::RichWebSettings{});
    view->open(m_pages.url("/first"), 0, 0, m_views.screenWidthPx(), m_views.screenHeightPx());
    EXPECT_TRUE(view->isOpen());

    auto seen = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    };
    // Both are awaited because the console line and the end of the load may come in either order.
    ASSERT_TRUE(spinUntil([&] { return seen("finished") && seen("message hello from the page"); }, 30s));
    EXPECT_EQ(events.front(), "started");
    EXPECT_TRUE(seen("progress 100"));

    ASSERT_TRUE(engineView());
    EXPECT_EQ(engineView()->geometry(), m_window.rect());
    m_window.resize(400, 700);
    // No events are processed between the resize and this check, so the view has to follow the
    // window within resize() itself.
    EXPECT_EQ(engineView()->geometry(), m_window.rect());

    // A tap on the link: the touch is reported and the second page joins the history. A tap before the
    // page's first paint, which on a busy machine can come well after its load, may be lost.
    const qreal ratio = engineView()->devicePixelRatioF();
    ASSERT_TRUE(spinUntil(
        [&] { return seen("message painted") && engineInput() && engineInput()->isVisible(); }, 15s));
    // The click is given in logical pixels while the touch event reports device pixels: at a ratio
    // of 2, a click at 40,30 must be reported as "touch 80,60". The input widget is looked up
    // again at each use, so no pointer to it is kept across a page change.
    QTest::mouseClick(engineInput(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // The history takes the new entry a moment before the view names its address.
    ASSERT_TRUE(spinUntil(
        [&] {
            return view->canGoBack() &&
                   m_views.current()->url().toStdString().find("/second") != std::string::npos;
        },
        15s))
        << m_views.current()->url().toStdString();
    EXPECT_TRUE(
        seen("touch " + std::to_string(qRound(40 * ratio)) + "," + std::to_string(qRound(30 * ratio))));

    // Escape is the back key: first back to the first page, then the view closes.
    QTest::keyClick(engineInput(), Qt::Key_Escape);
    // Waiting for canGoBack() to turn false matters for the next key: while it is still true, the
    // second Escape would go back instead of closing.
    ASSERT_TRUE(spinUntil(
        [&] {
            return !view->canGoBack() &&
                   m_views.current()->url().toStdString().find("/first") != std::string::npos;
        },
        15s))
        << m_views.current()->url().toStdString();
    EXPECT_TRUE(view->isOpen());
    ASSERT_TRUE(spinUntil([&] { return engineInput() != nullptr; }, 5s));
    QTest::keyClick(engineInput(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !view->isOpen(); }, 5s));
    // Exactly two, one for each Escape: a key handled both by the engine's widget and by the
    // window would be counted twice.
    EXPECT_EQ(std::count(events.begin(), events.end(), "back"), 2);
    EXPECT_TRUE(spinUntil([&] { return engineView() == nullptr; }, 5s))
        << "the closed view still covers the window";

    // After close nothing more is reported.
    const std::size_t before = events.size();
    // With the view closed there is no input widget to send a key to, so the back key is raised
    // directly on the current view.
    m_views.current()->pressBackKey();
    spinUntil([] { return false; }, 200ms);
    EXPECT_EQ(events.size(), before);
}

TEST_F(RichWebViewTest, altLeftOnTheWindowIsTheBackKeyAndTheBarClosesTheViewAtOnce) {
    std::unique_ptr<platform::RichWebView> view = m_views.create();
    ASSERT_TRUE(m_views.current()) << "the web engine module did not load";
    int backKeys = 0;
    platform::RichWebEvents handlers;
    handlers.backKey = [&] { ++backKeys; };
    // This handler counts and does nothing else, so the view has to stay open through both keys
    // below.
    view->setEvents(std::move(handlers));
    view->open(m_pages.url("/first"), 0, 0, m_views.screenWidthPx(), m_views.screenHeightPx());

    // The keyboard may be anywhere in the window: the view covers the app, so its back key is the view's.
    QTest::keyClick(&m_window, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(&m_window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return backKeys == 2; }, 5s)) << backKeys;
    EXPECT_TRUE(view->isOpen()) << "the owner decides what the back key does";

    auto* bar = m_window.findChild<QWidget*>("richWebBar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), m_window.width());
    auto* close = bar->findChild<QAbstractButton*>("richWebClose");
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !view->isOpen(); }, 5s));
    EXPECT_TRUE(spinUntil([&] { return m_window.findChild<QWidget*>("richWebBar") == nullptr; }, 5s));
    // Still 2: the close button closes the view without passing through the back key handler.
    EXPECT_EQ(backKeys, 2);
}

TEST_F(RichWebViewTest, zoomByControlWheelLeavesThePageAtItsSize) {
    std::unique_ptr<platform::RichWebView> view = m_views.create();
    ASSERT_TRUE(m_views.current()) << "the web engine module did not load";
    bool finished = false;
    platform::RichWebEvents handlers;
    handlers.pageFinished = [&] { finished = true; };
    view->setEvents(std::move(handlers));
    view->apply(platform::RichWebSettings{});
    view->open(m_pages.url("/second"), 0, 0, m_views.screenWidthPx(), m_views.screenHeightPx());
    ASSERT_TRUE(spinUntil([&] { return finished && engineInput(); }, 30s));

    for (int step = 0; step < 5; ++step) {
        // An angle delta of 120 is one notch of a common mouse wheel, and with Control held it is
        // the usual zoom gesture. sendEvent delivers before it returns, so the event can live on
        // the stack.
        QWheelEvent wheel(QPointF(50, 50), engineInput()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(engineInput(), &wheel);
        QTest::keyClick(engineInput(), Qt::Key_Plus, Qt::ControlModifier);
    }
    // The engine may act on input later, so a check made at once could pass before a zoom had
    // taken effect.
    spinUntil([] { return false; }, 300ms);
    // Read by property name, again without the engine's type. A missing property would read as 0
    // and fail the check rather than pass it.
    EXPECT_DOUBLE_EQ(engineView()->property("zoomFactor").toDouble(), 1.0);
}

// One page, served on 127.0.0.1 until the server goes.
class OnePageServer {
public:
    explicit OnePageServer(std::string html) {
        // The handler owns the page text, so it lasts as long as the server does.
        m_server.Get("/page", [html = std::move(html)](const httplib::Request&, httplib::Response& res) {
            res.set_content(html, "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~OnePageServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/page"; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// A page that tries to drive the automation port as any site could: a no-cors fetch POST whose body holds
// command lines, and a text/plain form posted into a frame, whose one field makes a command line.
std::string hostilePage(int automationPort, const std::string& fetchShot, const std::string& formShot) {
    // A text/plain form sends its field as name=value. The name ends inside an open "pad" string
    // and the value closes it, so the body reads {"cmd":"screenshot","file":"...","pad":"="}, a
    // complete JSON line with the equals sign harmlessly inside the string. The file paths are
    // inserted unescaped and so must hold no quotes or backslashes.
    const std::string target = "http://127.0.0.1:" + std::to_string(automationPort) + "/";
    // The form posts into the iframe, so its answer does not replace the page and the script can
    // go on logging. The fetch body starts with a line break, which puts each command on a line of
    // its own. Either outcome of the fetch logs a message, so the test can wait for it to end.
    return "<html><body><iframe name='sink'></iframe>"
           "<form id='form' method='post' enctype='text/plain' target='sink' action='" +
           target + "'><input type='hidden' name='{\"cmd\":\"screenshot\",\"file\":\"" + formShot +
           "\",\"pad\":\"' value='\"}'></form><script>"
           "fetch('" +
           target +
           "', {method: 'POST', mode: 'no-cors', body: '\\n{\"cmd\":\"press\",\"path\":\"Screen/go\"}\\n"
           "{\"cmd\":\"screenshot\",\"file\":\"" +
           fetchShot +
           "\"}\\n'})"
           ".then(() => console.log('fetch answered'), () => console.log('fetch failed'));"
           "document.getElementById('form').submit();"
           "console.log('form sent');"
           "</script></body></html>";
}

class HostilePageTest : public RichWebViewTest {
protected:
    // platformOptions() runs before the members of this class exist, so it must not use them; it
    // needs only the scratch folder.
    HostilePageTest() : m_platform(platformOptions()) {
        // The clip and button names have to match the path "Screen/go" that the page's press
        // command carries; otherwise a command that did run would press nothing and the count
        // would prove nothing.
        m_layouts.add("clip Screen frames=1\n"
                      "rect - at=0,0 size=480,800 fill=#203050\n"
                      "button go at=20,100 size=200,60 fill=#d04a2a text=\"Go\"\n",
                      "screen.layout");
        m_stage = std::make_unique<stage::Stage>(m_platform.platform(), m_layouts, m_registry);
        m_root = m_stage->setRoot("Screen");
        m_stageWidget = std::make_unique<qtplatform::StageWidget>(*m_stage);
        m_stageWidget->show();
        m_driver = std::make_unique<qtplatform::AutomationDriver>(*m_stageWidget, m_platform);
        m_server = std::make_unique<qtplatform::AutomationServer>(m_driver->commands(), m_platform.log);
        QString error;
        // Port 0 asks the system for a free port, which port() gives afterwards. The result is
        // kept for the test to assert, since a fatal assertion cannot be used in a constructor.
        m_listening = m_server->listen(0, error);
    }

    qtplatform::QtPlatformOptions platformOptions() {
        qtplatform::QtPlatformOptions options;
        options.dataDir = newStorageFolder().toStdString();
        options.positionMode = qtplatform::QtPositionSource::Mode::None;
        options.recordBrowser = true;
        options.useKeychain = false;
        return options;
    }

    // Each object is built on earlier ones, so destruction in reverse order takes the server down
    // first, then the driver, the widget and the stage, with the platform last. m_root is a plain
    // pointer that this fixture does not own.
    qtplatform::QtPlatform m_platform;
    stage::LayoutLibrary m_layouts;
    stage::ClipRegistry m_registry;
    std::unique_ptr<stage::Stage> m_stage;
    stage::Clip* m_root = nullptr;
    std::unique_ptr<qtplatform::StageWidget> m_stageWidget;
    std::unique_ptr<qtplatform::AutomationDriver> m_driver;
    std::unique_ptr<qtplatform::AutomationServer> m_server;
    bool m_listening = false;
};

TEST_F(HostilePageTest, aFetchAndAFormPostFromAPageRunNoAutomationCommand) {
    ASSERT_TRUE(m_listening);
    ASSERT_TRUE(m_root);
    int presses = 0;
    m_root->onClick("go", [&] { ++presses; });
    // A fresh folder, so a screenshot found there at the end can only come from this test.
    const QString folder = newStorageFolder();
    const std::string fetchShot = (folder + "/fetch.png").toStdString();
    const std::string formShot = (folder + "/form.png").toStdString();
    // The page has the automation port written into it, so it can be made only once that server is
    // listening.
    OnePageServer page(hostilePage(m_server->port(), fetchShot, formShot));

    std::unique_ptr<platform::RichWebView> view = m_views.create();
    ASSERT_TRUE(m_views.current()) << "the web engine module did not load";
    std::vector<std::string> messages;
    platform::RichWebEvents handlers;
    handlers.messageReceived = [&](const std::string& message) { messages.push_back(message); };
    view->setEvents(std::move(handlers));
    view->open(page.url(), 0, 0, m_views.screenWidthPx(), m_views.screenHeightPx());
    auto said = [&](const std::string& message) {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    };
    // Counts matching lines in a copy of the log, so both iterators belong to the same list. It
    // depends on the wording of the log line: if that changes, the wait below runs out.
    auto refusals = [&] {
        const auto lines = m_platform.log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("automation: a connection was closed") != std::string::npos;
        });
    };
    // Both reached the port and were turned away; a moment more for anything queued behind them.
    ASSERT_TRUE(spinUntil([&] { return said("form sent") && refusals() >= 2; }, 30s)) << refusals();
    // A no-cors fetch may end either way when its connection is closed, so both outcomes are
    // accepted; what matters is that it is over before the files and presses are checked.
    ASSERT_TRUE(spinUntil([&] { return said("fetch answered") || said("fetch failed"); }, 15s));
    spinUntil([] { return false; }, 1s);
    EXPECT_FALSE(std::filesystem::exists(fetchShot)) << "the fetch took a screenshot";
    EXPECT_FALSE(std::filesystem::exists(formShot)) << "the form took a screenshot";
    EXPECT_EQ(presses, 0) << "the fetch pressed a button";
}

} // namespace

int main(int argc, char** argv) {
    // A private cache and runtime folder; offscreen unless told otherwise; the engine's sandbox off only as
    // root.
    QTemporaryDir scratch;
    // The folder object is declared before the application and so is destroyed after it, when the
    // application no longer uses the files inside.
    g_scratch = scratch.path();
    qputenv("XDG_CACHE_HOME", QDir(scratch.path()).filePath("cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir(scratch.path()).mkdir("runtime");
        // A runtime folder is expected to be open to its owner alone, and Qt complains about wider
        // permissions.
        QFile::setPermissions(QDir(scratch.path()).filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QDir(scratch.path()).filePath("runtime").toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Chromium does not start as root with its sandbox on, as is common in containers.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // Qt reads this attribute and the variables above while the application is being built, so all
    // of them must be set before it. The web engine needs the shared contexts when its module is
    // loaded after that point.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
