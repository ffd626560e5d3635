/*
 * Passes each status text on, then on every sixteenth text reads the clock and yields only once
 * the interval since the last yield has passed.
 */
#include "import/yielding_status.h"

CYieldingStatus::CYieldingStatus(IStatusSink* inner, std::function<void()> yield,
                                 std::function<Clock::time_point()> now)
    : m_inner(inner), m_yield(std::move(yield)), m_now(std::move(now)), m_last(m_now()) {}

void CYieldingStatus::SetStatus(const CString& text) {
    if (m_inner) m_inner->SetStatus(text);
    if (++m_texts % kRecordsPerCheck != 0) return;
    const Clock::time_point now = m_now();
    if (now - m_last < kInterval) return;
    m_yield();
    // The clock is read again after the yield, so the time the yield itself took does not count
    // towards the next interval.
    m_last = m_now();
}
