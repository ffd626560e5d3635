// Formation tests and test periods: fixed layouts, date repair and the keys of a run and test.
#include "table_fixture.h"
#include "tables/well/well_test.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Writes a test record: UWI, run, test number, type "DST", the test date, then 24 texts ending
// with the remark. The first of these, "N", is what the tests read as MISRUN_IND, and "12.5" is
// what they read as TOOL_CHASED_DISTANCE.
void WriteTest(ExportWriter& w, const std::string& runNo, const std::string& testNo, const std::string& remark,
               const TIMESTAMP_STRUCT& date = Ts(2017, 8, 14, 9, 15)) {
    Fields(w, {"W1", runNo, testNo, "DST"});
    w.Timestamp(date);
    Fields(w, {"N", "Chambers Ltd", "B. Chamber", "Cardium", "Blackstone", "65.5", "1500.25", "1490", "1520.5",
               "1510", "1600", "1590", "Testers Co", "T. Tester", "TR-9", "good", "12.5", "3.25", "packers",
               "water cushion", "gel mud", "gas to surface", "analysis", remark});
}

// Writes a period record for test T1: UWI, run, test number, type, observation number, then nine
// values ending with the flow description.
void WritePeriod(ExportWriter& w, const std::string& runNo, const std::string& obsNo, const std::string& desc) {
    Fields(w, {"W1", runNo, "T1", "DST", obsNo, "flow", "30", "1250.5", "1100.25", "fixed", "0.25", "m3/d",
               "100 200 300", desc});
}

class WellTestTest : public TableTest {};

// A version 1.0 test and a 2016.0.2.0 period are read with the same layout, and every checked
// column lands in place.
TEST_P(WellTestTest, TestAndPeriodRecordsAreStoredWhole) {
    ASSERT_TRUE(Merge<CWellTestSet>("1.0", "INSERT", 1, [](ExportWriter& w) { WriteTest(w, "2", "T1", "done"); }))
        << m_error;
    ASSERT_TRUE(Merge<CWellTestPeriodSet>("2016.0.2.0", "INSERT", 1,
                                          [](ExportWriter& w) { WritePeriod(w, "2", "1", "initial flow"); }))
        << m_error;
    auto tests = Rows<CWellTestSet>();
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(Pick(tests[0], {"UWI", "RUN_NO", "TEST_NO", "TEST_TYPE", "TEST_DATE", "CLOSE_CHAMBER_REP",
                              "REPORT_TEMP", "TOTAL_TVD", "HOLE_CONDITIONS", "TOOL_CHASED_DISTANCE", "MUD_DROP",
                              "STRING_EQUIPMENTS", "GENERAL_REMARK"}),
              "W1|2|T1|DST|2017-08-14 09:15:00|B. Chamber|65.5|1590|good|12.5|3.25|packers|done");
    auto periods = Rows<CWellTestPeriodSet>();
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(Pick(periods[0], {"UWI", "RUN_NO", "TEST_NO", "TEST_TYPE", "PERIOD_OBS_NO", "PERIOD_TYPE", "DURATION",
                                "START_PRESSURE", "END_PRESSURE", "SURFACE_CHOKE_TYPE", "SURFACE_CHOKE_DIAM",
                                "FLOW_RATE_UNITS", "FLOW_RATES", "FLOW_DESC"}),
              "W1|2|T1|DST|1|flow|30|1250.5|1100.25|fixed|0.25|m3/d|100 200 300|initial flow");
}

// Hour 30 makes TEST_DATE NULL, while the fields before and after it are still stored.
TEST_P(WellTestTest, TestDateWithAnImpossibleHourIsStoredAsNull) {
    ASSERT_TRUE(Merge<CWellTestSet>("2016.0.2.0", "INSERT", 1, [](ExportWriter& w) {
        WriteTest(w, "2", "T1", "done", Ts(2017, 8, 14, 30));
    })) << m_error;
    auto rows = Rows<CWellTestSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Pick(rows[0], {"TEST_NO", "TEST_DATE", "MISRUN_IND", "GENERAL_REMARK"}), "T1|<null>|N|done");
}

TEST_P(WellTestTest, UpdateEditsTheRowOfTheSameRunAndTest) {
    // Tests are matched by UWI, run, test number and type, so updating run 2 T1 leaves run 1 T1
    // alone.
    ASSERT_TRUE(Merge<CWellTestSet>("2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
        WriteTest(w, "1", "T1", "first");
        WriteTest(w, "2", "T1", "second");
    }));
    ASSERT_TRUE(Merge<CWellTestSet>("2016.0.2.0", "UPDATE", 1,
                                    [](ExportWriter& w) { WriteTest(w, "2", "T1", "second again"); }))
        << m_error;
    EXPECT_THAT(Pick(Rows<CWellTestSet>(), {"RUN_NO", "TEST_NO", "GENERAL_REMARK"}),
                ElementsAre("1|T1|first", "2|T1|second again"));

    ASSERT_TRUE(Merge<CWellTestPeriodSet>("2016.0.2.0", "INSERT", 1,
                                          [](ExportWriter& w) { WritePeriod(w, "2", "1", "a"); }));
    // For periods, the update of observation 1 edits its row and observation 2, which has no row
    // yet, is added.
    ASSERT_TRUE(Merge<CWellTestPeriodSet>("2016.0.2.0", "UPDATE", 2, [](ExportWriter& w) {
        WritePeriod(w, "2", "1", "b");
        WritePeriod(w, "2", "2", "c");
    }));
    EXPECT_THAT(Pick(Rows<CWellTestPeriodSet>(), {"PERIOD_OBS_NO", "FLOW_DESC"}), ElementsAre("1|b", "2|c"));
}

TEST_P(WellTestTest, UpdateOfATestWithoutRunNumberEditsItsRow) {
    // The key still names RUN_NO; its empty value matches the row stored without one.
    ASSERT_TRUE(Merge<CWellTestSet>("2016.0.2.0", "INSERT", 1, [](ExportWriter& w) { WriteTest(w, "", "T1", "a"); }));
    // The update edits the row with no run number and adds run 3 T2. Sorting puts "3|T2|c" first
    // because '3' sorts before '<'.
    ASSERT_TRUE(Merge<CWellTestSet>("2016.0.2.0", "UPDATE", 2, [](ExportWriter& w) {
        WriteTest(w, "", "T1", "b");
        WriteTest(w, "3", "T2", "c");
    })) << m_error;
    EXPECT_THAT(Pick(Rows<CWellTestSet>(), {"RUN_NO", "TEST_NO", "GENERAL_REMARK"}),
                ElementsAre("3|T2|c", "<null>|T1|b"));
    // The empty run number raises no message box.
    EXPECT_TRUE(m_boxes.Empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, WellTestTest, FERRUND_BACKENDS, PrintBackend);

TEST(WellTestKeys, KeyFiltersOfTestsAndPeriods) {
    struct Case {
        const char* name;
        std::string runNo, testNo, obsNo;
        const char* test;
        const char* period;
    } cases[] = {
        {"full key", "2", "T1", "4", "UWI = 'W1' AND RUN_NO = 2 AND TEST_NO = 'T1' AND TEST_TYPE = 'DST'",
         "UWI = 'W1' AND RUN_NO = 2 AND TEST_NO = 'T1' AND TEST_TYPE = 'DST' AND PERIOD_OBS_NO = 4"},
        // Only the condition column is tested for emptiness.
        {"empty run", "", "T1", "4", "UWI = 'W1' AND RUN_NO =  AND TEST_NO = 'T1' AND TEST_TYPE = 'DST'",
         "UWI = 'W1' AND RUN_NO =  AND TEST_NO = 'T1' AND TEST_TYPE = 'DST' AND PERIOD_OBS_NO = 4"},
        {"no test number", "2", "", "4", "",
         "UWI = 'W1' AND RUN_NO = 2 AND TEST_NO = '' AND TEST_TYPE = 'DST' AND PERIOD_OBS_NO = 4"},
        {"no observation", "2", "T1", "", "UWI = 'W1' AND RUN_NO = 2 AND TEST_NO = 'T1' AND TEST_TYPE = 'DST'", ""},
    };
    // Each case sets the same key values on both a test and a period, so the two key texts can be
    // compared side by side.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWellTestSet test(nullptr);
        CWellTestPeriodSet period(nullptr);
        test.m_UWI = period.m_UWI = "W1";
        test.m_TEST_TYPE = period.m_TEST_TYPE = "DST";
        // RUN_NO is a fixed number on both sets, so it is set through SetText rather than
        // assigned.
        test.m_RUN_NO.SetText(c.runNo);
        period.m_RUN_NO.SetText(c.runNo);
        test.m_TEST_NO = period.m_TEST_NO = c.testNo;
        period.m_PERIOD_OBS_NO.SetText(c.obsNo);
        EXPECT_EQ(BuildKeyText(test), c.test);
        EXPECT_EQ(BuildKeyText(period), c.period);
    }
}

// The text "12.5" is kept as written, and its precision of 1 follows from its single decimal.
TEST(WellTestKeys, ToolChasedDistanceIsANumberCarriedAsTextWithOneDecimal) {
    CWellTestSet set(nullptr);
    ReadRecord(set, "2016.0.2.0", [](ExportWriter& w) { WriteTest(w, "2", "T1", "done"); });
    EXPECT_EQ(set.m_TOOL_CHASED_DISTANCE.m_strText, "12.5");
    EXPECT_EQ(set.m_TOOL_CHASED_DISTANCE.m_nPrecision, 1);
    EXPECT_EQ(set.m_GENERAL_REMARK, "done");
    CWellTestPeriodSet period(nullptr);
    // Period records of version 1.0 are read through to the flow description.
    ReadRecord(period, "1.0", [](ExportWriter& w) { WritePeriod(w, "2", "1", "d"); });
    EXPECT_EQ(period.m_FLOW_DESC, "d");
}

}  // namespace
