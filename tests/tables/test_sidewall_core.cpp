// Sidewall core runs and cores: the 5.1.1 gate, the run's date that no record carries, the
// remark fields in reverse order, and the keys.
#include "empty_key_term.h"
#include "tables/detail/sidewall_core.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Eleven fields for the twelve run columns: the geologist follows BASE_DEPTH directly, since no
// record carries TEST_DATE, so a stored run shows TEST_DATE as <null> unless the table already had
// one.
RecordWriter RunRecord(const std::string& runNo, const std::string& geologist = "Ann") {
    return Fields({"W1", runNo, "1500.5", "1600", geologist, "Svc", "Tool", "30", "28", "2", "y"});
}

// Fourteen fields in the order of kCoreColumns; `remark` fills the ninth field (REMARK) while the
// tenth (REMARK_LONG) is always "long remark", so an edited remark shows which column the ninth
// field reaches.
RecordWriter CoreRecord(const std::string& runNo, const std::string& coreNo,
                        const std::string& remark = "short remark") {
    return Fields({"W1", runNo, coreNo, "1510.25", "1512", "0.75", "ss", "sandstone", remark, "long remark", "bright",
                   "spotty", "y", "n"});
}

// Pick joins these columns with '|' in this order; TEST_DATE is the one column the run record has
// no field for.
const std::initializer_list<const char*> kRunColumns = {
    "UWI", "RUN_NO", "TOP_DEPTH", "BASE_DEPTH", "TEST_DATE", "GEOLOGIST",
    "SERVICE_COMPANY", "TOOL_TYPE", "CORES_REQUESTED", "CORES_OBTAINED", "CORES_LOST", "DISPLAY"};
// One column per field of CoreRecord, in the same order, so the expected text reads field by
// field.
const std::initializer_list<const char*> kCoreColumns = {
    "UWI", "RUN_NO", "CORE_NO", "TV_DEPTH", "MEASURED_DEPTH", "RECOVERED", "ROCK_TYPE",
    "ROCK_TYPE_LONG", "REMARK", "REMARK_LONG", "FLUOR", "STAIN", "DISPLAY", "LOST"};

// EmptyKeyTermTest supplies ExpectEmptyTermKeepsFilledRow, used by the empty run and core number
// test; INSTANTIATE_TEST_SUITE_P at the end runs each TEST_P once per backend.
class SideWallTest : public EmptyKeyTermTest {};

TEST_P(SideWallTest, RecordsFrom511) {
    // 5.1.1 is the first version whose records carry fields; a later version and the newest one
    // must read the same layout.
    for (const char* version : {"5.1.1", "5.2", "2016.0.2.0"}) {
        SCOPED_TRACE(version);
        // Both tables are cleared on each pass, so each version's rows are checked alone and the
        // single-element expectations hold.
        Db().ExecuteSQL("DELETE FROM TQ_SIDEWALL_CORE_RUN");
        Db().ExecuteSQL("DELETE FROM TQ_SIDEWALL_CORE");
        // Merge takes the file version, the section mode, the record count and the writer of the
        // records; m_error carries the reason when it fails.
        ASSERT_TRUE(Merge<CSideWallCoreRunSet>(version, "INSERT", 1, RunRecord("3"))) << m_error;
        ASSERT_TRUE(Merge<CSideWallCoreSet>(version, "INSERT", 1, CoreRecord("3", "12"))) << m_error;
        EXPECT_THAT(Pick(Rows<CSideWallCoreRunSet>(), kRunColumns),
                    ElementsAre("W1|3|1500.5|1600|<null>|Ann|Svc|Tool|30|28|2|y"));
        // The ninth field is REMARK, the tenth REMARK_LONG.
        EXPECT_THAT(Pick(Rows<CSideWallCoreSet>(), kCoreColumns),
                    ElementsAre("W1|3|12|1510.25|1512|0.75|ss|sandstone|short remark|long remark|bright|spotty|y|n"));
    }
}

// Older files carry no fields: a record reads nothing and stores nothing.
TEST_P(SideWallTest, OlderFilesCarryNothing) {
    // Versions just below 5.1.1, including a four-part one, so the gate compares whole versions
    // and not only the first parts.
    for (const char* version : {"5.1.0", "5.0", "4.9.9.9"}) {
        SCOPED_TRACE(version);
        Db().ExecuteSQL("DELETE FROM TQ_SIDEWALL_CORE_RUN");
        Db().ExecuteSQL("DELETE FROM TQ_SIDEWALL_CORE");
        // Two records in no bytes at all: the merge succeeds only when each record reads nothing,
        // and nothing may be stored.
        ASSERT_TRUE(Merge<CSideWallCoreRunSet>(version, "INSERT", 2, [](ExportWriter&) {})) << m_error;
        // UPDATE mode must store nothing either, so an empty record is neither edited in nor
        // added.
        ASSERT_TRUE(Merge<CSideWallCoreSet>(version, "UPDATE", 1, [](ExportWriter&) {})) << m_error;
        EXPECT_THAT(Rows<CSideWallCoreRunSet>(), ::testing::IsEmpty());
        EXPECT_THAT(Rows<CSideWallCoreSet>(), ::testing::IsEmpty());
    }
}

// The run's date is the database's own: an update keeps it.
TEST_P(SideWallTest, UpdateKeepsTheRunDate) {
    // A run stored beforehand with a TEST_DATE, so the update below can show the date survives an
    // edit that has no field for it.
    Db().ExecuteSQL("INSERT INTO TQ_SIDEWALL_CORE_RUN (UWI, RUN_NO, GEOLOGIST, TEST_DATE) VALUES (?, ?, ?, ?)",
                    {SqlValue::MakeText("W1"), SqlValue::MakeNumber("3"), SqlValue::MakeText("Old"),
                     SqlValue::MakeTimestamp(ExportWriter::MakeTimestamp(2019, 4, 2))});
    // Run 3 exists and is edited (geologist Old becomes New); run 4 is not found and is added,
    // with TEST_DATE left NULL.
    ASSERT_TRUE(Merge<CSideWallCoreRunSet>("2016.0.2.0", "UPDATE", 2,
                                           Records({RunRecord("3", "New"), RunRecord("4", "Bob")})))
        << m_error;
    // Run 3 keeps 2019-04-02 while taking the new geologist.
    EXPECT_THAT(Pick(Rows<CSideWallCoreRunSet>(), {"RUN_NO", "GEOLOGIST", "TEST_DATE"}),
                ElementsAre("3|New|2019-04-02 00:00:00", "4|Bob|<null>"));

    // A core is found by well, run and core number.
    ASSERT_TRUE(Merge<CSideWallCoreSet>("2016.0.2.0", "INSERT", 2,
                                        Records({CoreRecord("3", "1"), CoreRecord("3", "2")})))
        << m_error;
    // Only core 2 of run 3 takes the edited remark; core 1 of the same well and run keeps its own
    // because CORE_NO is part of the key.
    ASSERT_TRUE(Merge<CSideWallCoreSet>("2016.0.2.0", "UPDATE", 1, CoreRecord("3", "2", "edited"))) << m_error;
    EXPECT_THAT(Pick(Rows<CSideWallCoreSet>(), {"RUN_NO", "CORE_NO", "REMARK"}),
                ElementsAre("3|1|short remark", "3|2|edited"));
}

// A core without a run or without a number is not every core of the run or of the well.
TEST_P(SideWallTest, ACoreWithoutRunOrNumberLeavesTheNumberedCoresAlone) {
    // First with RUN_NO as the key column left empty and REMARK as the column that would show an
    // edit; the lambda places the two values as run number and remark of core 12.
    ExpectEmptyTermKeepsFilledRow<CSideWallCoreSet>(
        "RUN_NO", "REMARK",
        [](const std::string& run, const std::string& remark) { return CoreRecord(run, "12", remark); });
    // The table is emptied so the rows of the RUN_NO check cannot meet the CORE_NO check.
    Db().ExecuteSQL("DELETE FROM TQ_SIDEWALL_CORE");
    ExpectEmptyTermKeepsFilledRow<CSideWallCoreSet>(
        "CORE_NO", "REMARK",
        [](const std::string& core, const std::string& remark) { return CoreRecord("3", core, remark); });
}

// The run key is empty when the run number is; the core key instead keeps all three terms and
// leaves an empty value after "=", e.g. run "" and core "12" give "RUN_NO =  AND CORE_NO = 12".
TEST(SideWallKeys, KeyFilters) {
    struct RunCase {
        std::string runNo;
        const char* key;
    } runs[] = {{"3", "UWI = 'W1' AND RUN_NO = 3"}, {"", ""}};
    for (const auto& c : runs) {
        CSideWallCoreRunSet set;
        ReadRecord(set, "2016.0.2.0", RunRecord(c.runNo));
        EXPECT_EQ(BuildKeyText(set), c.key);
    }
    struct CoreCase {
        std::string runNo, coreNo;
        const char* key;
    } cores[] = {
        {"3", "12", "UWI = 'W1' AND RUN_NO = 3 AND CORE_NO = 12"},
        {"3", "", "UWI = 'W1' AND RUN_NO = 3 AND CORE_NO = "},
        {"", "12", "UWI = 'W1' AND RUN_NO =  AND CORE_NO = 12"},
        {"", "", "UWI = 'W1' AND RUN_NO =  AND CORE_NO = "},
    };
    for (const auto& c : cores) {
        CSideWallCoreSet set;
        ReadRecord(set, "2016.0.2.0", CoreRecord(c.runNo, c.coreNo));
        EXPECT_EQ(BuildKeyText(set), c.key);
    }
}

// Both remarks are memo columns: 40000 characters arrive whole.
TEST_P(SideWallTest, RemarksCarryLongTexts) {
    // 40000 characters, well beyond an ordinary text column, must come back equal in full on each
    // backend.
    const std::string remark(40000, 'r');
    ASSERT_TRUE(Merge<CSideWallCoreSet>("2016.0.2.0", "INSERT", 1, CoreRecord("1", "1", remark))) << m_error;
    auto rows = Rows<CSideWallCoreSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["REMARK"], remark);
}

INSTANTIATE_TEST_SUITE_P(Backends, SideWallTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
