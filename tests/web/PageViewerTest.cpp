/*
 * Exercises the web pages that the hub opens inside the app: the link they build, their history,
 * reload and stop buttons, the error line, the size of the view and the way back to the menu.
 * Tests open a page through the hub, press its buttons and call settle() to let a load finish
 * against the faked web view. The view exists while a page is open and is gone after closing, so
 * view() doubles as the check for both. Numbers of started loads show whether a button really did
 * something.
 */
#include "WebFixture.h"

#include "identity/SharedKeys.h"
#include "web/PageViewer.h"

#include <string>
#include <vector>

namespace {

const std::string kMerch = std::string(WebFixture::kHub) + "/MerchPage";
const std::string kProgram = std::string(WebFixture::kHub) + "/ProgramPage";

class PageViewerTest : public WebFixture {
protected:
    // Returns without settling, so a test can still act on the first load; those that need it
    // finished call settle() themselves.
    void openMerch(const std::string& credential = "fan@example.com*pw*demo01") {
        reachMenu(credential);
        ASSERT_NE(openSection("appinfo", "MerchPage"), nullptr);
        ASSERT_NE(view(), nullptr) << "the hub's copies name the artist, so the page opens at once";
    }
    void press(const std::string& button) { tap(kMerch + "/webBtnsPanel/" + button); }
    std::string message() { return textAt(kMerch + "/infoBox"); }
};

// One page to open: the hub frame and the clip it lies on, the two words that go into the link,
// and the credential both as given and as the link must show it.
struct MemberPageCase {
    const char* label;
    const char* screen;
    const char* kind;
    const char* name;
    const char* credential;
    const char* credentialInLink;
};

class MemberPageTest : public PageViewerTest, public ::testing::WithParamInterface<MemberPageCase> {};

TEST_P(MemberPageTest, opensItsKindWithTheCredentialAndClosesToTheMenu) {
    const MemberPageCase& c = GetParam();
    reachMenu(c.credential);
    stage::Clip* screen = openSection(c.label, c.screen);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->currentLabel(), "page");
    ASSERT_NE(view(), nullptr);
    // The first case gives mem=fan%40example.com%2Apw%2Ademo01*Merch*merch*merch. Stars inside the
    // credential are escaped while the separating ones stay plain, so the parts can be told apart.
    // The kind appears twice.
    EXPECT_EQ(view()->url(), std::string("http://network.test/out_login.php?mem=") + c.credentialInLink +
                                 "*" + c.name + "*" + c.kind + "*" + c.kind);
    tap(std::string(kHub) + "/" + c.screen + "/bbc");
    EXPECT_EQ(hub().currentLabel(), "menu");
    EXPECT_EQ(view(), nullptr);
}

// The second credential, "0", has nothing to escape and so is the same in both columns.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MemberPageTest,
    ::testing::Values(MemberPageCase{"appinfo", "MerchPage", "merch", "Merch", "fan@example.com*pw*demo01",
                                     "fan%40example.com%2Apw%2Ademo01"},
                      MemberPageCase{"music_back", "ProgramPage", "program", "Programs", "0", "0"}));

// Loads are counted along the way: the first page is 1, the followed link 2, and going back 3. A
// press at either end of the history must leave the number unchanged.
TEST_F(PageViewerTest, historyButtonsDoNothingAtTheEnds) {
    openMerch();
    settle();
    const std::string first = view()->url();
    press("btnPrev");
    press("btnNext");
    settle();
    EXPECT_EQ(view()->url(), first);
    EXPECT_EQ(view()->loadsStarted(), 1) << "no load was started by either";

    view()->follow("http://network.test/page2.html");
    settle();
    press("btnNext");
    EXPECT_EQ(view()->loadsStarted(), 2) << "at the newest page Next does nothing";
    press("btnPrev");
    settle();
    EXPECT_EQ(view()->url(), first);
    press("btnPrev");
    EXPECT_EQ(view()->loadsStarted(), 3) << "at the oldest page Previous does nothing";
    press("btnNext");
    settle();
    EXPECT_EQ(view()->url(), "http://network.test/page2.html");
}

TEST_F(PageViewerTest, anErrorShowsTheMessageUntilALaterLoadCompletes) {
    reachMenu();
    // The slow load and the unreachable address must be set before the page opens, because opening
    // starts the load. The address has to match the built link exactly, escapes included.
    fake.embeddedWebViews.loadMs = 2000;
    fake.embeddedWebViews.unreachable.insert(
        "http://network.test/out_login.php?mem=fan%40example.com%2Apw%2Ademo01*Merch*merch*merch");
    openSection("appinfo", "MerchPage");
    EXPECT_EQ(message(), "") << "the message line is empty while the page loads";
    settle();
    EXPECT_EQ(message(), web::PageViewer::kNotAvailable);
    fake.embeddedWebViews.unreachable.clear();
    // Pressing reload does not clear the message; only the completed load does, which is why it is
    // checked both before and after settle().
    press("btnReload");
    EXPECT_EQ(message(), web::PageViewer::kNotAvailable) << "until the load ends";
    settle();
    EXPECT_EQ(message(), "");
    // The middle part of the credential is looked for, and it is also part of the link, so logging
    // the whole address would fail this too.
    EXPECT_FALSE(fake.log.contains("pw")) << "the credential never reaches the log: " << fake.log.all();
}

TEST_F(PageViewerTest, stopEndsTheLoadWithoutAnError) {
    openMerch();
    press("btnStop");
    EXPECT_FALSE(view()->loading());
    // Lets the time of the stopped load pass, so that an error arriving late would show up in the
    // message.
    settle();
    EXPECT_EQ(message(), "") << "a stopped load is no error";
    tap(kMerch + "/bbc");
    EXPECT_EQ(hub().currentLabel(), "menu");
    EXPECT_EQ(view(), nullptr);
}

// The height is the display's height less 295: 800 gives 505 and 600 gives 305. For 200 the result
// would be -95, which is held at 0.
TEST_F(PageViewerTest, theViewportFollowsTheDisplaySize) {
    const platform::DesignRect tall = web::PageViewer::viewport(480, 800);
    EXPECT_EQ(tall.y, 140);
    EXPECT_EQ(tall.height, 505);
    const platform::DesignRect wide = web::PageViewer::viewport(1024, 600);
    EXPECT_EQ(wide.width, 1024);
    EXPECT_EQ(wide.height, 305);
    EXPECT_EQ(web::PageViewer::viewport(480, 200).height, 0) << "never a negative height";
}

TEST_F(PageViewerTest, anEmptyArtistIdWaitsOnTheFirstFrame) {
    reachMenu();
    // Cleared after the menu is reached and before the section opens, since with an id present the
    // page would open at once.
    shared().set(identity::keys::GlobalUsername3_A, "");
    stage::Clip* screen = openSection("appinfo", "MerchPage");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->currentLabel(), "waiting");
    // No view may be created while waiting, not even an empty one.
    EXPECT_EQ(fake.embeddedWebViews.created(), 0);
}

} // namespace
