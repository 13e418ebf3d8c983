// The app as a screen reader reads it: on a private session bus with Debian's accessibility bus
// (at-spi2-core) and an X server of its own, the real app is walked through pyatspi
// (tests/e2e/read_screen.py) on the welcome screen, the login form, the hub and the radio.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

const std::string kHub = "AppRoot/HubScreen";
const char* const kPython = "/usr/bin/python3";
const char* const kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
const std::string kReader = std::string(ARTIST_SOURCE_DIR) + "/tests/e2e/read_screen.py";

struct Node {
    int depth = 0;
    std::string role;
    std::string name;
    std::vector<std::string> states;
    std::optional<std::string> text;
    std::optional<double> value;
    std::optional<double> maximum;
    bool has(const std::string& state) const {
        return std::find(states.begin(), states.end(), state) != states.end();
    }
};

// The first line of a process's output, once it has printed one.
std::string firstLine(ChildProcess& process) {
    if (!process.waitForOutput("\n", 20s)) {
        throw std::runtime_error("no output from a helper:\n" + process.output());
    }
    const std::string out = process.output();
    return out.substr(0, out.find('\n'));
}

// The display number Xvfb writes on its standard output once it listens. Its complaints (about a stale socket
// of another server, say) share the same output, so the number is the first line that is nothing else.
std::string displayNumber(ChildProcess& xvfb) {
    std::string number;
    const bool found = waitUntil(
        [&] {
            std::istringstream lines(xvfb.output());
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && std::all_of(line.begin(), line.end(),
                                                 [](unsigned char c) { return std::isdigit(c) != 0; })) {
                    number = line;
                    return true;
                }
            }
            return false;
        },
        20s);
    if (!found) {
        throw std::runtime_error("Xvfb printed no display number:\n" + xvfb.output());
    }
    return number;
}

// A desktop of the test's own: an X server, a session bus and the accessibility bus on it, all stopped (by
// their ChildProcess) when it goes.
class PrivateDesktop {
public:
    PrivateDesktop() {
        m_display = std::make_unique<ChildProcess>(
            "/usr/bin/Xvfb",
            std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x900x24"},
            std::map<std::string, std::optional<std::string>>{});
        display = ":" + displayNumber(*m_display);
        m_bus = std::make_unique<ChildProcess>(
            "/usr/bin/dbus-daemon", std::vector<std::string>{"--session", "--nofork", "--print-address=1"},
            std::map<std::string, std::optional<std::string>>{});
        busAddress = firstLine(*m_bus);
        m_a11y = std::make_unique<ChildProcess>(
            kBusLauncher, std::vector<std::string>{"--launch-immediately"}, environment());
    }
    std::map<std::string, std::optional<std::string>> environment() const {
        return {{"DISPLAY", display}, {"DBUS_SESSION_BUS_ADDRESS", busAddress}};
    }

    std::string display;
    std::string busAddress;

private:
    std::unique_ptr<ChildProcess> m_display;
    std::unique_ptr<ChildProcess> m_bus;
    std::unique_ptr<ChildProcess> m_a11y;
};

class ScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kPython, X_OK) != 0 || ::access(kBusLauncher, X_OK) != 0 ||
            std::system("/usr/bin/python3 -c 'import pyatspi' 2>/dev/null") != 0) {
            GTEST_SKIP() << "at-spi2-core and python3-pyatspi are needed (scripts/packages.txt)";
        }
    }

    std::map<std::string, std::optional<std::string>> appEnvironment() const {
        auto env = desktop->environment();
        env["QT_QPA_PLATFORM"] = "xcb";
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
        return env;
    }
    void start() {
        desktop = std::make_unique<PrivateDesktop>();
        hosts = std::make_unique<DemoHosts>(scratch.path() / "hosts");
        run = std::make_unique<AppRun>(*hosts, scratch.path() / "app", scratch.path() / "env",
                                       appEnvironment());
        app = std::make_unique<AutomationClient>(run->automationPort());
    }
    // Runs the reader with these words; its output, or throws when it fails.
    std::string reader(const std::vector<std::string>& words) {
        std::vector<std::string> args{kReader, "artist-app"};
        args.insert(args.end(), words.begin(), words.end());
        ChildProcess process(kPython, args, desktop->environment());
        const auto status = process.waitExit(60s);
        if (!status || *status != 0) {
            throw std::runtime_error("the reader failed (" + std::to_string(status.value_or(-1)) + "):\n" +
                                     process.output());
        }
        return process.output();
    }
    std::vector<Node> readScreen() {
        std::vector<Node> nodes;
        std::istringstream lines(reader({"dump"}));
        for (std::string line; std::getline(lines, line);) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            if (o.isEmpty()) {
                continue;
            }
            Node node;
            node.depth = o.value("depth").toInt();
            node.role = o.value("role").toString().toStdString();
            node.name = o.value("name").toString().toStdString();
            for (const auto& state : o.value("states").toArray()) {
                node.states.push_back(state.toString().toStdString());
            }
            if (o.contains("text")) {
                node.text = o.value("text").toString().toStdString();
            }
            if (o.contains("value")) {
                node.value = o.value("value").toDouble();
                node.maximum = o.value("maximum").toDouble();
            }
            nodes.push_back(std::move(node));
        }
        return nodes;
    }
    // The labels of the buttons the stage shows now, from automation's tree.
    std::vector<std::string> shownButtonLabels() {
        std::vector<std::string> labels;
        const QJsonObject tree = app->must({{"cmd", "tree"}});
        std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
            // A glyph's button says what a reader calls it (`reads=`).
            const QString label = node.value("reads").toString(node.value("text").toString());
            if (node.value("kind").toString() == "button" && node.value("shown").toBool(true) &&
                !label.isEmpty()) {
                labels.push_back(label.toStdString());
            }
            for (const auto& child : node.value("children").toArray()) {
                visit(child.toObject());
            }
        };
        visit(tree.value("root").toObject());
        return labels;
    }
    // What the reader read, for a failure's message.
    static std::string listing(const std::vector<Node>& nodes) {
        std::string out;
        for (const Node& node : nodes) {
            out += std::string(static_cast<std::size_t>(node.depth) * 2, ' ') + node.role + " '" + node.name +
                   "'";
            for (const std::string& state : node.states) {
                out += " " + state;
            }
            out += node.text ? " text='" + *node.text + "'\n" : "\n";
        }
        return out;
    }
    static const Node* findNode(const std::vector<Node>& nodes, const std::string& role,
                                const std::string& name) {
        for (const Node& node : nodes) {
            if (node.role == role && node.name == name) {
                return &node;
            }
        }
        return nullptr;
    }
    void expectEveryShownButtonIsAPushButton(const std::string& screen) {
        const auto nodes = readScreen();
        const auto labels = shownButtonLabels();
        ASSERT_FALSE(labels.empty()) << screen;
        for (const std::string& label : labels) {
            EXPECT_NE(findNode(nodes, "push button", label), nullptr) << screen << ": " << label;
        }
    }

    TempDir scratch;
    std::unique_ptr<PrivateDesktop> desktop;
    std::unique_ptr<DemoHosts> hosts;
    std::unique_ptr<AppRun> run;
    std::unique_ptr<AutomationClient> app;
};

TEST_F(ScreenReaderTest, aReaderFindsReadsAndPressesTheControlsFromTheWelcomeScreenToTheRadio) {
    start();
    app->waitForFrame("AppRoot/MemberScreen", 2, 30s);
    expectEveryShownButtonIsAPushButton("the welcome screen");

    app->press("AppRoot/MemberScreen/log_btn");
    app->waitForLabel("AppRoot/MemberScreen", "login");
    app->type("AppRoot/MemberScreen/email", "fan@example.com");
    {
        // Every listener on the bus hears of each change of a field's text: never with the password.
        std::vector<std::string> args{kReader, "artist-app", "listen", "4"};
        ChildProcess listener(kPython, args, desktop->environment());
        ASSERT_TRUE(listener.waitForOutput("listening", 20s)) << listener.output();
        std::this_thread::sleep_for(1s); // the app learns of the new listener over the bus
        app->type("AppRoot/MemberScreen/password_txt", "demo-pass");
        ASSERT_TRUE(listener.waitExit(30s).has_value());
        const std::string heard = listener.output();
        EXPECT_NE(heard.find("password text"), std::string::npos) << "the typing is told\n" << heard;
        EXPECT_EQ(heard.find("demo-pass"), std::string::npos) << heard;
        EXPECT_EQ(heard.find("demo"), std::string::npos) << heard;
    }
    {
        const auto nodes = readScreen();
        // Qt gives a line edit AT-SPI's "text" role; single-line and editable, readers announce an entry.
        const Node* email = findNode(nodes, "text", "E-mail");
        ASSERT_NE(email, nullptr) << "an entry named by its caption\n" << listing(nodes);
        EXPECT_TRUE(email->has("editable"));
        EXPECT_EQ(email->text.value_or(""), "fan@example.com");
        const Node* password = findNode(nodes, "password text", "Password");
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->text.value_or("").find("demo-pass"), std::string::npos)
            << "the password is never read back";
        for (const Node& node : nodes) {
            EXPECT_EQ(node.name.find("demo-pass"), std::string::npos) << node.role;
        }
    }
    app->press("AppRoot/MemberScreen/submit_btn");
    app->waitForLabel("AppRoot", "start");
    app->waitForFrame(kHub, 1);
    expectEveryShownButtonIsAPushButton("the hub");

    app->must({{"cmd", "key"}, {"code", 9}});
    {
        const auto nodes = readScreen();
        const auto focused =
            std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.has("focused"); });
        EXPECT_EQ(focused, 1) << "after Tab exactly one control is focused\n" << listing(nodes);
    }

    {
        const auto nodes = readScreen();
        ASSERT_NE(findNode(nodes, "push button", "Biography"), nullptr) << listing(nodes);
    }
    reader({"press", "Biography"});
    app->waitForLabel(kHub, "bio");
    {
        const auto nodes = readScreen();
        const bool readable = std::any_of(nodes.begin(), nodes.end(), [](const Node& n) {
            return n.role == "label" && n.text && n.text->size() > 80;
        });
        EXPECT_TRUE(readable) << "the biography's text can be read";
    }

    app->press(kHub + "/bicc");
    app->waitForFrame(kHub, 1);

    // The hub's video advert counts down to the video: a progress bar of the seconds left, named by its
    // captions.
    app->press(kHub + "/vid");
    app->waitForLabel(kHub, "vid");
    app->waitFor(
        kHub + "/VideoSectionScreen/ply", [](const QJsonObject& o) { return o.value("visible").toBool(); },
        "to offer the video");
    app->press(kHub + "/VideoSectionScreen/ply");
    app->waitForLabel(kHub, "newvid", 30s);
    app->waitFor(
        kHub + "/long_txt", [](const QJsonObject& o) { return !o.value("text").toString().isEmpty(); },
        "to count down", 15s);
    {
        const auto nodes = readScreen();
        const auto countdown = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) {
            return n.role == "progress bar" && n.name.rfind("Your video opens in ", 0) == 0;
        });
        ASSERT_NE(countdown, nodes.end()) << listing(nodes);
        ASSERT_TRUE(countdown->value.has_value());
        EXPECT_GE(*countdown->value, 0);
        EXPECT_LE(*countdown->value, countdown->maximum.value_or(-1)) << "the time left of the whole span";
        EXPECT_NE(countdown->name.find("seconds"), std::string::npos) << countdown->name;
    }
    app->press(kHub + "/adback");
    app->waitForFrame(kHub, 1);
    app->press(kHub + "/radio_btn");
    app->waitForLabel(kHub, "radio");
    expectEveryShownButtonIsAPushButton("the radio");
    const auto nodes = readScreen();
    const Node* volume = findNode(nodes, "slider", "Volume");
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->value.has_value());
    EXPECT_DOUBLE_EQ(*volume->value, 80);
    const Node* seek = findNode(nodes, "slider", "Position");
    ASSERT_NE(seek, nullptr) << listing(nodes);
    EXPECT_TRUE(seek->value.has_value()) << "the seek bar exposes where the song is";
    const auto songs = std::find_if(nodes.begin(), nodes.end(),
                                    [](const Node& n) { return n.role == "list" && n.name == "Songs"; });
    ASSERT_NE(songs, nodes.end()) << listing(nodes);
    const auto firstRow = std::next(songs);
    ASSERT_NE(firstRow, nodes.end());
    EXPECT_EQ(firstRow->role, "list item");
    EXPECT_EQ(firstRow->depth, songs->depth + 1);
    EXPECT_FALSE(firstRow->name.empty()) << "a row reads as the song it shows";
}

// Orca itself, on the same private desktop, following the keyboard through login, the hub, the radio and
// the store: what it said and showed is printed, and the lines a fan needs are checked. Run by hand, with
// orca installed: --gtest_also_run_disabled_tests --gtest_filter=*Orca*. It passes alone and beside the other
// reader test, but inside the whole parallel suite Orca falls behind and at times presents nothing for a run
// of several focus changes, so it is not among the tests that run by themselves.
TEST_F(ScreenReaderTest, DISABLED_OrcaFollowsTheKeyboardThroughLoginHubRadioAndStore) {
    const char* const orca = "/usr/bin/orca";
    if (::access(orca, X_OK) != 0) {
        GTEST_SKIP() << "orca is not installed";
    }
    start();
    const std::string log = (scratch.path() / "orca.log").string();
    // Without a speech server Orca waits on speech for ever: it presents on its (absent) braille display
    // instead, whose every line goes to the log.
    const auto orcaHome = scratch.path() / "orca-home";
    std::filesystem::create_directories(orcaHome / "data" / "orca");
    std::ofstream(orcaHome / "data" / "orca" / "user-settings.conf")
        << R"({"general": {"enableSpeech": false, "enableBraille": true}, "keybindings": {}, )"
        << R"("pronunciations": {}, "profiles": {"default": {"profile": ["Default", "default"], )"
        << R"("enableSpeech": false, "enableBraille": true}}})";
    auto env = desktop->environment();
    env["HOME"] = orcaHome.string();
    env["XDG_DATA_HOME"] = (orcaHome / "data").string();
    env["XDG_CONFIG_HOME"] = (orcaHome / "config").string();
    env["XDG_RUNTIME_DIR"] = (scratch.path() / "env" / "runtime").string();
    ChildProcess reader(orca, {"--replace", "--debug-file=" + log}, env);
    std::this_thread::sleep_for(5s);
    std::string walked;
    auto key = [&](int code, int times = 1) {
        for (int i = 0; i < times; ++i) {
            app->must({{"cmd", "key"}, {"code", code}});
            std::this_thread::sleep_for(600ms);
            walked += app->must({{"cmd", "focus"}}).value("path").toString().toStdString() + "\n";
        }
    };
    app->waitForFrame("AppRoot/MemberScreen", 2, 30s);
    key(9, 3);
    app->press("AppRoot/MemberScreen/log_btn");
    app->waitForLabel("AppRoot/MemberScreen", "login");
    key(9, 4);
    app->type("AppRoot/MemberScreen/email", "fan@example.com");
    app->type("AppRoot/MemberScreen/password_txt", "demo-pass");
    app->press("AppRoot/MemberScreen/submit_btn");
    app->waitForFrame(kHub, 1);
    key(9, 8);
    app->press(kHub + "/radio_btn");
    app->waitForLabel(kHub, "radio");
    // The seek bar and play/pause join the walk once the first song plays.
    app->waitForLabel(kHub + "/RadioPlayer", "playing", 30s);
    std::this_thread::sleep_for(2s);
    key(9);           // the seek bar, while the song plays on
    key(0x110003);    // Right: five seconds on
    key(9, 4);        // Previous, Pause, Next, Volume
    key(0x110003, 2); // Right: the volume up by two steps
    key(9);           // the song list, on the song that plays
    key(0x110004);    // Down: the next song
    key(9, 4);
    app->press(kHub + "/back_rad");
    app->waitForFrame(kHub, 1);
    openFromListDrawer(*app, "art_list", "music");
    app->waitForLabel(kHub + "/StoreScreen", "list", 30s);
    std::this_thread::sleep_for(2s);
    key(9);
    key(0x110004, 2); // Down: the product list has the focus
    std::this_thread::sleep_for(2s);
    key(9, 3);
    std::this_thread::sleep_for(2s);
    reader.signal(SIGTERM);
    reader.waitExit(10s);
    // Orca logs what it would say even with speech off, next to what it shows on the braille line.
    std::ifstream said(log);
    std::string speech;
    std::string braille;
    for (std::string line; std::getline(said, line);) {
        if (line.find("SPEECH OUTPUT: ") != std::string::npos) {
            speech += line.substr(line.find("SPEECH OUTPUT: ") + 15) + "\n";
        } else if (line.find("BRAILLE LINE: ") != std::string::npos) {
            braille += line.substr(line.find("BRAILLE LINE: ") + 14) + "\n";
        }
    }
    std::cout << "the keys focused:\n"
              << walked << "orca said:\n"
              << speech << "orca's braille lines:\n"
              << braille << std::endl;
    for (const char* heard :
         {"'Log in push button.'", "'E-mail text.'", "'Password password text.'", "'Biography push button.'",
          "'Position slider", "'Previous push button.'", "'Pause push button.'", "'Volume slider", "'Songs.'",
          "'Products.'", "'Paper Moons (Album)"}) {
        EXPECT_NE(speech.find(heard), std::string::npos) << heard;
    }
    EXPECT_EQ(speech.find("demo-pass"), std::string::npos) << "the password is never said";
    EXPECT_EQ(braille.find("demo-pass"), std::string::npos);
    // On the seek bar Orca says its name and value, then the one move of the Right key, not every moment
    // of the song.
    const auto seek = speech.find("'Position slider");
    const auto previous = speech.find("'Previous push button.'");
    ASSERT_NE(seek, std::string::npos);
    ASSERT_NE(previous, std::string::npos);
    const std::string onTheSeekBar = speech.substr(seek, previous - seek);
    EXPECT_LE(std::count(onTheSeekBar.begin(), onTheSeekBar.end(), '\n'), 2) << onTheSeekBar;
    // The volume is said with its value, and each of the two moves after it; Orca reads the value when it
    // comes to the focus, which under load may already be a step on.
    const auto volume = speech.find("'Volume slider");
    ASSERT_NE(volume, std::string::npos);
    EXPECT_NE(speech.find("90", volume), std::string::npos) << "the volume two steps up";
    // The song list says its name, then the song it is on, then each song the Down key reaches.
    const auto songs = speech.find("'Songs.'");
    ASSERT_NE(songs, std::string::npos);
    EXPECT_NE(speech.find("'List with", songs), std::string::npos);
    EXPECT_NE(braille.find("list item"), std::string::npos) << "a list's row on the braille line";
}

} // namespace
} // namespace e2e
