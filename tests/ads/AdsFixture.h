/*
 * Gives the ad tests a stage on a fake platform, with a service client, local store and shared
 * values for its clips to use. A test registers its classes and adds its layouts first, then calls
 * start(), which makes a new stage, provides the services and sets the root clip.
 */
#pragma once

#include "identity/LocalStore.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"
#include "platform/fake/FakePlatform.h"
#include "platform/stage/Stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A stage on the fake platform with the services an app body provides, and layouts given by each test.
class AdsFixture : public ::testing::Test {
protected:
    static net::HostBaseUrls hosts() {
        return {"http://apps.test", "http://company.test", "http://network.test", "http://ads.test",
                "http://radio.test"};
    }
    void addLayout(const std::string& text) {
        layouts.add(text, "test.layout");
        ASSERT_TRUE(layouts.errors().empty()) << layouts.errors().front();
    }
    stage::Clip* start(const std::string& rootClass) {
        // The assignment destroys the previous stage, so clip pointers from an earlier start()
        // must not be used afterwards.
        stageUnderTest = std::make_unique<stage::Stage>(fake.platform(), layouts, registry);
        stageUnderTest->provide(std::make_shared<net::ServiceClient>(fake.http, fake.log, hosts()));
        stageUnderTest->provide(
            std::make_shared<identity::LocalStore>(fake.protectedStore, fake.plainStore, fake.log));
        stageUnderTest->provide(shared);
        return stageUnderTest->setRoot(rootClass);
    }
    stage::Stage& theStage() { return *stageUnderTest; }
    bool tap(const stage::DisplayObject* object) { return object && fake::tap(*stageUnderTest, *object); }

    fake::FakePlatform fake;
    stage::LayoutLibrary layouts;
    stage::ClipRegistry registry;
    std::shared_ptr<identity::SharedValues> shared = std::make_shared<identity::SharedValues>();
    // Declared last and so destroyed first, before the platform, layouts and registry it was built
    // with.
    std::unique_ptr<stage::Stage> stageUnderTest;
};
