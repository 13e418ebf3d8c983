// A drawer opened over the sign-up form on the real window: the native line edits of the fields under it
// are cut out of sight and out of reach, so the typed e-mail does not show through the drawer and a tap on
// any age button, wherever a field lies beneath it, chooses that age.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

const std::string kScreen = "AppRoot/MemberScreen";
const std::string kDrawer = kScreen + "/age_drawer";

QJsonObject editOf(AutomationClient& app, const std::string& field) {
    return app.must({{"cmd", "get"}, {"path", QString::fromStdString(kScreen + "/" + field)}})
        .value("edit")
        .toObject();
}

QImage screenshot(AutomationClient& app, const std::filesystem::path& file) {
    app.must({{"cmd", "screenshot"}, {"file", QString::fromStdString(file.string())}});
    QImage image(QString::fromStdString(file.string()));
    if (image.isNull()) {
        throw std::runtime_error("cannot read the screenshot " + file.string());
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel where the two pictures differ, as "x,y wxh"; empty when none.
std::string differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return "sizes differ";
    }
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    if (box.isNull()) {
        return {};
    }
    return std::to_string(box.x()) + "," + std::to_string(box.y()) + " " + std::to_string(box.width()) + "x" +
           std::to_string(box.height());
}

void openAgeDrawer(AutomationClient& app) {
    app.press(kDrawer + "/age_btn");
    app.waitForFrame(kDrawer, 9);
}

TEST(DrawerStackingTest, theAgeDrawerHidesTheFormsFieldsAndEveryAgeButtonTakesItsTap) {
    const std::string email = "wren.listener@example.com";
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    app.waitForFrame(kScreen, 2);
    app.press(kScreen + "/sign");
    app.waitForLabel(kScreen, "sign_up");
    app.type(kScreen + "/email_txt", email);
    app.type(kScreen + "/email2", email);
    for (const char* field : {"email_txt", "email2"}) {
        const QJsonObject edit = editOf(app, field);
        EXPECT_TRUE(edit.value("visible").toBool()) << field;
        EXPECT_EQ(edit.value("region").toArray().size(), 1) << field << ": the whole field shows";
    }

    openAgeDrawer(app);
    for (const char* field : {"email_txt", "email2", "pass_txt", "uname_txt"}) {
        const QJsonObject edit = editOf(app, field);
        EXPECT_FALSE(edit.value("visible").toBool()) << field << " shows through the open drawer";
        EXPECT_TRUE(edit.value("region").toArray().isEmpty()) << field;
    }
    // What the window shows with the drawer open does not depend on what the fields under it hold.
    const QImage typed = screenshot(app, scratch.path() / "typed.png");
    app.press(kDrawer + "/lcos");
    app.waitForFrame(kDrawer, 1);
    app.type(kScreen + "/email_txt", "");
    app.type(kScreen + "/email2", "");
    openAgeDrawer(app);
    const QImage empty = screenshot(app, scratch.path() / "empty.png");
    EXPECT_EQ(differences(typed, empty), "") << "the typed e-mail shows through the drawer there";

    // "13-27" lies over the second e-mail field, "28-40" over the password: each takes its own tap.
    const std::vector<std::pair<std::string, std::string>> ages = {
        {"b_13", "13-27"}, {"b_28", "28-40"}, {"b_41", "41-59"}, {"b_60", "60+"}};
    for (const auto& [button, value] : ages) {
        if (button != "b_13") {
            openAgeDrawer(app);
        }
        const QJsonObject answer =
            app.must({{"cmd", "press"}, {"path", QString::fromStdString(kDrawer + "/content_mc/" + button)}});
        EXPECT_EQ(answer.value("took").toString().toStdString(), "stage") << button;
        app.waitFor(
            kScreen + "/sent_age",
            [&value](const QJsonObject& o) { return o.value("text").toString().toStdString() == value; },
            "to read \"" + value + "\"");
        app.waitForFrame(kDrawer, 1);
    }
    for (const char* field : {"email_txt", "email2"}) {
        EXPECT_TRUE(editOf(app, field).value("visible").toBool())
            << field << " is back with the drawer closed";
    }
}

} // namespace
} // namespace e2e
