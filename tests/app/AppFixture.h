/*
 * Runs the artist app on a fake platform and lets a test act as its user: clips, fields and
 * buttons are reached by their path on the stage, and texts are read back the same way. launch()
 * must come first, since app is null until then and the accessors dereference it.
 */
#pragma once

#include "app/ArtistApp.h"
#include "identity/SharedValues.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The whole artist app on the fake platform, against hosts that answer only when the test says so.
class AppFixture : public ::testing::Test {
protected:
    static net::HostBaseUrls hosts() {
        return {"http://apps.test", "http://company.test", "http://network.test", "http://ads.test",
                "http://radio.test"};
    }

    // A failed ASSERT leaves this method alone, not the test that called it.
    void launch() {
        app = std::make_unique<app::ArtistApp>(fake.platform(), hosts());
        ASSERT_TRUE(app->launch());
    }

    stage::Stage& stage() { return app->stage(); }
    stage::Clip& root() { return *stage().root(); }
    stage::Clip* clipAt(const std::string& path) {
        return dynamic_cast<stage::Clip*>(stage().findByPath(path));
    }
    // A path that leads nowhere or to something without text gives a marker holding the path, so a
    // failed comparison names the wrong path.
    std::string textAt(const std::string& path) {
        auto* object = stage().findByPath(path);
        if (auto* text = dynamic_cast<stage::TextField*>(object)) {
            return text->text();
        }
        if (auto* input = dynamic_cast<stage::InputField*>(object)) {
            return input->text();
        }
        if (auto* value = dynamic_cast<stage::ValueField*>(object)) {
            return value->text();
        }
        return "<no text at " + path + ">";
    }
    void type(const std::string& path, const std::string& text) {
        auto* input = dynamic_cast<stage::InputField*>(stage().findByPath(path));
        ASSERT_NE(input, nullptr) << path;
        input->setTextFromUser(text);
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(fake::tap(stage(), path)) << path << " cannot be tapped";
    }
    identity::SharedValues& shared() { return *root().provided<identity::SharedValues>(); }

    // Declared before app so that it is destroyed after it: the app runs on this platform.
    fake::FakePlatform fake;
    std::unique_ptr<app::ArtistApp> app;
};
