#pragma once
// The log view's timer and its run states, apart from any window: each tick counts a
// minute, and when the count reaches the import interval a clean-up and an import pass
// run unless the station is stopped or already working.
#include "app/station/station.h"

#include <functional>

class CImportTimer {
public:
    using LogFn = std::function<void(const CString& status)>;
    // The clean-up followed by the import pass.
    using PassFn = std::function<void()>;

    CImportTimer(CStation& station, LogFn log, PassFn pass)
        : m_station(station), m_log(std::move(log)), m_pass(std::move(pass)) {}

    // One timer tick; other timers are ignored. True when a pass ran.
    bool OnTimer(unsigned timerId);
    // Start: "start", a "Start" line, and a pass at once.
    void OnStart();
    // Stop: "stop" and a "Stop" line; a running pass finishes.
    void OnStop();
    // The first update of a log view: "start" whatever it was, and a "Start" line.
    void OnInitialUpdate();

    bool IsStartChecked() const { return m_station.m_strRunState != kRunStateStop; }
    bool IsStopChecked() const { return m_station.m_strRunState == kRunStateStop; }

private:
    CStation& m_station;
    LogFn m_log;
    PassFn m_pass;
};
