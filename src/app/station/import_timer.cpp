/*
 * Counts timer ticks on the station and runs the pass once the count reaches the import interval,
 * unless the station is stopped or already working.
 */
#include "app/station/import_timer.h"

#include "app/station/resource.h"

bool CImportTimer::OnTimer(unsigned timerId) {
    if (timerId != static_cast<unsigned>(IDT_IMPORT_TIMER)) return false;
    // With an interval of 5, ticks one to four return false and the fifth runs the pass.
    if (++m_station.m_nTickCount < m_station.m_nImportInterval) return false;
    m_station.m_nTickCount = 0;
    if (m_station.m_strRunState == kRunStateStop || m_station.m_strRunState == kRunStateWorking) return false;
    // Set before the pass, so a tick arriving during it is turned away.
    m_station.m_strRunState = kRunStateWorking;
    m_pass();
    // A Stop that arrived while the pass let messages run wins.
    if (m_station.m_strRunState != kRunStateStop) m_station.m_strRunState = kRunStateStart;
    return true;
}

void CImportTimer::OnStart() {
    m_station.m_strRunState = kRunStateStart;
    m_log("Start");
    // Preset so the tick below reaches the interval at once.
    m_station.m_nTickCount = m_station.m_nImportInterval;
    OnTimer(IDT_IMPORT_TIMER);
}

void CImportTimer::OnStop() {
    m_station.m_strRunState = kRunStateStop;
    m_log("Stop");
}

void CImportTimer::OnInitialUpdate() {
    m_station.m_strRunState = kRunStateStart;
    m_log("Start");
}
