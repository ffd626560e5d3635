// The import timer and the run states, without a window.
#include "app/station/import_timer.h"
#include "app/station/resource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture that builds a CImportTimer on its own station, recording each logged text and, for every
// pass, the run state seen inside it, then calling the optional m_duringPass hook.
class ImportTimerTest : public ::testing::Test {
protected:
    ImportTimerTest()
        : m_timer(
              m_station, [this](const CString& s) { m_lines.push_back(s); },
              [this] {
                  // Records the run state the timer set before calling the pass; the tests expect
                  // "working" here.
                  m_statesDuringPass.push_back(m_station.m_strRunState);
                  ++m_passes;
                  // Lets a test call OnStop, OnStart or OnTimer from inside a pass to check
                  // re-entry.
                  if (m_duringPass) m_duringPass();
              }) {}

    // Ticks n times; answers how many passes ran.
    int Tick(int n) {
        int before = m_passes;
        for (int i = 0; i < n; ++i) m_timer.OnTimer(IDT_IMPORT_TIMER);
        // Counts by difference, so passes started by nested calls during the loop are included.
        return m_passes - before;
    }

    CStation m_station;
    std::vector<CString> m_lines;
    std::vector<CString> m_statesDuringPass;
    int m_passes = 0;
    std::function<void()> m_duringPass;
    // Declared last, so the station and recorders its callbacks touch are constructed before the
    // timer.
    CImportTimer m_timer;
};

TEST_F(ImportTimerTest, FirstPassRunsAtTheIntervalsTick) {
    m_station.m_nImportInterval = 5;
    m_timer.OnInitialUpdate();
    // With interval 5, four ticks only count up to 4; the fifth reaches 5, runs the pass and
    // resets the count to 0.
    EXPECT_EQ(Tick(4), 0);
    EXPECT_EQ(m_station.m_nTickCount, 4);
    EXPECT_EQ(Tick(1), 1);
    EXPECT_EQ(m_station.m_nTickCount, 0);
    EXPECT_THAT(m_statesDuringPass, ElementsAre("working"));
    EXPECT_EQ(m_station.m_strRunState, "start");
    EXPECT_EQ(Tick(5), 1);
}

TEST_F(ImportTimerTest, IntervalOfOneOrLessRunsAtEveryTick) {
    // Zero and negative intervals behave as one: each tick runs a pass.
    for (int interval : {1, 0, -3}) {
        SCOPED_TRACE(interval);
        m_station.m_nImportInterval = interval;
        EXPECT_EQ(Tick(3), 3);
    }
}

TEST_F(ImportTimerTest, OtherTimersAreIgnored) {
    m_station.m_nImportInterval = 1;
    // A different timer id is answered with false and touches neither the counter nor the passes.
    EXPECT_FALSE(m_timer.OnTimer(IDT_IMPORT_TIMER + 1));
    EXPECT_EQ(m_station.m_nTickCount, 0);
    EXPECT_EQ(m_passes, 0);
}

TEST_F(ImportTimerTest, StartLogsAndRunsAPassAtOnce) {
    m_station.m_nImportInterval = 3;
    // The counter starts at 1, yet two ticks later no pass has run, so the pass OnStart ran
    // started the count over rather than keeping 1+2=3.
    m_station.m_nTickCount = 1;
    m_timer.OnStart();
    EXPECT_THAT(m_lines, ElementsAre("Start"));
    EXPECT_EQ(m_passes, 1);
    // The next regular pass comes at the interval's tick after it.
    EXPECT_EQ(Tick(2), 0);
    EXPECT_EQ(Tick(1), 1);
}

TEST_F(ImportTimerTest, StopHaltsPassesButTheCounterGoesOn) {
    m_station.m_nImportInterval = 2;
    m_timer.OnStop();
    EXPECT_THAT(m_lines, ElementsAre("Stop"));
    EXPECT_TRUE(m_timer.IsStopChecked());
    EXPECT_FALSE(m_timer.IsStartChecked());
    EXPECT_EQ(Tick(6), 0);
    EXPECT_EQ(m_station.m_nTickCount, 0);  // reset at every second tick, nothing ran
    m_timer.OnStart();
    EXPECT_EQ(m_passes, 1);
    EXPECT_TRUE(m_timer.IsStartChecked());
    EXPECT_FALSE(m_timer.IsStopChecked());
}

TEST_F(ImportTimerTest, StopDuringAPassWins) {
    m_station.m_nImportInterval = 1;
    // Stopping inside a pass leaves the state "stop" instead of the "start" a pass otherwise ends
    // in.
    m_duringPass = [this] { m_timer.OnStop(); };
    EXPECT_EQ(Tick(1), 1);
    EXPECT_EQ(m_station.m_strRunState, "stop");
    m_duringPass = nullptr;
    EXPECT_EQ(Tick(3), 0);
}

TEST_F(ImportTimerTest, TicksDuringAPassDoNotStartAnother) {
    m_station.m_nImportInterval = 1;
    int inner = -1;
    m_duringPass = [&] {
        m_duringPass = nullptr;
        // Nested ticks while the state is "working" run no pass.
        inner = Tick(2);
        EXPECT_TRUE(m_timer.IsStartChecked());  // "working" shows as started
    };
    EXPECT_EQ(Tick(1), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(m_station.m_strRunState, "start");
}

TEST_F(ImportTimerTest, StartDuringAPassRunsTheSequenceOnceMore) {
    m_station.m_nImportInterval = 5;
    m_station.m_nTickCount = 4;
    m_duringPass = [this] {
        m_duringPass = nullptr;
        // OnStart inside a pass logs "Start" at once, but its pass runs after the current one
        // returns, so one tick yields two passes, each seeing "working".
        m_timer.OnStart();
    };
    EXPECT_EQ(Tick(1), 2);
    EXPECT_THAT(m_statesDuringPass, ElementsAre("working", "working"));
    EXPECT_EQ(m_station.m_strRunState, "start");
    EXPECT_THAT(m_lines, ElementsAre("Start"));
}

TEST_F(ImportTimerTest, FirstUpdateOfAViewRestartsAStoppedStation) {
    m_timer.OnStop();
    m_station.m_nTickCount = 3;
    // OnInitialUpdate on a stopped station sets "start" and logs it, but runs no pass and keeps
    // the counter at 3.
    m_timer.OnInitialUpdate();
    EXPECT_EQ(m_station.m_strRunState, "start");
    EXPECT_EQ(m_station.m_nTickCount, 3);  // the counter is not reset
    EXPECT_THAT(m_lines, ElementsAre("Stop", "Start"));
    EXPECT_THAT(m_statesDuringPass, IsEmpty());
}

}  // namespace
