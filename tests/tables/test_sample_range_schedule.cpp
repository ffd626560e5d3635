// Sample category data, range data, visual ranges and the work schedule.
#include "table_fixture.h"
#include "tables/core/sample_range_schedule.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Ten fields in column order: UWI, TOP, BASE, ROCK_TYPE, CATEGORY, SEQ_NO, PREFIX, OBJ_TYPE, PCT,
// SUFFIX. Only UWI, top depth, type and prefix vary; the rest are the fixed values in the expected
// rows.
RecordWriter SampleData(const std::string& uwi, const std::string& top, const std::string& objType,
                        const std::string& prefix = "pre") {
    return Fields({uwi, top, "110.25", "ss", "porosity", "3", prefix, objType, "40", "suf"});
}

RecordWriter WorkSchedule(const std::string& top, const std::string& objType, const TIMESTAMP_STRUCT& start,
                          const TIMESTAMP_STRUCT& end, const std::string& remark = "remark") {
    // Captures by copy, so the dates and texts outlive this call. UWI is always W1 and the base
    // depth always 1200.
    return [=](ExportWriter& w) {
        // The type comes before the depths here, unlike the sample record. Depths go through Num
        // and dates through Timestamp.
        w.Str("W1").Str(objType).Num(top).Num("1200").Timestamp(start).Timestamp(end);
        w.Str("Acme").Str("J. Smith").Str(remark);
    };
}

class IntervalDataTest : public TableTest {};

// The update's key (see FilterTexts) matches the 100.5 cuttings row, so only its prefix becomes
// "edited". The 200 core row keeps "pre".
TEST_P(IntervalDataTest, SampleCategoryRowsAndTheirUpdate) {
    ASSERT_TRUE(Merge<CSampleDataSet>("2.0", "INSERT", 2,
                                      Records({SampleData("W1", "100.5", "cuttings"), SampleData("W1", "200", "core")})))
        << m_error;
    ASSERT_TRUE(Merge<CSampleDataSet>("2.0", "UPDATE", 1, SampleData("W1", "100.5", "cuttings", "edited"))) << m_error;
    EXPECT_THAT(Pick(Rows<CSampleDataSet>(), {"UWI", "TOP_DEPTH", "BASE_DEPTH", "ROCK_TYPE", "CATEGORY", "SEQ_NO",
                                              "PREFIX_COMMENT", "OBJ_TYPE", "PCT_DISTRIBUTION", "SUFFIX_COMMENT"}),
                ElementsAre("W1|100.5|110.25|ss|porosity|3|edited|cuttings|40|suf",
                            "W1|200|110.25|ss|porosity|3|pre|core|40|suf"));
}

// The key is UWI, ID and top depth. R1 at 100 edits 42.75 to 43. R2 at 300 matches no row and is
// added. R1 at 300 stays at 7.
TEST_P(IntervalDataTest, RangeAndVisualRangeRows) {
    // Several intervals under one ID or group; an update edits the interval at its top depth.
    ASSERT_TRUE(Merge<CRangeDataSet>("2.0", "INSERT", 2,
                                     Records({Fields({"W1", "R1", "100", "200.5", "42.75"}),
                                              Fields({"W1", "R1", "300", "400", "7"})})))
        << m_error;
    ASSERT_TRUE(Merge<CRangeDataSet>("2.0", "UPDATE", 2,
                                     Records({Fields({"W1", "R1", "100", "200.5", "43"}),
                                              Fields({"W1", "R2", "300", "400", "1"})})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CRangeDataSet>(), {"UWI", "ID", "TOP_DEPTH", "BASE_DEPTH", "NUM_DATA"}),
                ElementsAre("W1|R1|100|200.5|43", "W1|R1|300|400|7", "W1|R2|300|400|1"));

    ASSERT_TRUE(Merge<CVisualRangeSet>("2.0", "INSERT", 2,
                                       Records({Fields({"W1", "G1", "100", "200.5", "1", "12.25"}),
                                                Fields({"W1", "G1", "300", "400", "1", "5"})})))
        << m_error;
    // The visual key is UWI, GROUP_ID and top depth. The 300 row gets DIR_TYPE 2 and POSX 14; the
    // 100 row is untouched.
    ASSERT_TRUE(Merge<CVisualRangeSet>("2.0", "UPDATE", 1, Fields({"W1", "G1", "300", "400", "2", "14"})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CVisualRangeSet>(), {"UWI", "GROUP_ID", "TOP_DEPTH", "BASE_DEPTH", "DIR_TYPE", "POSX"}),
                ElementsAre("W1|G1|100|200.5|1|12.25", "W1|G1|300|400|2|14"));
}

// A bad date becomes NULL by itself. Year 1899 nulls only the start of the first entry, and day 32
// nulls only the end of the second. The third shows both valid dates kept.
TEST_P(IntervalDataTest, WorkScheduleNullsEachCorrectedDateOnItsOwn) {
    auto valid = ExportWriter::MakeTimestamp(2021, 6, 1, 8, 15);
    auto validEnd = ExportWriter::MakeTimestamp(2021, 6, 30);
    auto badYear = ExportWriter::MakeTimestamp(1899, 6, 1);
    // June has 30 days, so day 32 cannot be stored as a date.
    auto badDay = ExportWriter::MakeTimestamp(2021, 6, 32);
    ASSERT_TRUE(Merge<CWorkScheduleSet>("2.0", "INSERT", 3,
                                        Records({WorkSchedule("100", "drill", badYear, validEnd),
                                                 WorkSchedule("200", "drill", valid, badDay),
                                                 WorkSchedule("300", "drill", valid, validEnd)})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CWorkScheduleSet>(), {"UWI", "OBJ_TYPE", "TOP_DEPTH", "BASE_DEPTH", "START_DATE", "END_DATE",
                                                "CONTRACTOR", "WORKER", "REMARK"}),
                ElementsAre("W1|drill|100|1200|<null>|2021-06-30 00:00:00|Acme|J. Smith|remark",
                            "W1|drill|200|1200|2021-06-01 08:15:00|<null>|Acme|J. Smith|remark",
                            "W1|drill|300|1200|2021-06-01 08:15:00|2021-06-30 00:00:00|Acme|J. Smith|remark"));
}

// Both entries share UWI, type and dates. Only the top depth 200 picks which remark is edited.
TEST_P(IntervalDataTest, WorkScheduleUpdateFindsTheEntryAtItsDepth) {
    auto start = ExportWriter::MakeTimestamp(2021, 6, 1);
    auto end = ExportWriter::MakeTimestamp(2021, 6, 30);
    ASSERT_TRUE(Merge<CWorkScheduleSet>("2.0", "INSERT", 2,
                                        Records({WorkSchedule("100", "drill", start, end),
                                                 WorkSchedule("200", "drill", start, end)})))
        << m_error;
    ASSERT_TRUE(Merge<CWorkScheduleSet>("2.0", "UPDATE", 1, WorkSchedule("200", "drill", start, end, "edited")))
        << m_error;
    EXPECT_THAT(Pick(Rows<CWorkScheduleSet>(), {"TOP_DEPTH", "REMARK"}), ElementsAre("100|remark", "200|edited"));
}

INSTANTIATE_TEST_SUITE_P(Backends, IntervalDataTest, FERRUND_BACKENDS, PrintBackend);

// Each set is reused, and every ReadRecord replaces its fields. An empty top depth keeps its term
// with no value, "TOP_DEPTH =  AND". An empty type, or an empty UWI for ranges, leaves
// m_strKeyFilter empty.
TEST(IntervalDataKeys, FilterTexts) {
    CSampleDataSet sample;
    ReadRecord(sample, "2.0", SampleData("W", "100.5", "cuttings"));
    EXPECT_EQ(BuildKeyText(sample),
              "UWI = 'W' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110.25 AND ROCK_TYPE = 'ss' AND "
              "CATEGORY = 'porosity' AND OBJ_TYPE = 'cuttings'");
    ReadRecord(sample, "2.0", SampleData("W", "", "cuttings"));
    EXPECT_THAT(BuildKeyText(sample), ::testing::HasSubstr("TOP_DEPTH =  AND BASE_DEPTH = 110.25"));
    ReadRecord(sample, "2.0", SampleData("W", "100.5", ""));
    sample.BuildKeyFilter();
    EXPECT_TRUE(sample.m_strKeyFilter.IsEmpty());

    CRangeDataSet range;
    ReadRecord(range, "2.0", Fields({"W", "R1", "1", "2", "3"}));
    // The base depth and data are read but are not part of the range key.
    EXPECT_EQ(BuildKeyText(range), "UWI = 'W' AND ID = 'R1' AND TOP_DEPTH = 1");
    ReadRecord(range, "2.0", Fields({"", "R1", "1", "2", "3"}));
    range.BuildKeyFilter();
    EXPECT_TRUE(range.m_strKeyFilter.IsEmpty());

    CVisualRangeSet visual;
    ReadRecord(visual, "2.0", Fields({"W", "G1", "1", "2", "3", "4"}));
    EXPECT_EQ(BuildKeyText(visual), "UWI = 'W' AND GROUP_ID = 'G1' AND TOP_DEPTH = 1");
    ReadRecord(visual, "2.0", Fields({"", "G1", "1", "2", "3", "4"}));
    visual.BuildKeyFilter();
    EXPECT_TRUE(visual.m_strKeyFilter.IsEmpty());

    auto day = ExportWriter::MakeTimestamp(2021, 6, 1);
    CWorkScheduleSet schedule;
    ReadRecord(schedule, "2.0", WorkSchedule("100", "drill", day, day));
    EXPECT_EQ(BuildKeyText(schedule), "UWI = 'W1' AND OBJ_TYPE = 'drill' AND TOP_DEPTH = 100");
    ReadRecord(schedule, "2.0", WorkSchedule("", "drill", day, day));
    schedule.BuildKeyFilter();
    EXPECT_TRUE(schedule.m_strKeyFilter.IsEmpty());
}

TEST(IntervalDataHooks, SampleImportMethodAndScheduleClearFields) {
    CSampleDataSet sample;
    // -1 and 0 both map to 2; any other value, 2 and 5 included, comes back unchanged.
    for (auto [handed, expected] : {std::pair{-1, 2}, {0, 2}, {1, 1}, {2, 2}, {5, 5}}) {
        sample.m_nImportMethod = handed;
        EXPECT_EQ(sample.GetImportMethod(), expected) << handed;
    }

    auto day = ExportWriter::MakeTimestamp(2021, 6, 1, 8);
    CWorkScheduleSet schedule;
    ReadRecord(schedule, "2.0", WorkSchedule("100", "drill", day, day));
    // ClearFields empties texts and depths but leaves both dates as read, so they still show
    // 08:00:00.
    schedule.ClearFields();
    EXPECT_EQ(Pick(Members(schedule),
                   {"UWI", "OBJ_TYPE", "TOP_DEPTH", "BASE_DEPTH", "START_DATE", "END_DATE", "CONTRACTOR", "WORKER",
                    "REMARK"}),
              "||||2021-06-01 08:00:00|2021-06-01 08:00:00|||");
}

}  // namespace
