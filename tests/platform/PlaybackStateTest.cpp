/*
 * Drives PlaybackState through its phases by calls alone, with no player behind it. A table of
 * every phase and action checks where each call leads and whether it reports a change. The later
 * tests cover what the phase alone does not show: a pause, play or seek asked before loading is
 * done, the limits on positions, and what a new source clears. Each case starts from a fresh
 * state, either empty or brought to its phase by stateIn().
 */
#include "platform/PlaybackState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using platform::PlaybackPhase;
using platform::PlaybackState;

// The tests pick their positions around this length: 4000 lies inside it, 25000 and one
// millisecond more than it lie beyond.
constexpr int kLengthMs = 10000;

// A state brought to a phase the way a player gets there.
PlaybackState stateIn(PlaybackPhase phase) {
    // A new state is Idle, so that case needs no call. The others go through load() first, because
    // loaded() and end() do nothing from Idle.
    PlaybackState state;
    switch (phase) {
    case PlaybackPhase::Idle:
        break;
    case PlaybackPhase::Loading:
        state.load();
        break;
    case PlaybackPhase::Playing:
        state.load();
        state.loaded(kLengthMs);
        break;
    case PlaybackPhase::Paused:
        state.load();
        state.loaded(kLengthMs);
        // loaded() has already moved the state to Playing, so this pause takes effect at once
        // instead of being a wish kept during loading.
        state.pause();
        break;
    case PlaybackPhase::Ended:
        state.load();
        state.loaded(kLengthMs);
        state.end();
        break;
    case PlaybackPhase::Failed:
        state.load();
        state.fail();
        break;
    }
    return state;
}

// One row of the table: the action is the text that run() matches, and the two last fields are
// what the call must leave behind and return.
struct Transition {
    PlaybackPhase from;
    const char* action;
    PlaybackPhase to;
    bool reported; // whether the call says the phase changed
};

// Turns an action's name into the call and passes on what that call returns. A misspelt name fails
// the test, since a bare false would look like a valid "nothing changed" in many rows.
bool run(PlaybackState& state, const std::string& action) {
    if (action == "load") {
        return state.load();
    }
    if (action == "loaded") {
        return state.loaded(kLengthMs);
    }
    if (action == "play") {
        return state.play();
    }
    if (action == "pause") {
        return state.pause();
    }
    if (action == "end") {
        return state.end();
    }
    if (action == "fail") {
        return state.fail();
    }
    if (action == "reset") {
        return state.reset();
    }
    ADD_FAILURE() << "no action " << action;
    return false;
}

using P = PlaybackPhase;
// Seven actions for each of six phases give 42 rows, so a new phase or action needs rows of its
// own. In each row the change is reported exactly when from and to differ: a second load while
// Loading returns false, while a load from Playing returns true.
const Transition kTransitions[] = {
    // from        action    to           reported
    {P::Idle, "load", P::Loading, true},     {P::Idle, "loaded", P::Idle, false},
    {P::Idle, "play", P::Idle, false},       {P::Idle, "pause", P::Idle, false},
    {P::Idle, "end", P::Idle, false},        {P::Idle, "fail", P::Idle, false},
    {P::Idle, "reset", P::Idle, false},

    {P::Loading, "load", P::Loading, false}, {P::Loading, "loaded", P::Playing, true},
    {P::Loading, "play", P::Loading, false}, {P::Loading, "pause", P::Loading, false},
    {P::Loading, "end", P::Loading, false},  {P::Loading, "fail", P::Failed, true},
    {P::Loading, "reset", P::Idle, true},

    {P::Playing, "load", P::Loading, true},  {P::Playing, "loaded", P::Playing, false},
    {P::Playing, "play", P::Playing, false}, {P::Playing, "pause", P::Paused, true},
    {P::Playing, "end", P::Ended, true},     {P::Playing, "fail", P::Failed, true},
    {P::Playing, "reset", P::Idle, true},

    {P::Paused, "load", P::Loading, true},   {P::Paused, "loaded", P::Paused, false},
    {P::Paused, "play", P::Playing, true},   {P::Paused, "pause", P::Paused, false},
    {P::Paused, "end", P::Ended, true},      {P::Paused, "fail", P::Failed, true},
    {P::Paused, "reset", P::Idle, true},

    {P::Ended, "load", P::Loading, true},    {P::Ended, "loaded", P::Ended, false},
    {P::Ended, "play", P::Playing, true},    {P::Ended, "pause", P::Ended, false},
    {P::Ended, "end", P::Ended, false},      {P::Ended, "fail", P::Failed, true},
    {P::Ended, "reset", P::Idle, true},

    {P::Failed, "load", P::Loading, true},   {P::Failed, "loaded", P::Failed, false},
    {P::Failed, "play", P::Failed, false},   {P::Failed, "pause", P::Failed, false},
    {P::Failed, "end", P::Failed, false},    {P::Failed, "fail", P::Failed, false},
    {P::Failed, "reset", P::Idle, true},
};

TEST(PlaybackStateTest, everyActionInEveryPhaseLeadsWhereTheTableSays) {
    for (const Transition& row : kTransitions) {
        PlaybackState state = stateIn(row.from);
        // stateIn() relies on the same calls that are being tested, so a wrong starting phase
        // stops the test here and is not blamed on the row's action.
        ASSERT_EQ(state.phase(), row.from) << "set-up for " << platform::phaseName(row.from);
        const bool reported = run(state, row.action);
        const std::string name = std::string(platform::phaseName(row.from)) + " + " + row.action;
        EXPECT_EQ(state.phase(), row.to) << name << " gave " << platform::phaseName(state.phase());
        EXPECT_EQ(reported, row.reported) << name;
    }
}

TEST(PlaybackStateTest, whatIsAskedWhileLoadingHoldsOnceLoaded) {
    PlaybackState paused;
    paused.load();
    // By the table a pause while Loading neither changes the phase nor reports anything; its
    // effect shows only when loaded() picks Paused over Playing.
    paused.pause();
    paused.loaded(kLengthMs);
    EXPECT_EQ(paused.phase(), P::Paused) << "a pause while loading holds";

    PlaybackState resumed;
    resumed.load();
    resumed.pause();
    resumed.play();
    resumed.loaded(kLengthMs);
    EXPECT_EQ(resumed.phase(), P::Playing) << "the last wish counts";

    PlaybackState sought;
    sought.load();
    // With no length yet there is nothing to clamp against, so 25000 is held as pending and the
    // position stays 0. loaded(10000) then applies it as 10000 and puts the pending value back to
    // -1, which means no seek is waiting.
    sought.seek(25000);
    EXPECT_EQ(sought.pendingSeekMs(), 25000);
    EXPECT_EQ(sought.positionMs(), 0);
    sought.loaded(kLengthMs);
    EXPECT_EQ(sought.positionMs(), kLengthMs) << "an early seek is clamped to the length once known";
    EXPECT_EQ(sought.pendingSeekMs(), -1);
}

TEST(PlaybackStateTest, positionsStayInsideTheLengthAndANewSourceStartsAfresh) {
    PlaybackState state = stateIn(P::Playing);
    state.seek(-50);
    EXPECT_EQ(state.positionMs(), 0);
    state.seek(4000);
    EXPECT_EQ(state.positionMs(), 4000);
    state.setPosition(kLengthMs + 1);
    EXPECT_EQ(state.positionMs(), kLengthMs);
    // The buffered share is a fraction of the whole, so 1.5 is cut to 1.0.
    state.setBuffered(1.5);
    EXPECT_DOUBLE_EQ(state.bufferedFraction(), 1.0);

    state.end();
    EXPECT_EQ(state.positionMs(), kLengthMs) << "ended at the full length";
    state.play();
    EXPECT_EQ(state.positionMs(), 0) << "play after the end starts again";

    // The pause turns the wish to play off before the new load, so the last check would fail if
    // load() left that wish as it was.
    state.pause();
    state.load();
    EXPECT_EQ(state.positionMs(), 0);
    EXPECT_EQ(state.lengthMs(), 0);
    EXPECT_DOUBLE_EQ(state.bufferedFraction(), 0.0);
    EXPECT_TRUE(state.wantsPlay()) << "a pause of the earlier source does not carry over";
}

TEST(PlaybackStateTest, seeksAreIgnoredWithoutASourceAndAppliedWhenALateLengthArrives) {
    // Neither phase has a source to seek in, so the request is dropped: it moves nothing and does
    // not wait for a later load either.
    for (P phase : {P::Idle, P::Failed}) {
        PlaybackState state = stateIn(phase);
        state.seek(3000);
        EXPECT_EQ(state.positionMs(), 0) << platform::phaseName(phase);
        EXPECT_EQ(state.pendingSeekMs(), -1) << platform::phaseName(phase);
    }

    // A stream that plays before its length is known.
    PlaybackState stream;
    stream.load();
    // A length of 0 stands for "not known yet" and does not keep the stream from playing.
    stream.loaded(0);
    ASSERT_EQ(stream.phase(), P::Playing);
    stream.seek(3000);
    EXPECT_EQ(stream.pendingSeekMs(), 3000);
    // The seek to 3000 was waiting although the stream already played. The length now applies it,
    // clamped to 2000, and clears it.
    stream.setLength(2000);
    EXPECT_EQ(stream.positionMs(), 2000);
    EXPECT_EQ(stream.pendingSeekMs(), -1);
}

TEST(PlaybackStateTest, phasesHaveTheNamesAutomationReads) {
    const std::pair<P, const char*> names[] = {{P::Idle, "idle"},       {P::Loading, "loading"},
                                               {P::Playing, "playing"}, {P::Paused, "paused"},
                                               {P::Ended, "ended"},     {P::Failed, "failed"}};
    for (const auto& [phase, name] : names) {
        // Compares the characters, since two equal names need not share one address.
        EXPECT_STREQ(platform::phaseName(phase), name);
    }
}

} // namespace
