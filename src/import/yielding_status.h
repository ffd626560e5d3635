#pragma once
// The table merge reports every record to the status line, and a long section would keep the
// windows deaf until its end. This status line passes the texts on and, every so many records,
// looks at the clock: once the interval has passed it lets the queued window messages run
// (Cancel, Stop, the menu, the close box). The yield may raise the cancel, which rolls the
// section back like any other failure inside it.
#include "db/ext_recordset.h"  // IStatusSink

#include <chrono>
#include <functional>

class CYieldingStatus : public IStatusSink {
public:
    using Clock = std::chrono::steady_clock;
    // Records between two looks at the clock: a look costs little, a yield per record would not.
    static constexpr unsigned kRecordsPerCheck = 16;
    // At most this long between two yields while records keep coming.
    static constexpr std::chrono::milliseconds kInterval{100};

    // inner: the status line shown (may be null). The interval counts from construction.
    CYieldingStatus(IStatusSink* inner, std::function<void()> yield,
                    std::function<Clock::time_point()> now = [] { return Clock::now(); });

    void SetStatus(const CString& text) override;

private:
    IStatusSink* m_inner;
    std::function<void()> m_yield;
    std::function<Clock::time_point()> m_now;
    Clock::time_point m_last;
    unsigned m_texts = 0;
};
