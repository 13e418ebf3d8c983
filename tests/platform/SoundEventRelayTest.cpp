/*
 * Checks how playback events pass through a relay that posts them to be run later. The fixture's
 * poster puts each event in a queue, deliver() runs that queue as the event thread would, and the
 * recording handlers turn what arrives into journal lines. The tests compare the journal after
 * changing handlers, repeating phases or starting a new source between posting and delivery.
 */
#include "platform/SoundEventRelay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::PlaybackPhase;

// A relay whose deferred events wait in a queue until the test delivers them, with handlers that write
// what they get into one journal.
class SoundEventRelayTest : public ::testing::Test {
protected:
    SoundEventRelayTest() { relay.setEvents(recordingEvents("")); }

    // The prefix is copied into each handler, so the journal shows which set of handlers received
    // an event.
    platform::SoundEvents recordingEvents(const std::string& prefix) {
        platform::SoundEvents events;
        events.onState = [this, prefix](PlaybackPhase phase) {
            journal.push_back(prefix + "state " + platform::phaseName(phase));
        };
        events.onTags = [this, prefix](const platform::SoundTags& tags) {
            journal.push_back(prefix + "tags " + tags.title + "/" + tags.artist);
        };
        events.onEnd = [this, prefix] { journal.push_back(prefix + "end"); };
        events.onError = [this, prefix](const std::string& error) {
            journal.push_back(prefix + "error " + error);
        };
        return events;
    }

    // The queue is swapped out before it is run, so an event that posts another cannot disturb the
    // loop; the new one waits for the next call.
    void deliver() {
        std::vector<std::function<void()>> due;
        due.swap(queue);
        for (auto& event : due) {
            event();
        }
    }

    // Declared before the relay, whose poster writes to it, so it is built first and destroyed
    // last.
    std::vector<std::function<void()>> queue;
    std::vector<std::string> journal;
    platform::SoundEventRelay relay{
        [this](std::function<void()> event) { queue.push_back(std::move(event)); }};
};

TEST_F(SoundEventRelayTest, eventsWaitForTheEventThreadAndReachTheHandlersSetByThen) {
    relay.phaseIs(PlaybackPhase::Loading);
    relay.tagsRead({"Title", "Artist"});
    relay.phaseIs(PlaybackPhase::Playing);
    relay.ended();
    relay.failed("gone");
    EXPECT_TRUE(journal.empty());

    // The handlers are replaced while five events wait. All five reach the new set, so handlers
    // are looked up at delivery, not when an event is posted.
    relay.setEvents(recordingEvents("new "));
    deliver();
    EXPECT_EQ(journal, (std::vector<std::string>{"new state loading", "new tags Title/Artist",
                                                 "new state playing", "new end", "new error gone"}));
}

TEST_F(SoundEventRelayTest, aPhaseIsHandedOnOnlyWhenItChangesFromIdleOnForEachSource) {
    // A source starts out as Idle, so reporting Idle first is no change.
    relay.phaseIs(PlaybackPhase::Idle);
    relay.phaseIs(PlaybackPhase::Loading);
    relay.phaseIs(PlaybackPhase::Loading);
    relay.phaseIs(PlaybackPhase::Playing);
    // Delivery must come before newSource(), which would drop the two waiting phases.
    deliver();
    relay.newSource();
    relay.phaseIs(PlaybackPhase::Idle);
    // Playing was also the last phase of the old source. It is reported again because newSource()
    // sets the remembered phase back to Idle.
    relay.phaseIs(PlaybackPhase::Playing);
    deliver();
    EXPECT_EQ(journal, (std::vector<std::string>{"state loading", "state playing", "state playing"}));
}

TEST_F(SoundEventRelayTest, aNewSourceDropsWhatWasNotDeliveredForTheOldOne) {
    const auto first = relay.generation();
    relay.phaseIs(PlaybackPhase::Loading);
    relay.tagsRead({"Old", "Tags"});
    relay.ended();
    relay.failed("old error");
    relay.newSource();
    EXPECT_NE(relay.generation(), first);
    // Posted after the change of source, this error belongs to the new generation and is the one
    // event that survives.
    relay.failed("new error");
    deliver();
    EXPECT_EQ(journal, (std::vector<std::string>{"error new error"}));
}

} // namespace
