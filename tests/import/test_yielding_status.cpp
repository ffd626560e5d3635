// The record line of a long section lets the windows in at a bounded interval: a look at the
// clock every so many records, a yield once the interval has passed.
#include "import/yielding_status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

struct Line : IStatusSink {
    void SetStatus(const CString& text) override { texts.push_back(text); }
    std::vector<CString> texts;
};

TEST(YieldingStatus, YieldsOnlyAtACheckOnceTheIntervalHasPassed) {
    using Clock = CYieldingStatus::Clock;
    constexpr unsigned kEvery = CYieldingStatus::kRecordsPerCheck;
    Clock::time_point now{};
    int clockReads = 0;
    std::vector<unsigned> yieldsAt;
    unsigned n = 0;
    Line line;
    CYieldingStatus status(&line, [&] { yieldsAt.push_back(n); }, [&] {
        ++clockReads;
        return now;
    });

    // (records to send, time passing before each record)
    struct Step {
        unsigned records;
        std::chrono::milliseconds perRecord;
    } steps[] = {
        {3 * kEvery, std::chrono::milliseconds(0)},  // fast records: checks, no yield
        {kEvery, CYieldingStatus::kInterval},         // slow ones: a yield at the next check only
        {kEvery - 1, CYieldingStatus::kInterval},     // no check reached yet
        {1, std::chrono::milliseconds(0)},            // the check: the interval has long passed
    };
    for (const Step& s : steps)
        for (unsigned i = 0; i < s.records; ++i) {
            now += s.perRecord;
            ++n;
            status.SetStatus("Inserting Record [" + std::to_string(n) + "]...");
        }
    EXPECT_THAT(yieldsAt, ElementsAre(4 * kEvery, 5 * kEvery));
    EXPECT_EQ(line.texts.size(), n);  // every text still shows
    EXPECT_EQ(line.texts.back(), "Inserting Record [" + std::to_string(n) + "]...");
    // The clock is read at construction, at each check and after each yield; not per record.
    EXPECT_EQ(clockReads, 1 + 5 + 2);

    // Without a line to show on, the yields still come.
    CYieldingStatus bare(nullptr, [&] { yieldsAt.push_back(0); }, [&] { return now += CYieldingStatus::kInterval; });
    for (unsigned i = 0; i < kEvery; ++i) bare.SetStatus("x");
    EXPECT_EQ(yieldsAt.size(), 3u);
}

}  // namespace
