// Lithology intervals and the second table of lithology category sub-intervals.
#include "table_fixture.h"
#include "tables/well/lith_interval.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Writes the ten interval fields in the order of the Stored list below: UWI, LITH_LOG_ID,
// TOP_DEPTH, BASE_DEPTH and CYCLE_BED, then fixed values for the rest.
RecordWriter Interval(const std::string& top, const std::string& base, const std::string& cycle) {
    return Fields({"W1", "L1", top, base, cycle, "struct", "Y", "good", "no data", "S-7"});
}

// Holds one value for each column of the sub-interval table, keyed by column name. ColumnRecord
// turns it into a record, and With replaces a single column.
std::map<std::string, std::string> SubInterval() {
    return {{"UWI", "W1"},           {"LITH_LOG_ID", "L1"},       {"TOP_DEPTH", "100.5"},   {"BASE_DEPTH", "110"},
            {"MAJOR_ROCK_TYPE", "sh"}, {"BEDDING_TYPE", "lam"},   {"CATEGORY", "fossil"},   {"SUB_TOP_DEPTH", "101"},
            {"SUB_BASE_DEPTH", "102"}, {"OBJ_TYPE", "sh m cold"}, {"OBJ_TYPE_TO", "to"},    {"SEQ_NO", "3"},
            {"TOTAL_FROM", "10"},      {"TOTAL_TO", "20"},        {"PREFIX_CMT", "pre"},    {"SUFFIX_CMT", "suf"},
            {"DISPLAY_X", "0.1,0.2"},  {"DISPLAY_Y", "0.3,0.4"}};
}

// ---------------------------------------------------------------- intervals

class LithIntervalTest : public TableTest {};

TEST_P(LithIntervalTest, StoresEveryFieldAndUpdatesTheIntervalByItsDepths) {
    // Version 2.0 is an old file, yet every interval field is still read and stored.
    ASSERT_TRUE(Merge<CLithIntervalSet>("2.0", "INSERT", 2,
                                        Records({Interval("100.5", "110", "c1"), Interval("110", "120", "c2")})))
        << m_error;
    EXPECT_THAT(Stored<CLithIntervalSet>({"UWI", "LITH_LOG_ID", "TOP_DEPTH", "BASE_DEPTH", "CYCLE_BED",
                                          "STRUCTURE_TYPE", "THIN_BED_IND", "SAMPLE_QUAL", "NO_DATA_DESC",
                                          "SAMPLE_ID"}),
                ElementsAre("W1|L1|100.5|110|c1|struct|Y|good|no data|S-7",
                            "W1|L1|110|120|c2|struct|Y|good|no data|S-7"));

    // The file's "100.50" names the stored 100.5; a new interval is added.
    ASSERT_TRUE(Merge<CLithIntervalSet>("2016.0.2.0", "UPDATE", 2,
                                        Records({Interval("100.50", "110", "edited"), Interval("120", "130", "new")})))
        << m_error;
    // The 110 to 120 row is left as it was, because the update changed only the row named by the
    // first record's key.
    EXPECT_THAT(Stored<CLithIntervalSet>({"TOP_DEPTH", "BASE_DEPTH", "CYCLE_BED"}),
                ElementsAre("100.5|110|edited", "110|120|c2", "120|130|new"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithIntervalTest, FERRUND_BACKENDS, PrintBackend);

TEST(LithIntervalKey, NamesTheLogAndTheDepthsOnlyWhenBothDepthsAreSet) {
    // KeyText reads one record and returns its key filter text. An empty string means the record
    // builds no key.
    EXPECT_EQ(KeyText<CLithIntervalSet>(Interval("100.5", "110", "c")),
              "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110");
    EXPECT_EQ(KeyText<CLithIntervalSet>(Interval("100.5", "", "c")), "");
    EXPECT_EQ(KeyText<CLithIntervalSet>(Interval("", "110", "c")), "");
}

// ---------------------------------------------------------------- category sub-intervals

class LithCatSubInterval2Test : public TableTest {};

// The object type repair runs only for files before 3.3 (first version part below 3).
TEST_P(LithCatSubInterval2Test, OldFilesGetGreenForTheColdOfAShaleObjectType) {
    struct Case {
        std::string version, objType, expected;
    } cases[] = {
        {"2.5", "sh m cold", "sh m grn"},
        {"1.92", "lam sh cold x", "lam sh grn x"},
        {"2.5", "m cold", "m cold"},            // no "sh"
        {"2.5", "sh vcol", "sh vcol"},          // nothing to replace
        {"3.2", "sh m cold", "sh m cold"},      // "<" 3.3 compares first parts only
        {"2016.0.2.0", "sh m cold", "sh m cold"},
    };
    // The table is emptied before each case so that Stored sees exactly one row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " " + c.objType);
        Db().ExecuteSQL("DELETE FROM TQ_LITH_CATEGORY_SUBINTERVAL_2");
        // Only OBJ_TYPE varies. Traced for "lam sh cold x" at 1.92: "sh" is present, so "cold"
        // becomes "grn" in place and the other words stay.
        ASSERT_TRUE(Merge<CLithCatSubInterval2Set>(c.version, "INSERT", 1,
                                                   ColumnRecord<CLithCatSubInterval2Set>(
                                                       With(SubInterval(), "OBJ_TYPE", c.objType))))
            << m_error;
        // The repair touches OBJ_TYPE alone; OBJ_TYPE_TO and CATEGORY come back as written.
        EXPECT_THAT(Stored<CLithCatSubInterval2Set>({"OBJ_TYPE", "OBJ_TYPE_TO", "CATEGORY"}),
                    ElementsAre(c.expected + "|to|fossil"));
    }
}

TEST_P(LithCatSubInterval2Test, StoresEveryFieldAndCutsTheDisplayPositionsAtTheirWidth) {
    // Traced: DISPLAY_X at 1200 characters is stored as its first 1000, DISPLAY_Y at 1000 fits
    // exactly, and PREFIX_CMT at 300 is cut to 255.
    auto values = SubInterval();
    values["DISPLAY_X"] = std::string(1200, 'x');
    values["DISPLAY_Y"] = std::string(1000, 'y');
    values["PREFIX_CMT"] = std::string(300, 'p');
    ASSERT_TRUE(Merge<CLithCatSubInterval2Set>("2016.0.2.0", "INSERT", 1,
                                               ColumnRecord<CLithCatSubInterval2Set>(values)))
        << m_error;
    auto rows = Rows<CLithCatSubInterval2Set>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["DISPLAY_X"], std::string(1000, 'x'));
    EXPECT_EQ(rows[0]["DISPLAY_Y"], std::string(1000, 'y'));
    EXPECT_EQ(rows[0]["PREFIX_CMT"], std::string(255, 'p'));
    // Every other column is stored as given. The sub-interval depths "101" and "102" come back
    // unchanged as numbers.
    EXPECT_EQ(Pick(rows[0], {"UWI", "LITH_LOG_ID", "TOP_DEPTH", "BASE_DEPTH", "MAJOR_ROCK_TYPE", "BEDDING_TYPE",
                             "CATEGORY", "SUB_TOP_DEPTH", "SUB_BASE_DEPTH", "OBJ_TYPE", "OBJ_TYPE_TO", "SEQ_NO",
                             "TOTAL_FROM", "TOTAL_TO", "SUFFIX_CMT"}),
              "W1|L1|100.5|110|sh|lam|fossil|101|102|sh m cold|to|3|10|20|suf");
}

// An old file's repaired object type finds the row that the same repair stored.
TEST_P(LithCatSubInterval2Test, UpdateModeFindsTheRowByTheRepairedObjectType) {
    // At version 2.0 the first record is stored as "sh m grn". The second record's "ss" has no
    // "sh", so it stays as written.
    ASSERT_TRUE(Merge<CLithCatSubInterval2Set>(
        "2.0", "INSERT", 2,
        Records({ColumnRecord<CLithCatSubInterval2Set>(SubInterval()),
                 ColumnRecord<CLithCatSubInterval2Set>(With(SubInterval(), "OBJ_TYPE", "ss"))})))
        << m_error;
    // The update record still says "sh m cold". The repair runs before the key is built, so the
    // key matches the stored "sh m grn" row and no third row appears.
    ASSERT_TRUE(Merge<CLithCatSubInterval2Set>(
        "2.0", "UPDATE", 1,
        ColumnRecord<CLithCatSubInterval2Set>(With(SubInterval(), "PREFIX_CMT", "edited"))))
        << m_error;
    // The "ss" row keeps "pre", which shows that only the matched row took the new comment.
    EXPECT_THAT(Stored<CLithCatSubInterval2Set>({"OBJ_TYPE", "PREFIX_CMT"}),
                ElementsAre("sh m grn|edited", "ss|pre"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithCatSubInterval2Test, FERRUND_BACKENDS, PrintBackend);

TEST(LithCatSubInterval2Key, NamesTheSubIntervalAndTheRepairedObjectType) {
    // Passing "2.0" makes KeyText read the record as an old file, so OBJ_TYPE appears repaired in
    // the key.
    EXPECT_EQ(KeyText<CLithCatSubInterval2Set>(ColumnRecord<CLithCatSubInterval2Set>(SubInterval()), "2.0"),
              "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 'sh' "
              "AND BEDDING_TYPE = 'lam' AND CATEGORY = 'fossil' AND SUB_TOP_DEPTH = 101 AND SUB_BASE_DEPTH = 102 AND "
              "OBJ_TYPE = 'sh m grn'");
    // An empty sub-interval top or base leaves the key empty.
    EXPECT_EQ(KeyText<CLithCatSubInterval2Set>(
                  ColumnRecord<CLithCatSubInterval2Set>(With(SubInterval(), "SUB_TOP_DEPTH", ""))),
              "");
    EXPECT_EQ(KeyText<CLithCatSubInterval2Set>(
                  ColumnRecord<CLithCatSubInterval2Set>(With(SubInterval(), "SUB_BASE_DEPTH", ""))),
              "");
    // The interval's own depths are not part of the guard.
    EXPECT_NE(KeyText<CLithCatSubInterval2Set>(
                  ColumnRecord<CLithCatSubInterval2Set>(With(SubInterval(), "BASE_DEPTH", ""))),
              "");
}

}  // namespace
