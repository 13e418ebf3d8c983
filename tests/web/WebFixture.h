#pragma once

#include "../app/AppFixture.h"

#include "platform/stage/Clip.h"

#include <optional>
#include <string>

// The artist app past login, on its hub's menu, with the embedded web views of the fake platform.
class WebFixture : public AppFixture {
public:
    static constexpr const char* kHub = "AppRoot/HubScreen";
    static constexpr const char* kMember = "fan@example.com*pw*demo01";

protected:
    // Logs in with a stored member; a credential other than hers is stored afterwards (a member logged out
    // meanwhile has "0").
    void reachMenu(const std::string& credential = kMember) {
        fake.protectedStore.write("googleID", kMember);
        launch();
        answerNewest("/art_login_back.php", "return_msg=all_good&memid=5");
        ASSERT_EQ(root().currentLabel(), "start");
        ASSERT_NE(clipAt(kHub), nullptr);
        fake.protectedStore.write("googleID", credential);
    }
    std::optional<fake::SentRequest> newest(const std::string& path) {
        std::optional<fake::SentRequest> found;
        for (const auto& request : fake.http.pending()) {
            if (request.path() == path) {
                found = request;
            }
        }
        return found;
    }
    // Answers every request to `path` still waiting.
    void answerAll(const std::string& path, const std::string& body) {
        while (fake.http.respondTo(path, body)) {
        }
    }
    // Answers the newest request to `path` (a test that launches again leaves older ones unanswered).
    void answerNewest(const std::string& path, const std::string& body) {
        std::optional<fake::SentRequest> newest;
        for (const auto& request : fake.http.pending()) {
            if (request.path() == path) {
                newest = request;
            }
        }
        ASSERT_TRUE(newest) << "no request to " << path;
        fake.http.respond(newest->id, body);
    }
    stage::Clip& hub() { return *clipAt(kHub); }
    // Moves the hub to a section and lets its opening frames play.
    stage::Clip* openSection(const std::string& label, const std::string& screen) {
        hub().gotoAndStop(label);
        fake.clock.advance(500);
        return clipAt(std::string(kHub) + "/" + screen);
    }
    fake::FakeEmbeddedWebView* view() { return fake.embeddedWebViews.latest(); }
    // Lets the newest page finish loading.
    void settle() { fake.clock.advance(fake.embeddedWebViews.loadMs + 1); }
};
