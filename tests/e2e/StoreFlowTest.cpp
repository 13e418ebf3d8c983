// The store and the page viewer on the real app with the real web engine against the demo hosts: the store's
// list, a "Mix" product with its detail and card, its purchase page in the page viewer, close back to the
// detail, with a link followed in the page and back and forward through its history; the merch and program
// pages; a social link opened in the browser (recorded under automation); the gallery's strip moved by a
// drag.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kHub = "AppRoot/HubScreen";
const std::string kStore = kHub + "/StoreScreen";
const std::string kRows = kStore + "/catalogue/kinetic/content";

QJsonObject embedded(AutomationClient& app) {
    return app.must({{"cmd", "webview"}}).value("embedded").toObject();
}

// Waits until the page viewer shows a page whose address holds `part`, loaded.
QJsonObject waitForPage(AutomationClient& app, const std::string& part) {
    QJsonObject page;
    const bool loaded = waitUntil(
        [&] {
            page = embedded(app);
            return page.value("open").toBool() && !page.value("loading").toBool() &&
                   page.value("url").toString().toStdString().find(part) != std::string::npos;
        },
        30s);
    EXPECT_TRUE(loaded) << "no loaded page with " << part
                        << "; last: " << page.value("url").toString().toStdString();
    return page;
}

// From a product's detail back to the hub, then through the merch page and the program page that the hub's
// order button and channel drawer open, ending on the hub's menu.
void leaveTheStoreThroughTheMerchAndProgramPages(AutomationClient& app) {
    app.press(kStore + "/bbkk2");
    app.waitForFrame(kHub, 1);
    app.press(kHub + "/order");
    waitForPage(app, "*merch");
    app.press(kHub + "/MerchPage/bbc");
    app.waitForFrame(kHub, 1);
    app.press(kHub + "/chang/chag_btn");
    app.waitForLabel(kHub + "/chang", "open");
    app.press(kHub + "/chang/closs");
    waitForPage(app, "*program");
    app.press(kHub + "/ProgramPage/bbc");
    app.waitForFrame(kHub, 1);
}

// Every regular file under `roots` whose bytes hold `secret`.
std::vector<std::string> filesHolding(const std::vector<std::filesystem::path>& roots,
                                      const std::string& secret) {
    std::vector<std::string> found;
    for (const auto& root : roots) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::skip_permission_denied)) {
            if (!entry.is_regular_file() || entry.is_symlink()) {
                continue;
            }
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (bytes.find(secret) != std::string::npos) {
                found.push_back(entry.path().string());
            }
        }
    }
    return found;
}

TEST(StoreFlowTest, aMixOpensItsPurchasePageInThePageViewerAndCloseReturnsToTheDetail) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);

    openFromListDrawer(app, "art_list", "music");
    // The demo catalogue's first product is its "Mix".
    app.waitFor(
        kRows + "/product_0/picture", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
        "to show the mix's picture");
    app.press(kRows + "/product_0");
    app.waitForLabel(kStore, "detail");
    app.waitFor(
        kStore + "/typp", [](const QJsonObject& o) { return o.value("text").toString() == "Mix"; },
        "to show the product's type");
    app.waitFor(
        kStore + "/AppCard/card", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
        "to show the card's front");
    // The card turns over: a press folds the front away and the back unfolds in its place.
    app.press(kStore + "/AppCard/card");
    app.waitForLabel(kStore + "/AppCard", "back");
    app.waitFor(
        kStore + "/AppCard/card", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
        "to show the card's back");

    app.press(kStore + "/dload");
    app.waitForLabel(kStore, "purchase");
    const QJsonObject first = waitForPage(app, "/out_login.php");
    const QJsonArray viewport = first.value("viewport").toArray();
    ASSERT_EQ(viewport.size(), 4);
    EXPECT_EQ(viewport[1].toDouble(), 140);
    EXPECT_EQ(viewport[3].toDouble(), 800 - 295);
    EXPECT_FALSE(first.value("canGoBack").toBool());

    // At the first page of the history Previous and Next leave the page where it is.
    app.press(kStore + "/webBtnsPanel/btnPrev");
    app.press(kStore + "/webBtnsPanel/btnNext");
    EXPECT_NE(waitForPage(app, "/out_login.php").value("url").toString().indexOf("*music"), -1);

    // A link inside the page, followed by a click in the view, then back and forward through its history.
    app.must({{"cmd", "weblink"}, {"text", "How member pages work"}});
    const QJsonObject linked = waitForPage(app, "/member_info.php?page=1");
    EXPECT_TRUE(linked.value("canGoBack").toBool());
    EXPECT_FALSE(linked.value("canGoForward").toBool());
    app.press(kStore + "/webBtnsPanel/btnPrev");
    const QJsonObject back = waitForPage(app, "/out_login.php");
    EXPECT_FALSE(back.value("canGoBack").toBool());
    EXPECT_TRUE(back.value("canGoForward").toBool());
    app.press(kStore + "/webBtnsPanel/btnNext");
    const QJsonObject forward = waitForPage(app, "/member_info.php?page=1");
    EXPECT_TRUE(forward.value("canGoBack").toBool());
    EXPECT_FALSE(forward.value("canGoForward").toBool());
    const QJsonObject missing = app.call({{"cmd", "weblink"}, {"text", "No such link"}});
    EXPECT_FALSE(missing.value("ok").toBool());
    EXPECT_NE(missing.value("error").toString().indexOf("No such link"), -1);

    app.press(kStore + "/bbc");
    app.waitForLabel(kStore, "detail");
    EXPECT_FALSE(embedded(app).value("open").toBool());

    leaveTheStoreThroughTheMerchAndProgramPages(app);
}

// The member pages carry the credential, password and all, in their address; the engine must keep none of
// them on disk (cache keys, history, session state), during the run or after it.
TEST(StoreFlowTest, thePasswordInTheMemberPagesAddressesReachesNoFile) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    const std::filesystem::path dataDir = scratch.path() / "app";
    const std::filesystem::path homeDirs = scratch.path() / "env";
    AppRun run(hosts, dataDir, homeDirs);
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);

    openFromListDrawer(app, "art_list", "music");
    app.waitFor(
        kRows + "/product_0", [](const QJsonObject& o) { return o.value("shown").toBool(); },
        "to list the mix");
    app.press(kRows + "/product_0");
    app.waitFor(
        kStore + "/typp", [](const QJsonObject& o) { return o.value("text").toString() == "Mix"; },
        "to show the product's type");
    app.press(kStore + "/dload");
    waitForPage(app, "/out_login.php");
    app.press(kStore + "/bbc");
    app.waitForLabel(kStore, "detail");
    leaveTheStoreThroughTheMerchAndProgramPages(app);

    EXPECT_EQ(filesHolding({dataDir, homeDirs}, "demo-pass"), std::vector<std::string>{}) << "while running";
    app.call({{"cmd", "quit"}});
    ASSERT_EQ(run.process().waitExit(30s), 0) << run.process().output();
    EXPECT_EQ(filesHolding({dataDir, homeDirs}, "demo-pass"), std::vector<std::string>{}) << "after the run";
}

TEST(StoreFlowTest, aSocialLinkOpensInTheBrowserAndTheGalleryStripMovesWhenDragged) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);

    app.press(kHub + "/about_btn");
    app.press(kHub + "/SocialLinksDrawer/mbut");
    app.waitForLabel(kHub + "/SocialLinksDrawer", "open");
    ASSERT_TRUE(waitUntil(
        [&] {
            app.press(kHub + "/SocialLinksDrawer/t_btn");
            return !app.must({{"cmd", "opened"}}).value("pages").toArray().isEmpty();
        },
        15s))
        << "the posts page was never opened";
    EXPECT_TRUE(app.must({{"cmd", "opened"}}).value("pages").toArray().first().toString().startsWith("http"));
    app.press(kHub + "/SocialLinksDrawer/ext");
    app.waitForLabel(kHub + "/SocialLinksDrawer", "closed");
    app.press(kHub + "/sec_back");
    app.waitForFrame(kHub, 1);

    const std::string gallery = kHub + "/PhotoGalleryScreen";
    app.press(kHub + "/gallery_btn");
    app.waitForLabel(gallery, "strip");
    app.waitFor(
        gallery + "/kinetic/content/photo1", [](const QJsonObject& o) { return o.value("ok").toBool(); },
        "to place the second photo");
    // The strip is a kinetic list: its content moves under the window.
    const auto contentTop = [&] {
        return app.get(gallery + "/kinetic/content").value("bounds").toArray().at(1).toDouble();
    };
    const double before = contentTop();
    app.must({{"cmd", "drag"},
              {"path", QString::fromStdString(gallery + "/kinetic")},
              {"dx", 0},
              {"dy", -300},
              {"ms", 300}});
    ASSERT_TRUE(waitUntil([&] { return contentTop() != before; }, 10s)) << "the strip did not move";
}

} // namespace
} // namespace e2e
