// Drilling schedule (a date per depth, NULL when the date had to be repaired) and slide/rotate
// intervals.
#include "table_fixture.h"
#include "tables/detail/drilling_schedule_slide_rotate.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The record is the well, the top depth as a number, a timestamp and a display format that
// defaults to "dd/mm".
RecordWriter Schedule(const std::string& top, const TIMESTAMP_STRUCT& date, const std::string& format = "dd/mm") {
    return [=](ExportWriter& w) { w.Str("W1").Num(top).Timestamp(date).Str(format); };
}

// Hour and minute default to zero, so Date(2020, 3, 14) is midnight.
TIMESTAMP_STRUCT Date(int y, int m, int d, int h = 0, int mi = 0) {
    return ExportWriter::MakeTimestamp(y, m, d, h, mi);
}

class DrillingTest : public TableTest {};

// Only the sound date is stored. A day of 40, a minute of 75, 1900-01-01 and an all-zero struct
// each leave DRILLING_DATE NULL, while the other columns are stored.
TEST_P(DrillingTest, DatesAndRepairedDates) {
    struct Case {
        const char* name;
        TIMESTAMP_STRUCT date;
        const char* stored;
    } cases[] = {
        {"sound", Date(2020, 3, 14, 6, 30), "2020-03-14 06:30:00"},
        {"day 40", Date(2020, 3, 40), "<null>"},
        {"year 1900", Date(1900, 1, 1), "<null>"},
        {"minute 75", Date(2020, 3, 14, 6, 75), "<null>"},
        {"no date", TIMESTAMP_STRUCT{}, "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db().ExecuteSQL("DELETE FROM TQ_DRILLING_SCHEDULE");
        ASSERT_TRUE(Merge<CDrillingScheduleSet>("2016.0.2.0", "INSERT", 1, Schedule("1500", c.date))) << m_error;
        EXPECT_THAT(Pick(Rows<CDrillingScheduleSet>(), {"UWI", "TOP_DEPTH", "DRILLING_DATE", "DISPLAY_FORMAT"}),
                    ElementsAre(std::string("W1|1500|") + c.stored + "|dd/mm"));
    }
}

// An update finds the depth; a repaired date clears the stored one.
TEST_P(DrillingTest, UpdateByDepth) {
    // Each record finds its row by depth. 1500 takes the new date, and 1600 has its date cleared
    // by the day-40 repair. Both rows take the new format, so the update still writes the rest of
    // a record whose date was repaired.
    ASSERT_TRUE(Merge<CDrillingScheduleSet>(
        "2016.0.2.0", "INSERT", 2,
        Records({Schedule("1500", Date(2020, 3, 14)), Schedule("1600", Date(2020, 3, 15))})))
        << m_error;
    ASSERT_TRUE(Merge<CDrillingScheduleSet>(
        "2016.0.2.0", "UPDATE", 2,
        Records({Schedule("1500", Date(2021, 1, 2), "mm/dd"), Schedule("1600", Date(2021, 1, 40), "mm/dd")})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CDrillingScheduleSet>(), {"TOP_DEPTH", "DRILLING_DATE", "DISPLAY_FORMAT"}),
                ElementsAre("1500|2021-01-02 00:00:00|mm/dd", "1600|<null>|mm/dd"));
}

TEST(DrillingKeys, KeyFilter) {
    // The depth goes into the key exactly as written, so "1500.50" is not shortened. An empty
    // depth gives no key at all.
    for (const auto& [top, key] : std::vector<std::pair<std::string, std::string>>{
             {"1500", "UWI = 'W1' AND TOP_DEPTH = 1500"},
             {"1500.50", "UWI = 'W1' AND TOP_DEPTH = 1500.50"},
             {"", ""}}) {
        CDrillingScheduleSet set;
        ReadRecord(set, "2016.0.2.0", Schedule(top, Date(2020, 3, 14)));
        EXPECT_EQ(BuildKeyText(set), key);
    }
}

// ClearFields empties the text and number members but leaves DRILLING_DATE as it was, here still
// in 2020.
TEST(DrillingFields, ClearFieldsKeepsTheDate) {
    CDrillingScheduleSet set;
    ReadRecord(set, "2016.0.2.0", Schedule("1500", Date(2020, 3, 14)));
    set.ClearFields();
    EXPECT_EQ(set.m_UWI, "");
    EXPECT_EQ(set.m_TOP_DEPTH.m_strText, "");
    EXPECT_EQ(set.m_DISPLAY_FORMAT, "");
    EXPECT_EQ(set.m_DRILLING_DATE.year, 2020);
}

class SlideRotateTest : public TableTest {};

// No gate and no key of its own: every record is added, in either mode.
TEST_P(SlideRotateTest, UpdateEditsTheIntervalAtItsDepths) {
    // The first merge runs in update mode into an empty table and at version 1.92, and it still
    // stores its record.
    ASSERT_TRUE(Merge<CSlideRotateSet>("1.92", "UPDATE", 1, Fields({"W1", "100.125", "200", "slide"}))) << m_error;
    ASSERT_TRUE(Merge<CSlideRotateSet>("2016.0.2.0", "UPDATE", 2,
                                       Records({Fields({"W1", "100.125", "200", "rotate"}),
                                                Fields({"W1", "200", "250", "slide"})})))
        << m_error;
    // Two rows remain after both merges. The second 100.125–200 record replaced the first one's
    // status with "rotate" instead of adding a third row.
    EXPECT_THAT(Pick(Rows<CSlideRotateSet>(), {"UWI", "TOP_DEPTH", "BASE_DEPTH", "STATUS"}),
                ElementsAre("W1|100.125|200|rotate", "W1|200|250|slide"));

    CSlideRotateSet set;
    // A new set answers 2, and a handed-in 3 is returned as it stands.
    EXPECT_EQ(set.GetImportMethod(), 2);
    set.m_nImportMethod = 3;
    EXPECT_EQ(set.GetImportMethod(), 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, DrillingTest, FERRUND_BACKENDS, PrintBackend);
INSTANTIATE_TEST_SUITE_P(Backends, SlideRotateTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
