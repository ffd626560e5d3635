// Morning reports, gas summaries and lithology description summaries: layouts and the keys by
// well, report date (written as the database kind writes date literals) and depth.
#include "empty_key_term.h"
#include "tables/well/daily_reports.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Chooses which optional trailing fields a version's morning record carries: accumulated cost and
// TVD morning depth.
struct MorningLayout {
    bool accumlCost, tvdMorningDepth;
};

// Writes one morning record: well W1, the report date, the depth, the fixed fields and the remark,
// then the optional layout fields. This order matches the columns checked at 160.
void WriteMorning(ExportWriter& w, const MorningLayout& l, const TIMESTAMP_STRUCT& date, const std::string& depth,
                  const std::string& remark) {
    w.Str("W1").Timestamp(date);
    Fields(w, {depth, "600", "125.5", "18.25", "Cardium", "15000.5", "drilling ahead", "no incidents", remark});
    if (l.accumlCost) w.Num("250000");
    if (l.tvdMorningDepth) w.Num("1510.75");
}

// Writes one gas summary: well, date, top, base 1550.5, sixteen numbers 0.125, 1.125 … 15.125,
// then the remark. At 175 TG_MIN reads the first number (0.125), C3_MAX the eighth (7.125) and
// NC5_MAX the last (15.125).
void WriteGas(ExportWriter& w, const TIMESTAMP_STRUCT& date, const std::string& top, const std::string& remark) {
    w.Str("W1").Timestamp(date);
    Fields(w, {top, "1550.5"});
    for (int i = 0; i < 16; ++i) w.Num(std::to_string(i) + ".125");
    w.Str(remark);
}

// Writes one lithology description summary: well, date, top depth, base depth 1550.5 and remark.
void WriteLithDesc(ExportWriter& w, const TIMESTAMP_STRUCT& date, const std::string& top, const std::string& remark) {
    w.Str("W1").Timestamp(date);
    Fields(w, {top, "1550.5", remark});
}

// The fixture supplies ExpectEmptyTermKeepsFilledRow, used at 220.
class DailyReportsTest : public EmptyKeyTermTest {};

TEST_P(DailyReportsTest, MorningReportCostAndTvdFollowTheVersion) {
    struct Case {
        const char* version;
        MorningLayout layout;
        const char* stored;  // ACCUML_COST, TVD_MORNING_DEPTH
    } cases[] = {
        {"3.1", {false, false}, "<null>|<null>"},
        {"3.2", {true, false}, "250000|<null>"},
        {"5.9.9.9", {true, false}, "250000|<null>"},
        {"6.0.0.0", {true, true}, "250000|1510.75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The trailing SQL clears W1's morning reports so that each case ends with exactly one
        // row, which the size check at 158 relies on.
        ASSERT_TRUE(Merge<CMorningReportSet>(
            c.version, "INSERT", 1,
            [&](ExportWriter& w) { WriteMorning(w, c.layout, Ts(2020, 1, 5), "1523.50", "r"); },
            "DELETE FROM TQ_MORNING_REPORT WHERE UWI = 'W1'"))
            << m_error;
        auto rows = Rows<CMorningReportSet>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Pick(rows[0], {"ACCUML_COST", "TVD_MORNING_DEPTH"}), c.stored);
        // The depth written as 1523.50 comes back as 1523.5, and the date is stored at midnight.
        EXPECT_EQ(Pick(rows[0], {"UWI", "REPORT_DATE", "REPORT_DEPTH", "REPORT_TIME", "PROGRESS", "DRILLING_HOURS",
                                 "FORMATION", "DAILY_COST", "OPERATIONAL_STATUS", "OPERATIONAL_SUMMARY", "REMARK"}),
                  "W1|2020-01-05 00:00:00|1523.5|600|125.5|18.25|Cardium|15000.5|drilling ahead|no incidents|r");
    }
}

// The 300-character gas remark is stored cut to 255, as checked at 181. January 40 is not a date,
// so that row is kept with a null REPORT_DATE. The lithology row's Ts with 25 in its fourth part
// is stored with a null date as well.
TEST_P(DailyReportsTest, SummariesAreStoredWholeAndBadDatesAsNull) {
    ASSERT_TRUE(Merge<CGasSummarySet>("2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
        WriteGas(w, Ts(2020, 1, 5), "1500.25", std::string(300, 'g'));
        WriteGas(w, Ts(2020, 1, 40), "1600", "bad day");
    })) << m_error;
    ASSERT_TRUE(Merge<CLithDescSummarySet>("2016.0.2.0", "INSERT", 1, [](ExportWriter& w) {
        WriteLithDesc(w, Ts(2020, 1, 6, 25), "1500.25", "sandstone");
    })) << m_error;
    auto gas = Rows<CGasSummarySet>();
    EXPECT_THAT(Pick(gas, {"TOP_DEPTH", "REPORT_DATE", "BASE_DEPTH", "TG_MIN", "C3_MAX", "NC5_MAX"}),
                ElementsAre("1500.25|2020-01-05 00:00:00|1550.5|0.125|7.125|15.125",
                            "1600|<null>|1550.5|0.125|7.125|15.125"));
    // The gas remark is an ordinary 255-wide text.
    for (const auto& r : gas) {
        if (r.at("TOP_DEPTH") == "1500.25") {
            EXPECT_EQ(r.at("REMARK"), std::string(255, 'g'));
        }
    }
    EXPECT_THAT(Pick(Rows<CLithDescSummarySet>(), {"REPORT_DATE", "TOP_DEPTH", "BASE_DEPTH", "REMARK"}),
                ElementsAre("<null>|1500.25|1550.5|sandstone"));
}

// The update edits the 5th's report because 1523.50 equals the stored 1523.5 as a number. The 6th
// at 1700 becomes a new row because its depth differs from 1600. The row dated January 40 has a
// null date and no key, so it is inserted rather than matched.
TEST_P(DailyReportsTest, UpdateFindsTheReportOfTheSameDayAndDepth) {
    // The tests' databases take the Jet dialect in the key's text; the value travels bound.
    ASSERT_TRUE(Merge<CMorningReportSet>("2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
        WriteMorning(w, {true, true}, Ts(2020, 1, 5), "1523.5", "first");
        WriteMorning(w, {true, true}, Ts(2020, 1, 6), "1600", "second");
    }));
    ASSERT_TRUE(Merge<CMorningReportSet>("2016.0.2.0", "UPDATE", 3, [](ExportWriter& w) {
        WriteMorning(w, {true, true}, Ts(2020, 1, 5), "1523.50", "first again");
        WriteMorning(w, {true, true}, Ts(2020, 1, 6), "1700", "deeper");
        WriteMorning(w, {true, true}, Ts(2020, 1, 40), "1523.5", "no date");
    })) << m_error;
    EXPECT_THAT(Pick(Rows<CMorningReportSet>(), {"REPORT_DATE", "REPORT_DEPTH", "REMARK"}),
                ElementsAre("2020-01-05 00:00:00|1523.5|first again", "2020-01-06 00:00:00|1600|second",
                            "2020-01-06 00:00:00|1700|deeper", "<null>|1523.5|no date"));

    // For both summaries, the same day and top depth select the existing row, so the remark
    // changes from a to b without adding a row.
    ASSERT_TRUE(Merge<CGasSummarySet>("2016.0.2.0", "INSERT", 1,
                                      [](ExportWriter& w) { WriteGas(w, Ts(2020, 1, 5), "1500", "a"); }));
    ASSERT_TRUE(Merge<CGasSummarySet>("2016.0.2.0", "UPDATE", 1,
                                      [](ExportWriter& w) { WriteGas(w, Ts(2020, 1, 5), "1500", "b"); }));
    EXPECT_THAT(Pick(Rows<CGasSummarySet>(), {"TOP_DEPTH", "REMARK"}), ElementsAre("1500|b"));

    ASSERT_TRUE(Merge<CLithDescSummarySet>("2016.0.2.0", "INSERT", 1,
                                           [](ExportWriter& w) { WriteLithDesc(w, Ts(2020, 1, 5), "1500", "a"); }));
    ASSERT_TRUE(Merge<CLithDescSummarySet>("2016.0.2.0", "UPDATE", 1,
                                           [](ExportWriter& w) { WriteLithDesc(w, Ts(2020, 1, 5), "1500", "b"); }));
    EXPECT_THAT(Pick(Rows<CLithDescSummarySet>(), {"TOP_DEPTH", "REMARK"}), ElementsAre("1500|b"));
}

// A report without a depth is the day's report without one, not any of the day's reports.
TEST_P(DailyReportsTest, AReportWithoutADepthLeavesTheDaysReportsWithOneAlone) {
    {
        SCOPED_TRACE("morning report");
        ExpectEmptyTermKeepsFilledRow<CMorningReportSet>(
            "REPORT_DEPTH", "REMARK", [](const std::string& depth, const std::string& remark) {
                return [=](ExportWriter& w) { WriteMorning(w, {true, true}, Ts(2020, 1, 5), depth, remark); };
            });
    }
    {
        SCOPED_TRACE("gas summary");
        ExpectEmptyTermKeepsFilledRow<CGasSummarySet>(
            "TOP_DEPTH", "REMARK", [](const std::string& top, const std::string& remark) {
                return [=](ExportWriter& w) { WriteGas(w, Ts(2020, 1, 5), top, remark); };
            });
    }
    {
        SCOPED_TRACE("lithology description summary");
        ExpectEmptyTermKeepsFilledRow<CLithDescSummarySet>(
            "TOP_DEPTH", "REMARK", [](const std::string& top, const std::string& remark) {
                return [=](ExportWriter& w) { WriteLithDesc(w, Ts(2020, 1, 5), top, remark); };
            });
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DailyReportsTest, FERRUND_BACKENDS, PrintBackend);

// Sets built with no database take their date literal from m_strDbKind. Jet gives #Jan 5, 2020#,
// Oracle '5-Jan-2020' and Sybase 'Jan 5, 2020'. Any other text, including lowercase "oracle", gets
// the Jet form. Depth text stays as written, so 1523.50 keeps its zero, and an empty gas top ends
// the key with "TOP_DEPTH = ".
TEST(DailyReportKeys, DateLiteralFollowsTheDatabaseKind) {
    struct Case {
        const char* kind;
        const char* morning;  // REPORT_DEPTH 1523.50
        const char* gas;      // empty TOP_DEPTH
    } cases[] = {
        {"MICROSOFT JET", "UWI = 'W1' AND REPORT_DATE = #Jan 5, 2020# AND REPORT_DEPTH = 1523.50",
         "UWI = 'W1' AND REPORT_DATE = #Jan 5, 2020# AND TOP_DEPTH = "},
        {"ORACLE", "UWI = 'W1' AND REPORT_DATE = '5-Jan-2020' AND REPORT_DEPTH = 1523.50",
         "UWI = 'W1' AND REPORT_DATE = '5-Jan-2020' AND TOP_DEPTH = "},
        {"SYBASE", "UWI = 'W1' AND REPORT_DATE = 'Jan 5, 2020' AND REPORT_DEPTH = 1523.50",
         "UWI = 'W1' AND REPORT_DATE = 'Jan 5, 2020' AND TOP_DEPTH = "},
        // Kinds are compared exactly.
        {"oracle", "UWI = 'W1' AND REPORT_DATE = #Jan 5, 2020# AND REPORT_DEPTH = 1523.50",
         "UWI = 'W1' AND REPORT_DATE = #Jan 5, 2020# AND TOP_DEPTH = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CMorningReportSet morning(nullptr);
        morning.m_strDbKind = c.kind;
        // The record's time is 07:30, but the key uses only the day.
        ReadRecord(morning, "2016.0.2.0",
                   [](ExportWriter& w) { WriteMorning(w, {true, true}, Ts(2020, 1, 5, 7, 30), "1523.50", "r"); });
        EXPECT_EQ(BuildKeyText(morning), c.morning);
        // The literal names the day: the bound value is its midnight.
        ASSERT_EQ(morning.m_strKeyFilter.Terms().size(), 3u);
        EXPECT_EQ(TimestampText(morning.m_strKeyFilter.Terms()[1].ts), "2020-01-05 00:00:00");

        CGasSummarySet gas(nullptr);
        gas.m_strDbKind = c.kind;
        ReadRecord(gas, "2016.0.2.0", [](ExportWriter& w) { WriteGas(w, Ts(2020, 1, 5), "", "r"); });
        EXPECT_EQ(BuildKeyText(gas), c.gas);
    }
}

// Both summaries add their top depth as the third term, shown here with the Sybase and Jet forms
// of 31 December 2019.
TEST(DailyReportKeys, SummariesAddTheirTopDepth) {
    CLithDescSummarySet lith(nullptr);
    lith.m_strDbKind = "SYBASE";
    ReadRecord(lith, "2016.0.2.0", [](ExportWriter& w) { WriteLithDesc(w, Ts(2019, 12, 31), "1500.25", "r"); });
    EXPECT_EQ(BuildKeyText(lith), "UWI = 'W1' AND REPORT_DATE = 'Dec 31, 2019' AND TOP_DEPTH = 1500.25");
    CGasSummarySet gas(nullptr);
    gas.m_strDbKind = "MICROSOFT JET";
    ReadRecord(gas, "2016.0.2.0", [](ExportWriter& w) { WriteGas(w, Ts(2019, 12, 31), "1500", "r"); });
    EXPECT_EQ(BuildKeyText(gas), "UWI = 'W1' AND REPORT_DATE = #Dec 31, 2019# AND TOP_DEPTH = 1500");
}

// For every kind, a row whose date is null or cannot be formatted builds an empty key filter
// instead of a partial one.
TEST(DailyReportKeys, ARowWithoutADateHasNoKey) {
    for (const char* kind : {"MICROSOFT JET", "ORACLE", "SYBASE"}) {
        SCOPED_TRACE(kind);
        // Set to NULL by the date check of the load.
        CMorningReportSet repaired(nullptr);
        repaired.m_strDbKind = kind;
        ReadRecord(repaired, "2016.0.2.0",
                   [](ExportWriter& w) { WriteMorning(w, {true, true}, Ts(2020, 1, 40), "1523.5", "r"); });
        repaired.BuildKeyFilter();
        EXPECT_TRUE(repaired.m_strKeyFilter.IsEmpty());

        // A NULL date (all zero) and one the formatter refuses.
        CGasSummarySet gas(nullptr);
        gas.m_strDbKind = kind;
        gas.m_UWI = "W1";
        gas.m_TOP_DEPTH.SetText("1500");
        gas.BuildKeyFilter();
        EXPECT_TRUE(gas.m_strKeyFilter.IsEmpty());
        // Month 13 is refused when formatting, so the filter stays empty even though UWI and top
        // depth are set.
        gas.m_REPORT_DATE = Ts(2020, 13, 5);
        gas.BuildKeyFilter();
        EXPECT_TRUE(gas.m_strKeyFilter.IsEmpty());
    }
}

// All three sets return m_nImportMethod when it is 1 or more, and 2 otherwise: -1 gives 2, 0 gives
// 2, 1 gives 1 and 4 gives 4.
TEST(DailyReportKeys, ImportMethodIsTheReadersFromOneOnElseTwo) {
    CMorningReportSet morning(nullptr);
    CGasSummarySet gas(nullptr);
    CLithDescSummarySet lith(nullptr);
    for (auto [given, answer] : {std::pair{-1, 2}, {0, 2}, {1, 1}, {4, 4}}) {
        morning.m_nImportMethod = gas.m_nImportMethod = lith.m_nImportMethod = given;
        EXPECT_EQ(morning.GetImportMethod(), answer) << given;
        EXPECT_EQ(gas.GetImportMethod(), answer) << given;
        EXPECT_EQ(lith.GetImportMethod(), answer) << given;
    }
}

// The remark comes before the optional fields. Reading back "r" at each of the three layouts shows
// the fixed fields were consumed in place.
TEST(DailyReportKeys, MorningRecordsAreReadToTheirEndAtEveryLayout) {
    struct Case {
        const char* version;
        MorningLayout layout;
    } cases[] = {{"3.1", {false, false}}, {"3.2", {true, false}}, {"6.0.0.0", {true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CMorningReportSet set(nullptr);
        ReadRecord(set, c.version, [&](ExportWriter& w) { WriteMorning(w, c.layout, Ts(2020, 1, 5), "1523.5", "r"); });
        EXPECT_EQ(set.m_REMARK, "r");
    }
}

}  // namespace
