#pragma once

#include "platform/fake/FakePlatform.h"
#include "platform/stage/Stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A stage on the fake platform with layouts given inline by each test.
class StageFixture : public ::testing::Test {
protected:
    void addLayout(const std::string& text, const std::string& name = "test.layout") {
        layouts.add(text, name);
        ASSERT_TRUE(layouts.errors().empty()) << layouts.errors().front();
    }
    stage::Clip* start(const std::string& rootClass) {
        stageUnderTest = std::make_unique<stage::Stage>(fake.platform(), layouts, registry);
        return stageUnderTest->setRoot(rootClass);
    }
    stage::Stage& theStage() { return *stageUnderTest; }
    // One frame of the frame clock at the default 24 frames a second.
    // Frames fall due at whole multiples of 1000/24 ms after the frame clock started: this reaches the last.
    void stepFrames(int frames) { fake.clock.advance((static_cast<std::int64_t>(frames) * 1000 + 23) / 24); }

    fake::FakePlatform fake;
    stage::LayoutLibrary layouts;
    stage::ClipRegistry registry;
    std::unique_ptr<stage::Stage> stageUnderTest;
};
