/*
 * Gives each test its own platform, layout library and clip registry. A test adds its layouts and
 * then calls start(), which builds the stage on them and returns the root clip.
 */
#pragma once

// A stage with inline layouts on the real Qt platform (data in a temporary folder), for the renderer, the
// window and the automation tests.

#include "QtTestSupport.h"
#include "platform/stage/Stage.h"
#include "qt/QtPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QtStageFixture : public ::testing::Test {
protected:
    QtStageFixture() : platform(options()) {}

    qtplatform::QtPlatformOptions options() {
        qtplatform::QtPlatformOptions o;
        o.dataDir = dataDir.path();
        o.positionMode = qtplatform::QtPositionSource::Mode::None;
        o.recordBrowser = true;
        o.useKeychain = false;
        o.liveModule = ARTIST_LIVE_MODULE_PATH;
        o.mediaModule = ARTIST_MEDIA_MODULE_PATH;
        o.networkModule = ARTIST_NETWORK_MODULE_PATH;
        return o;
    }
    void addLayout(const std::string& text) {
        layouts.add(text, "test.layout");
        // A failed assertion returns from this helper only; the calling test runs on.
        ASSERT_TRUE(layouts.errors().empty()) << layouts.errors().front();
    }
    stage::Clip* start(const std::string& rootClass) {
        stageUnderTest = std::make_unique<stage::Stage>(platform.platform(), layouts, registry);
        return stageUnderTest->setRoot(rootClass);
    }

    // Declared before the platform, whose construction calls options() and reads this path.
    // Members go in reverse order, so the folder outlasts the platform and the stage goes first.
    qttest::TempDir dataDir;
    qtplatform::QtPlatform platform;
    stage::LayoutLibrary layouts;
    stage::ClipRegistry registry;
    std::unique_ptr<stage::Stage> stageUnderTest;
};
