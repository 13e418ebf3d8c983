/*
 * Drives a streamed sound's state by hand, with no decoder or audio device behind it. A test says
 * how much audio has arrived, asks for play or stop, and checks the phase, the position and the
 * journal. The output is three lambdas over the fixture's own fields, and the state's events go
 * into the same journal, so output calls and announcements can be compared in one order.
 */
#include "platform/StreamedSoundState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::PlaybackPhase;

// The state with an output that writes what it is told into a journal, and events delivered at once.
class StreamedSoundStateTest : public ::testing::Test {
protected:
    StreamedSoundStateTest() {
        platform::SoundEvents events;
        events.onState = [this](PlaybackPhase phase) {
            journal.push_back(std::string("state ") + platform::phaseName(phase));
        };
        events.onEnd = [this] { journal.push_back("end"); };
        relay.setEvents(events);
    }

    std::vector<std::string> journal;
    int heardMs = 0;
    // Runs an event inside the call that posts it, so the journal is complete once a call on the
    // state returns. The state is built on this relay, so the relay must be declared first.
    platform::SoundEventRelay relay{[](std::function<void()> event) { event(); }};
    platform::StreamedSoundState state{relay,
                                       {
                                           .startAt =
                                               [this](int fromMs) {
                                                   // A start moves the heard place to where it starts,
                                                   // so a test must assign heardMs after play(), not
                                                   // before it.
                                                   heardMs = fromMs;
                                                   journal.push_back("start " + std::to_string(fromMs));
                                               },
                                           .halt = [this] { journal.push_back("halt"); },
                                           .heardMs = [this] { return heardMs; },
                                       }};
};

TEST_F(StreamedSoundStateTest, playStartsOnlyWithTheStartBufferBeyondThePositionOrTheWholeFile) {
    struct Case {
        const char* name;
        int startBufferMs;
        int loadedMs;
        bool allArrived;
        int fromMs;
        PlaybackPhase phase;
        int positionMs;
    };
    const std::vector<Case> cases = {
        {"nothing decoded, however small the buffer", 0, 0, false, 0, PlaybackPhase::Loading, 0},
        {"a zero buffer still wants audio beyond the position", 0, 100, false, 100, PlaybackPhase::Loading,
         100},
        {"a millisecond short of the buffer", 5000, 7999, false, 3000, PlaybackPhase::Loading, 3000},
        {"the buffer beyond the position", 5000, 8000, false, 3000, PlaybackPhase::Playing, 3000},
        {"the whole file, shorter than the buffer", 5000, 2000, true, 0, PlaybackPhase::Playing, 0},
        {"past the end of the whole file plays its end", 5000, 2000, true, 9000, PlaybackPhase::Playing,
         2000},
        {"past what has arrived waits there", 1000, 2000, false, 9000, PlaybackPhase::Loading, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one state, so load() has to wipe what the case before left. If the
        // whole-file mark survived, the last case would play at 2000 instead of waiting at 9000.
        state.load(c.startBufferMs);
        state.audioArrived(c.loadedMs);
        if (c.allArrived) {
            state.allArrived();
        }
        state.play(c.fromMs);
        EXPECT_EQ(state.phase(), c.phase);
        EXPECT_EQ(state.positionMs(), c.positionMs);
    }
}

TEST_F(StreamedSoundStateTest, aWaitingSoundStartsItsOutputWhereItWaitsOnceTheBufferHasArrived) {
    state.load(5000);
    state.play(3000);
    // 7000 is 4000 ms beyond the waiting place at 3000, still short of the 5000 buffer; 8000 fills
    // it exactly.
    state.audioArrived(7000);
    EXPECT_EQ(state.phase(), PlaybackPhase::Loading);
    state.audioArrived(8000);
    EXPECT_EQ(state.phase(), PlaybackPhase::Playing);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"halt", "state loading", "halt", "start 3000", "state playing"}));
}

TEST_F(StreamedSoundStateTest, runningDryWaitsWhereItIsUnlessTheWholeFileHasBeenHeard) {
    state.load(1000);
    state.audioArrived(3000);
    state.play(0);
    heardMs = 3000;
    // The argument says whether the output had handed out every sample it was given. Ending takes
    // that and the whole file arrived; with one of the two missing, the sound waits.
    state.ranDry(true);
    EXPECT_EQ(state.phase(), PlaybackPhase::Loading) << "the file is still arriving";
    EXPECT_EQ(state.positionMs(), 3000);
    state.audioArrived(4500);
    EXPECT_EQ(state.phase(), PlaybackPhase::Playing) << "another start buffer from there";
    state.allArrived();
    heardMs = 4500;
    state.ranDry(false);
    EXPECT_EQ(state.phase(), PlaybackPhase::Loading) << "the output had not handed out every sample";
    state.play(4000);
    heardMs = 4500;
    journal.clear();
    state.ranDry(true);
    EXPECT_EQ(state.phase(), PlaybackPhase::Ended);
    EXPECT_EQ(state.positionMs(), 4500);
    EXPECT_EQ(journal, (std::vector<std::string>{"halt", "end", "state ended"}));
}

TEST_F(StreamedSoundStateTest, stopBeforePlayIsIdleAndStopWhileWaitingKeepsTheWaitingPlace) {
    state.load(5000);
    state.stop();
    EXPECT_EQ(state.phase(), PlaybackPhase::Idle);

    state.load(5000);
    state.audioArrived(1000);
    state.play(500);
    state.stop();
    EXPECT_EQ(state.phase(), PlaybackPhase::Paused);
    EXPECT_EQ(state.positionMs(), 500);
    // The waiting sound needed 500 + 5000 = 5500 ms to start, so 9000 would have been enough
    // without the stop.
    state.audioArrived(9000);
    EXPECT_EQ(state.phase(), PlaybackPhase::Paused) << "a stopped sound does not start by itself";
}

} // namespace
