// MDT runs and points: records from 9.0.0.5 on, the run's raw test date, the key filters, and
// sections on both databases, where each point of a run keeps its own row.
#include "tables/core/mdt.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a run record in the order the set reads it: well, run number as a number field, the test
// date, the geologist, then five fixed texts that land in TOOL_TYPE, SERVICE_COMPANY, SERVICE_REP,
// COMMENT and DISPLAY. A call without a date stores 2012-07-14 09:30:00.
RecordWriter RunRecord(const std::string& runNo, const std::string& geologist,
                       TIMESTAMP_STRUCT date = ExportWriter::MakeTimestamp(2012, 7, 14, 9, 30)) {
    // The lambda captures by value, so the run number, geologist and date stay valid after
    // RunRecord returns and the writer is called later.
    return [=](ExportWriter& w) {
        w.Str("W1").Num(runNo).Timestamp(date);
        w.Str(geologist).Str("MDT-X").Str("Wireline Co").Str("R. Rep").Str("Good seal").Str("Y");
    };
}

// Fifteen point fields, of which only run, sequence and formation pressure vary. By the picks
// below, the fixed ones give MEASURED_DEPTH 2500.25, SSL_DEPTH -2300, HP_BEFORE 3600.1234,
// TEMPERATURE 85.25, MOB_MDCP 12.5, FORMATION "Sand A" and COMMENT "tight".
RecordWriter PointRecord(const std::string& runNo, const std::string& seqNo, const std::string& formP) {
    return Fields({"W1", runNo, seqNo, "2500.25", "2400.5", "-2300", "2500", "3600.1234", "3599.5", formP, "0.5",
                   "85.25", "12.5", "Sand A", "tight"});
}

// ------------------------------------------------------------------ records read without a database

TEST(MdtRecords, ReadFrom9005Only) {
    CMDTSet point;
    point.m_UWI = "kept";
    ReadRecord(point, "9.0.0.4", Fields({}));
    EXPECT_EQ(point.m_UWI, "kept");
    // PointRecord("3", "2", "3450.75") traces to W1|3|2 followed by the fixed depths and
    // pressures, with 3450.75 in FORM_P.
    ReadRecord(point, "9.0.0.5", PointRecord("3", "2", "3450.75"));
    EXPECT_EQ(Pick(Members(point), {"UWI", "RUN_NO", "SEQ_NO", "MEASURED_DEPTH", "SSL_DEPTH", "HP_BEFORE", "FORM_P",
                                    "MOB_MDCP", "FORMATION", "COMMENT"}),
              "W1|3|2|2500.25|-2300|3600.1234|3450.75|12.5|Sand A|tight");

    CMdtRunSet run;
    run.m_GEOLOGIST = "kept";
    ReadRecord(run, "9.0.0.4", Fields({}));
    EXPECT_EQ(run.m_GEOLOGIST, "kept");
    // The date is taken as it stands, implausible or not.
    ReadRecord(run, "9.0.0.5", RunRecord("3", "J. Doe", ExportWriter::MakeTimestamp(1850, 2, 40, 30, 70)));
    // MakeTimestamp got five parts, so the seconds are 00. Month 2, day 40, hour 30 and minute 70
    // come back unchanged, with no range check or normalising.
    EXPECT_EQ(Pick(Members(run), {"UWI", "RUN_NO", "TEST_DATE", "GEOLOGIST", "TOOL_TYPE", "SERVICE_COMPANY",
                                  "SERVICE_REP", "COMMENT", "DISPLAY"}),
              "W1|3|1850-02-40 30:70:00|J. Doe|MDT-X|Wireline Co|R. Rep|Good seal|Y");
    // Both sets give their run number as the name text, and here each holds "3".
    EXPECT_EQ(run.GetNameText(), "3");
    EXPECT_EQ(point.GetNameText(), "3");
}

// Each case sets only the key members and compares the filter for a run and for a point. An empty
// UWI or run number gives an empty filter for both.
TEST(MdtRecords, KeyFilters) {
    struct Case {
        const char* uwi;
        const char* run;
        const char* seq;
        const char* runKey;
        const char* pointKey;
    } cases[] = {
        {"W", "3", "2", "UWI = 'W' AND RUN_NO = 3", "UWI = 'W' AND RUN_NO = 3 AND SEQ_NO = 2"},
        // A point without its sequence number names the run's points stored without one.
        {"W", "3", "", "UWI = 'W' AND RUN_NO = 3", "UWI = 'W' AND RUN_NO = 3 AND SEQ_NO = "},
        {"", "3", "2", "", ""},
        {"W", "", "2", "", ""},
        {"O'Hara", "3", "2", "UWI = 'O'Hara' AND RUN_NO = 3", "UWI = 'O'Hara' AND RUN_NO = 3 AND SEQ_NO = 2"},
    };
    // No record is read: the members are set directly, so only BuildKeyText is under test.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uwi) + "/" + c.run + "/" + c.seq);
        CMdtRunSet run;
        run.m_UWI = c.uwi;
        // The run number goes in through the number field's text, which the filter prints without
        // quotes.
        run.m_RUN_NO.m_strText = c.run;
        EXPECT_EQ(BuildKeyText(run), c.runKey);
        CMDTSet point;
        point.m_UWI = c.uwi;
        point.m_RUN_NO.m_strText = c.run;
        point.m_SEQ_NO.m_strText = c.seq;
        EXPECT_EQ(BuildKeyText(point), c.pointKey);
    }
}

// ------------------------------------------------------------------ sections in the database

class MdtSectionTest : public TableTest {};

// Merge takes the file version, the section mode, the record count and the records. m_error is
// streamed so a failed merge shows its reason.
TEST_P(MdtSectionTest, RunsAreStoredAndUpdatedByRunNumber) {
    ASSERT_TRUE(Merge<CMdtRunSet>("9.0.0.5", "INSERT", 2, Records({RunRecord("3", "A"), RunRecord("4", "B")})))
        << m_error;
    // The later update carries only run 4, so only that row gets the new geologist and date. Run 3
    // keeps its values and no third row appears.
    ASSERT_TRUE(Merge<CMdtRunSet>("2016.0.2.0", "UPDATE", 1,
                                  RunRecord("4", "B2", ExportWriter::MakeTimestamp(2013, 1, 2, 3, 4, 5))))
        << m_error;
    EXPECT_EQ(Pick(Rows<CMdtRunSet>(), {"UWI", "RUN_NO", "TEST_DATE", "GEOLOGIST", "COMMENT"}),
              (std::vector<std::string>{"W1|3|2012-07-14 09:30:00|A|Good seal",
                                        "W1|4|2013-01-02 03:04:05|B2|Good seal"}));
}

// Two points go in first, then an update brings three records out of order: sequences 2 and 1 edit
// their rows, and 3 has none and is added.
TEST_P(MdtSectionTest, UpdateModeKeepsEveryPointOfARun) {
    ASSERT_TRUE(Merge<CMDTSet>("9.0.0.5", "INSERT", 2,
                               Records({PointRecord("3", "1", "100"), PointRecord("3", "2", "200")})))
        << m_error;
    ASSERT_TRUE(Merge<CMDTSet>("2016.0.2.0", "UPDATE", 3,
                               Records({PointRecord("3", "2", "201"), PointRecord("3", "3", "300"),
                                        PointRecord("3", "1", "101")})))
        << m_error;
    // HP_BEFORE and TEMPERATURE are the same in every PointRecord, so checking them shows that
    // edited and added rows alike hold the whole record.
    EXPECT_EQ(Pick(Rows<CMDTSet>(), {"RUN_NO", "SEQ_NO", "FORM_P", "HP_BEFORE", "TEMPERATURE"}),
              (std::vector<std::string>{"3|1|101|3600.1234|85.25", "3|2|201|3600.1234|85.25",
                                        "3|3|300|3600.1234|85.25"}));

    // A point without a sequence number touches no numbered point: it is added once, then edited.
    for (const char* formP : {"400", "401"})
        ASSERT_TRUE(Merge<CMDTSet>("2016.0.2.0", "UPDATE", 1, PointRecord("3", "", formP))) << m_error;
    // The unnumbered point is stored with a null SEQ_NO. The second update edited it to 401
    // instead of adding another row, and rows 1 to 3 kept their pressures.
    EXPECT_EQ(Pick(Rows<CMDTSet>(), {"SEQ_NO", "FORM_P"}),
              (std::vector<std::string>{"1|101", "2|201", "3|300", "<null>|401"}));
}

// Each TEST_P in this suite runs once per backend in FERRUND_BACKENDS, and PrintBackend names the
// instances.
INSTANTIATE_TEST_SUITE_P(Backends, MdtSectionTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
