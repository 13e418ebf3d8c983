/*
 * Tests the automation channel from the socket to the stage: a client sends JSON lines, the server
 * checks the secret and passes commands to the driver, which works the widget, and one JSON line
 * answers each. In the fixture the server runs on the test's own event loop, so a client must wait
 * on a worker thread while that loop is kept going. Other tests start the app as a process of its
 * own, where the client may block directly, or use the driver without a server.
 */
#include "qt/network/AutomationServer.h"

#include "StageFixtureQt.h"
#include "platform/stage/ScrollView.h"
#include "qt/AutomationDriver.h"
#include "qt/StageWidget.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A line-protocol client on a blocking socket, run from a worker thread while the test's thread keeps the
// app's event loop going. Every read is bounded.
class LineClient {
public:
    // Connects on the calling thread without harm to the event loop: the kernel completes the
    // handshake for a listening socket before the server accepts it. A failure is not thrown but
    // kept for connected().
    explicit LineClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LineClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }

    // True when the kernel took all the bytes in one call. MSG_NOSIGNAL turns a write to a closed
    // connection into an error, where SIGPIPE would end the whole test program.
    bool send(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Every line that comes until the server closes the connection; nullopt when it is still open after
    // timeoutMs.
    std::optional<std::vector<std::string>> linesUntilClosed(int timeoutMs) {
        std::vector<std::string> lines;
        for (;;) {
            pollfd ready{m_fd, POLLIN, 0};
            // The limit starts anew with each wait, so it bounds the silence between two chunks
            // and not the whole read.
            if (::poll(&ready, 1, timeoutMs) != 1) {
                return std::nullopt;
            }
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            // Zero is an orderly close; an error such as a reset also counts as closed, since the
            // server may drop a connection with input still unread.
            if (n <= 0) {
                break;
            }
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
        // Splits only after the close, when everything has arrived. Bytes after the last newline
        // stay in the buffer and are not reported as a line.
        for (std::size_t end; (end = m_buffer.find('\n')) != std::string::npos; m_buffer.erase(0, end + 1)) {
            lines.push_back(m_buffer.substr(0, end));
        }
        return lines;
    }

    // Sends one line and reads one line back; empty when nothing came within timeoutMs.
    std::string exchange(const std::string& line, int timeoutMs = 10000) {
        const std::string out = line + "\n";
        // A send that fails or is cut short returns at once, since no answer could be expected for
        // half a line.
        if (::send(m_fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
            return {};
        }
        return readLine(timeoutMs);
    }
    // Looks in the buffer before it waits. One read may bring several lines, and the later ones
    // are kept for the next call; waiting first could time out with a full line already at hand.
    // An empty result means silence or a closed connection, but an empty line looks the same.
    std::string readLine(int timeoutMs) {
        for (;;) {
            if (auto end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, timeoutMs) != 1) {
                return {};
            }
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return {};
            }
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::string m_buffer;
};

// Text that is not a JSON object gives an empty object. Its "ok" then equals neither true nor
// false, so a check on a garbled or absent answer fails whichever way it was meant.
QJsonObject parse(const std::string& line) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

// Sends a line from a worker thread while this thread runs the event loop; bounded.
QJsonObject askLine(LineClient& client, const std::string& line) {
    // The line is copied into the task but the client is taken by reference. That holds because
    // the future of std::async waits for its task when it is destroyed, so the worker cannot
    // outlive this call.
    auto answer = std::async(std::launch::async, [&client, line] { return client.exchange(line); });
    // The client gives up after 10 seconds of silence, within the 15 allowed here, so a server
    // that does not answer shows up as an empty line and not as a hang.
    EXPECT_TRUE(qttest::waitUntil(
        [&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 15000))
        << "no answer to " << line;
    if (answer.wait_for(std::chrono::seconds(15)) != std::future_status::ready) {
        return {};
    }
    return parse(answer.get());
}

// The compact form has no line breaks. An indented one would reach the server as several lines,
// each taken for a command.
QJsonObject ask(LineClient& client, const QJsonObject& command) {
    return askLine(client, QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString());
}

// Reads from a worker thread while this thread runs the event loop; nullopt when the server keeps the
// connection open.
std::optional<std::vector<std::string>> linesUntilClosed(LineClient& client) {
    auto closed = std::async(std::launch::async, [&client] { return client.linesUntilClosed(10000); });
    EXPECT_TRUE(qttest::waitUntil(
        [&] { return closed.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 15000));
    // Waits for the worker if it is still reading, so the client is free again when this returns.
    return closed.get();
}

// Gives the line without its newline: exchange() adds one, and a test that sends raw bytes has to
// add its own.
std::string helloLine(const QByteArray& secret) {
    return QJsonDocument(QJsonObject{{"cmd", "hello"}, {"secret", QString::fromLatin1(secret)}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// The screen holds one control for each answer the tests want: cover has the same rectangle as
// under and comes after it, so it takes the taps there, hidden_btn is never shown, and msg is a
// text that cannot be typed into.
const char* kScreen = R"(
style label size=20 colour=#ffffff
clip Screen frames=2
label 2 done
rect - at=0,0 size=480,800 fill=#203050
text msg at=20,20 size=440,30 style=label text="Welcome"
button go frames=1 at=20,100 size=200,60 fill=#d04a2a text="Go"
button under at=20,200 size=200,60 fill=#00aa00 text="Under"
button cover at=20,200 size=200,60 fill=#aa0000 text="Cover"
button hidden_btn at=20,300 size=100,40 fill=#777777 hidden
input email at=20,400 size=300,40 style=label
input password_txt at=20,460 size=300,40 style=label password
clip panel at=0,600 class=Panel
)";

// The knob sits at the clip's origin, so after a drag its position equals the distance moved.
const char* kPanel = R"(
clip Panel frames=3
label 3 end
button knob at=0,0 size=40,40 fill=#ffffff
)";

class AutomationTest : public QtStageFixture {
protected:
    void SetUp() override {
        addLayout(kScreen);
        addLayout(kPanel);
        root = start("Screen");
        ASSERT_TRUE(root);
        widget = std::make_unique<qtplatform::StageWidget>(*stageUnderTest);
        widget->resize(240, 400); // half the design size: every tap goes through the scaling
        widget->show();
        driver = std::make_unique<qtplatform::AutomationDriver>(*widget, platform);
        server = std::make_unique<qtplatform::AutomationServer>(driver->commands(), platform.log);
        QString error;
        // Port 0 lets the system pick a free one, so test programs can run side by side; port()
        // tells the client which it was.
        ASSERT_TRUE(server->listen(0, error)) << error.toStdString();
        client = std::make_unique<LineClient>(server->port());
        ASSERT_TRUE(client->connected());
        // The greeting is done here once, so the tests' own commands are accepted from the first
        // line on.
        ASSERT_EQ(askLine(*client, helloLine(server->secret()))["ok"], true);
    }

    stage::Clip* root = nullptr;
    // Each of these uses the one declared before it, the client through the port. Members are
    // destroyed in reverse order, so the connection goes first, then the server, the driver and
    // the widget.
    std::unique_ptr<qtplatform::StageWidget> widget;
    std::unique_ptr<qtplatform::AutomationDriver> driver;
    std::unique_ptr<qtplatform::AutomationServer> server;
    std::unique_ptr<LineClient> client;
};

TEST_F(AutomationTest, getAndTreeDescribeWhatIsOnScreen) {
    auto text = ask(*client, {{"cmd", "get"}, {"path", "Screen/msg"}});
    EXPECT_EQ(text["ok"], true);
    EXPECT_EQ(text["kind"], "text");
    EXPECT_EQ(text["text"], "Welcome");
    EXPECT_EQ(text["visible"], true);

    auto clip = ask(*client, {{"cmd", "get"}, {"path", "Screen/panel"}});
    EXPECT_EQ(clip["kind"], "clip");
    EXPECT_EQ(clip["frame"], 1);
    EXPECT_EQ(clip["class"], "Panel");
    // The panel's one label is on frame 3, and on frame 1 there is none to report, so the field is
    // there but empty.
    EXPECT_EQ(clip["label"], "");
    EXPECT_EQ(ask(*client, {{"cmd", "get"}, {"path", "Screen/go"}})["text"], "Go");
    EXPECT_EQ(ask(*client, {{"cmd", "get"}, {"path", "Screen/hidden_btn"}})["visible"], false);

    auto missing = ask(*client, {{"cmd", "get"}, {"path", "Screen/nothing"}});
    EXPECT_EQ(missing["ok"], false);
    EXPECT_TRUE(missing["error"].toString().contains("Screen/nothing"));

    auto tree = ask(*client, {{"cmd", "tree"}});
    ASSERT_EQ(tree["ok"], true);
    const QJsonObject top = tree["root"].toObject();
    EXPECT_EQ(top["name"], "Screen");
    EXPECT_EQ(top["path"], "Screen");
    EXPECT_EQ(top["class"], "Screen");
    QJsonObject panel;
    // Looks for the panel by name, so the test does not depend on where it stands among the
    // children.
    for (const auto& child : top["children"].toArray()) {
        if (child.toObject()["name"] == "panel") {
            panel = child.toObject();
        }
    }
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_EQ(panel["children"].toArray().size(), 1);
    EXPECT_EQ(panel["children"].toArray()[0].toObject()["path"], "Screen/panel/knob");
}

TEST_F(AutomationTest, pressTapsThroughThePointerPathAndRefusesWhatCannotBeTapped) {
    int goClicks = 0;
    int underClicks = 0;
    int coverClicks = 0;
    root->onClick("go", [&] { ++goClicks; });
    root->onClick("under", [&] { ++underClicks; });
    root->onClick("cover", [&] { ++coverClicks; });

    EXPECT_EQ(ask(*client, {{"cmd", "press"}, {"path", "Screen/go"}})["ok"], true);
    // The answer comes after the tap was carried out, so the count can be checked without waiting.
    EXPECT_EQ(goClicks, 1);

    struct Case {
        const char* path;
        const char* error;
    };
    // The three ways a press is refused: another control lies on top, the control is hidden, or
    // the path leads nowhere. The answer need only contain the text given here.
    for (const Case& c : {Case{"Screen/under", "covered by Screen/cover"},
                          Case{"Screen/hidden_btn", "not shown"}, Case{"Screen/none", "no control"}}) {
        SCOPED_TRACE(c.path);
        auto answer = ask(*client, {{"cmd", "press"}, {"path", c.path}});
        EXPECT_EQ(answer["ok"], false);
        EXPECT_TRUE(answer["error"].toString().contains(c.error)) << answer["error"].toString().toStdString();
    }
    EXPECT_EQ(underClicks, 0);
    // The same spot that was refused for under is accepted for cover, so it is the control on top
    // that counts and not the place.
    EXPECT_EQ(ask(*client, {{"cmd", "press"}, {"path", "Screen/cover"}})["ok"], true);
    EXPECT_EQ(coverClicks, 1);
}

TEST_F(AutomationTest, typeGoesThroughTheLineEditAndKeyReachesTheStage) {
    std::vector<int> keys;
    root->setOnKey([&](int code) { keys.push_back(code); });
    auto typed = ask(*client, {{"cmd", "type"}, {"path", "Screen/email"}, {"text", "fan@example.com"}});
    EXPECT_EQ(typed["ok"], true);
    EXPECT_EQ(typed["text"], "fan@example.com");
    EXPECT_EQ(root->input("email")->text(), "fan@example.com");
    // The text exists twice, in the stage's field and in the line edit laid over it, and both must
    // agree after typing.
    EXPECT_EQ(widget->lineEditFor(root->input("email"))->text(), "fan@example.com");
    // Typing again replaces what the field held.
    ask(*client, {{"cmd", "type"}, {"path", "Screen/password_txt"}, {"text", "old"}});
    ask(*client, {{"cmd", "type"}, {"path", "Screen/password_txt"}, {"text", "demo-pass"}});
    EXPECT_EQ(root->input("password_txt")->text(), "demo-pass");
    // A character outside the Basic Multilingual Plane arrives whole, not as two lone halves.
    EXPECT_EQ(ask(*client, {{"cmd", "type"}, {"path", "Screen/email"}, {"text", "пароль🎸"}})["text"],
              "пароль🎸");
    EXPECT_EQ(root->input("email")->text(), "пароль🎸");
    // The path exists, but it is a text and not an input, so typing is refused.
    EXPECT_EQ(ask(*client, {{"cmd", "type"}, {"path", "Screen/msg"}, {"text", "x"}})["ok"], false);

    EXPECT_EQ(ask(*client, {{"cmd", "key"}, {"code", 13}})["ok"], true);
    EXPECT_EQ(ask(*client, {{"cmd", "key"}, {"code", 65}})["ok"], true);
    EXPECT_EQ(keys, (std::vector<int>{13, 65}));
    EXPECT_EQ(ask(*client, {{"cmd", "key"}})["ok"], false);
}

// One key event per character laid the whole field out again each time: 20,000 characters took half a minute.
TEST_F(AutomationTest, typeTakesLongTextsInTimeLinearInTheirLength) {
    QString text;
    for (int i = 0; i < 20000; ++i) {
        // Every hundredth character is é, so the text is not plain ASCII; the others run through
        // the alphabet. Character 25 is z, 26 is a again and 99 is é.
        text += i % 100 == 99 ? QChar(0xe9) : QChar('a' + i % 26);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    auto typed = ask(*client, {{"cmd", "type"}, {"path", "Screen/email"}, {"text", text}});
    // The limit covers the whole round trip through the socket, not the typing alone.
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(typed["ok"], true);
    EXPECT_EQ(typed["text"].toString(), text);
    EXPECT_EQ(QString::fromStdString(root->input("email")->text()), text);

    // A control character inside the text still goes as its own key, and the text around it arrives.
    auto mixed =
        ask(*client, {{"cmd", "type"}, {"path", "Screen/email"}, {"text", "ab\tc\u00e9 \U0001F3B5d"}});
    // The Tab leaves no character behind, and what follows it still lands in the same field. The
    // last but one character is again outside the Basic Multilingual Plane.
    EXPECT_EQ(mixed["text"].toString(), QString("abc\u00e9 \U0001F3B5d"));
}

// Every line gets exactly one answer, in order, and arguments a command cannot carry out are refused.
TEST_F(AutomationTest, everyLineIsAnsweredAndBadArgumentsAreRefused) {
    struct Case {
        std::string line;
        std::string error;
    };
    // The first drag has both a bad dx and a bad ms and is answered for dx, so the distances are
    // checked before the time. The whole message is compared, so rewording one in the server means
    // changing it here.
    const std::vector<Case> cases = {
        {"", "empty line: a command is one JSON object"},
        {"   ", "empty line: a command is one JSON object"},
        {"[1, 2]", "not a JSON object"},
        {"{\"cmd\":", "not a JSON object"},
        {R"({"cmd":"drag","path":"Screen/panel/knob","dx":"x","dy":0,"ms":-5})",
         "drag needs numeric dx and dy"},
        {R"({"cmd":"drag","path":"Screen/panel/knob","dx":1,"dy":0,"ms":-5})",
         "drag ms must be a whole number from 0 to 60000"},
        {R"({"cmd":"drag","path":"Screen/panel/knob","dx":1,"dy":0,"ms":1.5})",
         "drag ms must be a whole number from 0 to 60000"},
        {R"({"cmd":"drag","path":"Screen/panel/knob","dy":0})", "drag needs numeric dx and dy"},
        {R"({"cmd":"press"})", "press needs a path"},
        {R"({"cmd":"get","path":5})", "get needs a path"},
        {R"({"cmd":"type","path":"Screen/email","text":7})", "type needs a text"},
        {R"({"cmd":"key","code":"13"})", "key needs a numeric code"},
        {R"({"cmd":"key","code":13.5})", "key needs a numeric code"},
        {R"({"cmd":"screenshot"})", "screenshot needs a file"},
        {R"({"path":"Screen/msg"})", "no cmd given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QJsonObject answer = askLine(*client, c.line);
        EXPECT_EQ(answer["ok"], false);
        EXPECT_EQ(answer["error"].toString().toStdString(), c.error);
    }
    EXPECT_EQ(ask(*client, {{"cmd", "get"}, {"path", "Screen/msg"}})["ok"], true)
        << "the connection still works";
}

// A connection that does not open with this run's secret is answered once and closed, and nothing it sent
// runs: not the command of an HTTP request's body, not a command after a wrong hello.
TEST_F(AutomationTest, aConnectionWithoutTheSecretIsClosedBeforeAnyCommandRuns) {
    int presses = 0;
    root->onClick("go", [&] { ++presses; });
    const std::string shot = dataDir.file("refused.png");
    // Both commands leave a trace if they run, a counted press and a file on disk, so their
    // absence can be checked afterwards.
    const std::string commands = R"({"cmd":"press","path":"Screen/go"})"
                                 "\n"
                                 R"({"cmd":"screenshot","file":")" +
                                 shot + "\"}\n";
    std::string nearMiss = server->secret().toStdString();
    // Changes the last character to a different one in either case: a 0 becomes 1, anything else
    // becomes 0. The length stays the same, so only a comparison of the full secret can tell them
    // apart.
    nearMiss.back() = nearMiss.back() == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string sent;
    };
    // Two of these first lines have no newline, the bare request line and the 8192 braces. The
    // server must refuse them from what has arrived, or the connection would stay open waiting for
    // the rest. The empty line is followed by a valid hello, which no longer helps: the first line
    // decides.
    const std::vector<Case> cases = {
        {"an HTTP request",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n" + commands},
        {"an HTTP request line not yet ended", "POST / HTTP/1.1"},
        {"commands without a hello", commands},
        {"a hello without a secret", "{\"cmd\":\"hello\"}\n" + commands},
        {"a hello with a wrong secret", helloLine("0123456789abcdef") + "\n" + commands},
        {"a hello one character off", helloLine(QByteArray::fromStdString(nearMiss)) + "\n" + commands},
        {"an empty first line", "\n" + helloLine(server->secret()) + "\n" + commands},
        {"a first line longer than any hello", std::string(8192, '{')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new connection for each case, since the server ends it after the refusal. The
        // fixture's own client stays open throughout.
        LineClient stranger(server->port());
        ASSERT_TRUE(stranger.connected());
        ASSERT_TRUE(stranger.send(c.sent));
        const auto lines = linesUntilClosed(stranger);
        ASSERT_TRUE(lines) << "the connection was left open";
        ASSERT_EQ(lines->size(), 1u) << "one answer, then the end";
        EXPECT_EQ(parse(lines->front())["ok"], false);
        EXPECT_TRUE(parse(lines->front())["error"].toString().contains("hello")) << lines->front();
    }
    // The refused connections' commands would have run by now, before the answer on this open one.
    EXPECT_EQ(ask(*client, {{"cmd", "get"}, {"path", "Screen/msg"}})["ok"], true);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(std::filesystem::exists(shot));

    // A second hello on an open connection is checked too: the wrong one ends it.
    EXPECT_EQ(askLine(*client, helloLine(server->secret()))["ok"], true);
    EXPECT_EQ(askLine(*client, helloLine("wrong"))["ok"], false);
    // A value means that the server closed the connection, whatever lines came before; nullopt
    // would mean it was still open.
    EXPECT_TRUE(linesUntilClosed(*client)) << "still open";
}

TEST_F(AutomationTest, eachRunHasItsOwnSecret) {
    // The secret is text, with two characters for each byte.
    EXPECT_EQ(server->secret().size(), 2 * qtplatform::AutomationServer::kSecretBytes);
    // This server never listens: the secret exists from construction on.
    qtplatform::AutomationServer other(driver->commands(), platform.log);
    EXPECT_NE(other.secret(), server->secret());
}

TEST_F(AutomationTest, dragMovesThePointerOverTime) {
    auto* knob = dynamic_cast<stage::Clip*>(root->child("panel"))->find<stage::Button>("knob");
    ASSERT_TRUE(knob);
    // The command moves only the pointer, so the knob has to begin its own drag when pressed. The
    // limits reach to 400 and 100, so a drag to 100 and 50 is not cut short.
    knob->setOnPointerDown([knob](stage::Point) { knob->startDrag({0, 0, 400, 100}); });
    auto answer =
        ask(*client, {{"cmd", "drag"}, {"path", "Screen/panel/knob"}, {"dx", 100}, {"dy", 50}, {"ms", 200}});
    EXPECT_EQ(answer["ok"], true);
    // Half scale: the pointer's design position is exact to the widget pixel, two design units.
    EXPECT_NEAR(knob->x(), 100, 2);
    EXPECT_NEAR(knob->y(), 50, 2);
}

TEST_F(AutomationTest, recordsScreenshotsAndOtherCommands) {
    const std::string file = dataDir.file("shot.png");
    auto shot = ask(*client, {{"cmd", "screenshot"}, {"file", QString::fromStdString(file)}});
    ASSERT_EQ(shot["ok"], true) << shot["error"].toString().toStdString();
    const QImage image(QString::fromStdString(file));
    ASSERT_FALSE(image.isNull());
    // The picture has the widget's size in pixels, not the 480 by 800 of the design.
    EXPECT_EQ(image.size(), QSize(240, 400));
    // Pixel 20,60 is design point 40,120, inside the button that begins at 20,100 and is 200 by
    // 60.
    EXPECT_EQ(image.pixelColor(20, 60), QColor(0xd0, 0x4a, 0x2a)) << "the go button at half scale";

    platform.browser.open("https://example.com/store?id=1", true);
    // Only the https page is listed afterwards, so an address with a script in it is not opened.
    platform.browser.open("javascript:alert(1)", false);
    auto opened = ask(*client, {{"cmd", "opened"}});
    EXPECT_EQ(opened["pages"].toArray(), QJsonArray{"https://example.com/store?id=1"});

    platform.log.write("net", "a line for the log");
    auto log = ask(*client, {{"cmd", "log"}});
    EXPECT_TRUE(log["lines"].toArray().contains("net: a line for the log"));

    // A view tracked before start() is dropped, not held back until then, so the list has just the
    // later one.
    platform.analytics.trackPageView("/dropped-before-start");
    platform.analytics.start("UA-00000000-1");
    platform.analytics.trackPageView("/background");
    EXPECT_EQ(ask(*client, {{"cmd", "pageviews"}})["pageviews"].toArray(), QJsonArray{"/background"});

    EXPECT_EQ(ask(*client, {{"cmd", "what"}})["ok"], false);
    EXPECT_EQ(askLine(*client, "not json")["error"], "not a JSON object");
    EXPECT_EQ(ask(*client, {{"cmd", "quit"}})["ok"], true);
    // Quitting is a request noted on the lifecycle, and the answer still reaches the client.
    EXPECT_TRUE(platform.lifecycle.quitRequested());
}

TEST_F(AutomationTest, soundsListsEveryLiveSoundWithItsState) {
    std::ifstream in(std::string(ARTIST_TEST_SOUNDS_DIR) + "/tone-v2.mp3", std::ios::binary);
    // The route below holds a reference to these bytes. They are declared before the server, so
    // they outlive it.
    const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(mp3.empty());
    qttest::LocalServer files;
    files.routes().Get("/song.mp3", [&mp3](const httplib::Request&, httplib::Response& res) {
        res.set_content(mp3, "audio/mpeg");
    });
    files.start();
    EXPECT_EQ(ask(*client, {{"cmd", "sounds"}})["sounds"].toArray(), QJsonArray{});

    auto playing = platform.platform().sounds.createSound();
    // Nothing is served under its address, so this sound fails while the other plays. The list
    // keeps the order of creation, which the checks by index rely on.
    auto failing = platform.platform().sounds.createSound();
    playing->load(files.url("/song.mp3"), 1000);
    playing->setPan(-0.5);
    playing->play(0);
    failing->load(files.url("/missing.mp3"), 1000);
    // Waits for both outcomes, since loading, decoding and failing take place while the event loop
    // runs. Past 100 ms there has been sound to measure a peak from.
    ASSERT_TRUE(qttest::waitUntil(
        [&] { return playing->positionMs() > 100 && failing->phase() == platform::PlaybackPhase::Failed; }));

    auto answer = ask(*client, {{"cmd", "sounds"}});
    ASSERT_EQ(answer["ok"], true);
    const QJsonArray list = answer["sounds"].toArray();
    ASSERT_EQ(list.size(), 2);
    const QJsonObject first = list[0].toObject();
    EXPECT_EQ(first["url"], QString::fromStdString(files.url("/song.mp3")));
    EXPECT_EQ(first["state"], "playing");
    EXPECT_GT(first["positionMs"].toInt(), 100);
    EXPECT_EQ(first["loadedMs"], 10000);
    EXPECT_EQ(first["bytesLoaded"].toInteger(), static_cast<qint64>(mp3.size()));
    EXPECT_EQ(first["bytesTotal"].toInteger(), static_cast<qint64>(mp3.size()));
    EXPECT_EQ(first["volume"], 1.0);
    EXPECT_EQ(first["pan"], -0.5);
    // Half pan to the left halves the right side.
    EXPECT_GT(first["peakLeft"].toDouble(), 0.05);
    EXPECT_NEAR(first["peakRight"].toDouble(), first["peakLeft"].toDouble() / 2, 0.02);
    EXPECT_EQ(list[1].toObject()["state"], "failed");
    EXPECT_EQ(list[1].toObject()["loadedMs"], 0);

    platform.sound.stopAllSound();
    // A stopped sound is still listed, with its peak back at zero; it is destroying the sound that
    // takes it off the list.
    const QJsonObject stopped = ask(*client, {{"cmd", "sounds"}})["sounds"].toArray()[0].toObject();
    EXPECT_EQ(stopped["state"], "stopped");
    EXPECT_EQ(stopped["peakLeft"], 0.0);
    failing.reset();
    EXPECT_EQ(ask(*client, {{"cmd", "sounds"}})["sounds"].toArray().size(), 1);
}

TEST(AutomationAddressTest, onlyLoopbackAddressesAreAccepted) {
    struct Case {
        const char* address;
        int port; // -1: refused
    };
    for (const Case& c : {Case{"127.0.0.1:0", 0}, Case{"127.0.0.1:4711", 4711}, Case{"0.0.0.0:4711", -1},
                          Case{"192.168.1.2:4711", -1}, Case{"localhost:4711", -1},
                          Case{"127.0.0.1:70000", -1}, Case{"127.0.0.1:", -1}, Case{"4711", -1}}) {
        SCOPED_TRACE(c.address);
        QString error;
        const auto port = qtplatform::AutomationServer::parseAddress(c.address, error);
        if (c.port < 0) {
            EXPECT_FALSE(port);
            EXPECT_FALSE(error.isEmpty());
        } else {
            ASSERT_TRUE(port);
            EXPECT_EQ(*port, c.port);
        }
    }
}

// The real executable: it opens its window offscreen, serves automation on a port it picks, and exits with
// status 0 when told to quit. AppRoot may not exist yet; the app then shows an empty stage and says why.
TEST(ArtistAppProcessTest, servesAutomationAndQuitsWithStatusZero) {
    qttest::TempDir data;
    QProcess app;
    app.setProgram(ARTIST_APP_PATH);
    app.setArguments(
        {"--data-dir", QString::fromStdString(data.path()), "--no-position", "--automation", "127.0.0.1:0"});
    app.start();
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(qttest::waitUntil(
        [&] {
            out += app.readAllStandardOutput();
            // A process that has ended stops the wait too, so an app that fails at start is
            // reported by the next check and not after 20 seconds.
            return out.contains('\n') || app.state() == QProcess::NotRunning;
        },
        20000));
    const QString line = QString::fromUtf8(out.left(out.indexOf('\n')));
    ASSERT_TRUE(line.startsWith("automation listening on 127.0.0.1:")) << line.toStdString();
    // "automation listening on 127.0.0.1:PORT secret HEX"
    const int port = line.section(':', -1).section(' ', 0, 0).toInt();
    ASSERT_GT(port, 0);
    ASSERT_EQ(line.section(' ', -2, -2), "secret") << line.toStdString();
    const QByteArray secret = line.section(' ', -1).toLatin1();

    LineClient client(port);
    ASSERT_TRUE(client.connected());
    // The client may block this thread here: the server runs in the other process and does not
    // need this event loop.
    EXPECT_EQ(parse(client.exchange(helloLine(secret)))["ok"], true);
    auto tree = parse(client.exchange(R"({"cmd":"tree"})"));
    ASSERT_TRUE(tree.contains("ok"));
    // Either outcome is accepted, but not an unexplained one: without a tree, the log must say why
    // the root is absent.
    if (tree["ok"].toBool()) {
        EXPECT_EQ(tree["root"].toObject()["name"], "AppRoot");
    } else {
        auto log = parse(client.exchange(R"({"cmd":"log"})"));
        bool explained = false;
        for (const auto& l : log["lines"].toArray()) {
            explained = explained || l.toString().contains("AppRoot cannot be built");
        }
        EXPECT_TRUE(explained);
    }
    const std::string file = data.file("window.png");
    auto shot = parse(client.exchange(R"({"cmd":"screenshot","file":")" + file + "\"}"));
    EXPECT_EQ(shot["ok"], true);
    // The window opens at the design size, with nothing in this test resizing it.
    EXPECT_EQ(shot["width"], 480);
    EXPECT_EQ(shot["height"], 800);
    EXPECT_EQ(parse(client.exchange(R"({"cmd":"quit"})"))["ok"], true);
    ASSERT_TRUE(app.waitForFinished(10000));
    // The two are separate: a crash shows in the exit status, and the code means something only
    // after a normal exit.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

// The first video must find GStreamer's registry built already: a second process builds it once the first
// frame is up, and the app keeps running while it does.
TEST(ArtistAppProcessTest, buildsTheMediaRegistryInTheBackgroundAfterItsFirstFrame) {
    qttest::TempDir data;
    // With --data-dir the app's caches, GStreamer's among them, live in that folder.
    const QString registry = QString::fromStdString(data.file("cache/gstreamer-1.0/registry.x86_64.bin"));
    QProcess app;
    app.start(ARTIST_APP_PATH, {"--data-dir", QString::fromStdString(data.path()), "--no-position",
                                "--automation", "127.0.0.1:0"});
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray out;
    // The line about listening shows that the app is up; only then does the wait for the registry
    // begin.
    ASSERT_TRUE(qttest::waitUntil(
        [&] {
            out += app.readAllStandardOutput();
            return out.contains('\n') || app.state() == QProcess::NotRunning;
        },
        20000));
    EXPECT_TRUE(qttest::waitUntil([&] { return QFileInfo::exists(registry); }, 30000))
        << "no " << registry.toStdString();
    // Checked once the file is there, so the app has lived through the building of it.
    EXPECT_EQ(app.state(), QProcess::Running);
    app.kill();
    // Waits until the killed process is gone, so that it no longer uses the data folder when the
    // test ends.
    app.waitForFinished(10000);
}

TEST(ArtistAppProcessTest, refusesAnAutomationAddressOffTheLoopback) {
    qttest::TempDir data;
    QProcess app;
    app.start(ARTIST_APP_PATH,
              {"--data-dir", QString::fromStdString(data.path()), "--automation", "0.0.0.0:0"});
    // Nothing tells this process to quit: it has to give up by itself when it reads the address.
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_NE(app.exitCode(), 0);
    EXPECT_TRUE(app.readAllStandardError().contains("127.0.0.1 only"));
}

} // namespace

namespace {

TEST_F(AutomationTest, tabFromALineEditWalksTheStageFocusAndTheKeyboardFollows) {
    // Typing also gives the field the focus, which is where the walk starts.
    ask(*client, {{"cmd", "type"}, {"path", "Screen/email"}, {"text", "fan"}});
    auto* email = root->input("email");
    auto* password = root->input("password_txt");
    EXPECT_EQ(stageUnderTest->focused(), email) << "the line edit's focus is the field's";
    QLineEdit* emailEdit = widget->lineEditFor(email);
    ASSERT_TRUE(emailEdit);

    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The event goes straight to the line edit and is handled before this returns, so the stage's
    // focus can be checked at once. The keyboard focus of the widgets may follow later, hence the
    // wait.
    QCoreApplication::sendEvent(emailEdit, &tab);
    EXPECT_EQ(stageUnderTest->focused(), password);
    EXPECT_TRUE(qttest::waitUntil([&] { return widget->lineEditFor(password)->hasFocus(); }, 5000));

    // Qt reports Shift+Tab as a key of its own, Key_Backtab, and not as Tab with a modifier.
    QKeyEvent backTab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::sendEvent(widget->lineEditFor(password), &backTab);
    EXPECT_EQ(stageUnderTest->focused(), email);
    EXPECT_EQ(ask(*client, {{"cmd", "focus"}})["path"], "Screen/email");
    EXPECT_EQ(email->text(), "fan") << "Tab types nothing";
}

} // namespace

namespace {

// The field covers rows 100 to 140 and the lid 120 to 180, so the lid hides the field's lower
// half. The wall lies clear of both.
const char* kCoveredForm = R"(
style label size=20 colour=#000000
clip Form frames=1
rect - at=0,0 size=480,800 fill=#ffffff
input email at=40,100 size=400,40 style=label
button lid at=40,120 size=400,60 fill=#335533 text="Lid"
clip wall at=40,300 size=400,200 class=ScrollView content=Tall
)";

// Content 1000 high in a wall 200 high leaves 800 to scroll.
const char* kTall = R"(
clip Tall frames=1
rect - at=0,0 size=400,1000 fill=#8080ff
)";

// The stage driven directly, without the automation server: the widget's events are what is under test.
class StackingTest : public QtStageFixture {
protected:
    void SetUp() override {
        addLayout(kCoveredForm);
        addLayout(kTall);
        root = start("Form");
        ASSERT_TRUE(root);
        widget = std::make_unique<qtplatform::StageWidget>(*stageUnderTest);
        // The design size, so one widget pixel is one stage unit and the masks below can be given
        // in layout numbers.
        widget->resize(480, 800);
        widget->show();
        driver = std::make_unique<qtplatform::AutomationDriver>(*widget, platform);
    }
    stage::Clip* root = nullptr;
    std::unique_ptr<qtplatform::StageWidget> widget;
    std::unique_ptr<qtplatform::AutomationDriver> driver;
};

TEST_F(StackingTest, aLineEditIsCutWhereTheStageDrawsOverItAndTheTapThereReachesTheStage) {
    int lidTaps = 0;
    root->onClick("lid", [&] { ++lidTaps; });
    auto* email = root->input("email");
    // Places the line edits now, so that the first checks need no wait; the later ones rely on the
    // widget following by itself.
    widget->syncInputs();
    QLineEdit* edit = widget->lineEditFor(email);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    // A mask is in the line edit's own coordinates: the field starts at 100 and the lid at 120.
    EXPECT_EQ(edit->mask(), QRegion(0, 0, 400, 20)) << "only the top 20 rows are left uncovered";
    const auto answer = driver->press("Form/lid");
    // The answer names who got the tap, the stage or a line edit.
    EXPECT_EQ(answer["took"], "stage");
    EXPECT_EQ(lidTaps, 1);
    EXPECT_FALSE(edit->hasFocus());

    // The lid now covers rows 90 to 150, and the field's 100 to 140 lie within them.
    root->child("lid")->setPosition(40, 90); // over the whole field now
    EXPECT_EQ(driver->type("Form/email", "x")["error"].toString().toStdString(), "Form/email is covered")
        << "a field hidden whole takes no typing";
    // The line edits follow after each change, placed again only where the change was: the lid's.
    EXPECT_TRUE(qttest::waitUntil([&] { return !edit->isVisible(); })) << "the lid that came over it";
    // The wall moves without touching the field, in the same go as the lid. Two changes in
    // different places must not keep the line edit from following: 130 - 100 leaves 30 rows free.
    root->child("wall")->setPosition(40, 320);
    root->child("lid")->setPosition(40, 130);
    EXPECT_TRUE(qttest::waitUntil([&] {
        return edit->isVisible() && edit->mask() == QRegion(0, 0, 400, 30);
    })) << "the lid moved down, uncovering the top 30 rows";
    root->child("lid")->setVisible(false);
    EXPECT_TRUE(qttest::waitUntil([&] { return edit->mask().isEmpty(); })) << "nothing over it: no mask";
    EXPECT_EQ(driver->press("Form/email")["took"], "line edit");
}

TEST_F(StackingTest, wheelOverAScrollViewScrollsIt) {
    auto* wall = dynamic_cast<stage::ScrollView*>(root->child("wall"));
    ASSERT_TRUE(wall);
    // A negative turn scrolls down, towards larger offsets. Two steps make the 96 read below, so
    // one step is 48.
    EXPECT_EQ(driver->wheel("Form/wall", -2 * qtplatform::StageWidget::kWheelStep)["ok"], true);
    EXPECT_DOUBLE_EQ(wall->scrollOffset(), 2 * qtplatform::StageWidget::kWheelStep);
    EXPECT_DOUBLE_EQ(driver->get("Form/wall")["scrollOffset"].toDouble(), 96);
    EXPECT_DOUBLE_EQ(driver->get("Form/wall")["maxScrollOffset"].toDouble(), 800);
    // Far more than the 96 there is to go back, so the offset stops at 0 and the command still
    // succeeds.
    EXPECT_EQ(driver->wheel("Form/wall", 1000)["ok"], true);
    EXPECT_DOUBLE_EQ(wall->scrollOffset(), 0);
}

} // namespace
