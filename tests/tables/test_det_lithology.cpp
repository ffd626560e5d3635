// Detailed lithology: groups, entries, scales and accessories.
#include "table_fixture.h"
#include "tables/detail/det_lithology.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

RecordWriter Entry(const std::string& group, const std::string& rock, const std::string& colour,
                   const std::string& md1 = "100") {
    return Fields({"W1", group, md1, "99", "101", "100", "102", "101", "103", "102", rock, "slty", colour, "4"});
}

RecordWriter Scale(const std::string& group, const std::string& top, const std::string& base,
                   const std::string& type = "lin") {
    return Fields({"W1", group, top, base, type, "0.5", "150.12345"});
}

auto Kind(const std::string& kind) {
    return [kind](CExtRecordset& set) { set.m_strDbKind = kind; };
}

class DetLithologyTest : public TableTest {};

TEST_P(DetLithologyTest, EveryTableStoresItsRecordAsRead) {
    // One INSERT record goes into each of the four tables under the same well and group. Depths
    // such as 200.5 and 150.12345 are expected back exactly as written, with no rounding.
    ASSERT_TRUE(Merge<CDetLithologyGroupSet>("2016.0.2.0", "INSERT", 1, Fields({"W1", "Grp-a"}))) << m_error;
    ASSERT_TRUE(Merge<CDetLithologySet>("2016.0.2.0", "INSERT", 1, Entry("Grp-a", "ss", "lt gy"))) << m_error;
    ASSERT_TRUE(Merge<CDetLithScaleSet>("2016.0.2.0", "INSERT", 1, Scale("Grp-a", "100", "200.5"))) << m_error;
    ASSERT_TRUE(Merge<CDetAccessorySet>("2016.0.2.0", "INSERT", 1,
                                        Fields({"W1", "Grp-a", "150.25", "149", "fossil", "crinoid"})))
        << m_error;
    // Stored reads the named columns of every row and joins each row's values with "|".
    // ElementsAre therefore also checks that each table holds exactly one row.
    EXPECT_THAT(Stored<CDetLithologyGroupSet>({"UWI", "GROUP_ID"}), ElementsAre("W1|Grp-a"));
    EXPECT_THAT(Stored<CDetLithologySet>({"UWI", "GROUP_ID", "MD_1", "TVD_1", "MD_2", "TVD_2", "MD_3", "TVD_3", "MD_4",
                                          "TVD_4", "MAJOR_ROCK_TYPE", "ROCK_MODIFIER", "COLOR", "SEQ_NO"}),
                ElementsAre("W1|Grp-a|100|99|101|100|102|101|103|102|ss|slty|lt gy|4"));
    EXPECT_THAT(Stored<CDetLithScaleSet>({"UWI", "GROUP_ID", "TOP_DEPTH", "BASE_DEPTH", "BACKUP_SCALE_TYPE",
                                          "LEFT_SCALE", "RIGHT_SCALE"}),
                ElementsAre("W1|Grp-a|100|200.5|lin|0.5|150.12345"));
    EXPECT_THAT(Stored<CDetAccessorySet>({"UWI", "GROUP_ID", "MD", "TVD", "CATEGORY", "OBJ_TYPE"}),
                ElementsAre("W1|Grp-a|150.25|149|fossil|crinoid"));
}

// Only on ORACLE, and only the entries: groups and scales of the same file keep the file's case.
TEST_P(DetLithologyTest, OnOracleOnlyTheEntriesCarryTheirGroupInCapitals) {
    // The kind match is case-sensitive. Only the exact text "ORACLE" upper-cases the entry's
    // group, while lower-case "oracle" behaves like the other kinds.
    struct Case {
        std::string kind, entryGroup;
    } cases[] = {{"ORACLE", "GRP-A"}, {"oracle", "Grp-a"}, {"MICROSOFT JET", "Grp-a"}, {"SYBASE", "Grp-a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // All three tables are emptied for each case, so each Stored call sees only the row this
        // case wrote.
        for (const char* table : {"TQ_DET_LITHOLOGY_GROUP", "TQ_DET_LITHOLOGY", "TQ_DET_LITHOLOGY_SCALE"})
            Db().ExecuteSQL(std::string("DELETE FROM ") + table);
        ASSERT_TRUE(MergeWith<CDetLithologyGroupSet>(Kind(c.kind), "2016.0.2.0", "INSERT", 1,
                                                     Fields({"W1", "Grp-a"})))
            << m_error;
        ASSERT_TRUE(MergeWith<CDetLithologySet>(Kind(c.kind), "2016.0.2.0", "INSERT", 1,
                                                Entry("Grp-a", "ss", "gy")))
            << m_error;
        ASSERT_TRUE(MergeWith<CDetLithScaleSet>(Kind(c.kind), "2016.0.2.0", "INSERT", 1,
                                                Scale("Grp-a", "100", "200")))
            << m_error;
        // The entry is the only one of the three rows whose GROUP_ID depends on the kind. The
        // group and scale rows keep "Grp-a" in every case.
        EXPECT_THAT(Stored<CDetLithologySet>({"GROUP_ID"}), ElementsAre(c.entryGroup));
        EXPECT_THAT(Stored<CDetLithologyGroupSet>({"GROUP_ID"}), ElementsAre("Grp-a"));
        EXPECT_THAT(Stored<CDetLithScaleSet>({"GROUP_ID"}), ElementsAre("Grp-a"));
    }
}

// Old files (first version part below 3): a shale entry's cold colour becomes "grn".
TEST_P(DetLithologyTest, OldShaleEntriesStoreColdColoursAsGreen) {
    // The rock type matches without regard to case (SH, sh and Sh all qualify), but the colour
    // words match with case ("Cold" stays as it is). Only versions whose first part is below 3
    // apply the rule.
    struct Case {
        std::string version, rock, colour, expected;
    } cases[] = {
        {"2.0", "SH", "pale vcol", "grn"},
        {"2.0", "sh", "m cold", "grn"},
        {"2.0", "Sh", "xcold", "grn"},
        {"2.0", "ss", "pale vcol", "pale vcol"},  // other rock types keep their colour
        {"2.0", "sh", "gn", "gn"},                // not one of the entry's words
        {"2.0", "sh", "Cold", "Cold"},
        {"3.3", "sh", "vcol", "vcol"},
        {"3.2", "sh", "vcol", "vcol"},            // "<" 3.3 compares first parts only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " " + c.rock + " " + c.colour);
        // The entry table is emptied for each case, so ElementsAre sees exactly one row.
        Db().ExecuteSQL("DELETE FROM TQ_DET_LITHOLOGY");
        ASSERT_TRUE(Merge<CDetLithologySet>(c.version, "INSERT", 1, Entry("G1", c.rock, c.colour))) << m_error;
        EXPECT_THAT(Stored<CDetLithologySet>({"MAJOR_ROCK_TYPE", "COLOR"}), ElementsAre(c.rock + "|" + c.expected));
    }
}

// An update section edits each entry, accessory and scale it finds by its key; a record whose
// key is already taken by an earlier record of the section is added.
TEST_P(DetLithologyTest, UpdateSectionsEditEntriesAccessoriesAndScalesByTheirKeys) {
    ASSERT_TRUE(Merge<CDetLithologySet>("2016.0.2.0", "INSERT", 1, Entry("G1", "ss", "gy"))) << m_error;
    // Both records have key G1 with SEQ_NO 4. The first finds the inserted row and changes its
    // colour to brn. The second finds that key already used by the first record of this section,
    // so it is added as a new row with MD_1 200.
    ASSERT_TRUE(Merge<CDetLithologySet>("2016.0.2.0", "UPDATE", 2,
                                        Records({Entry("G1", "ss", "brn"), Entry("G1", "ls", "wh", "200")})))
        << m_error;
    EXPECT_THAT(Stored<CDetLithologySet>({"MD_1", "MAJOR_ROCK_TYPE", "COLOR"}), ElementsAre("100|ss|brn", "200|ls|wh"));

    // The accessory key is UWI, GROUP_ID and MD (see KeyText below), so these two rows at MD 150
    // and 160 have distinct keys.
    ASSERT_TRUE(Merge<CDetAccessorySet>("2016.0.2.0", "INSERT", 2,
                                        Records({Fields({"W1", "G1", "150", "149", "f", "a"}),
                                                 Fields({"W1", "G1", "160", "159", "f", "b"})})))
        << m_error;
    // The update finds the MD 150 row and replaces its OBJ_TYPE with c. The row at 160 keeps b.
    ASSERT_TRUE(Merge<CDetAccessorySet>("2016.0.2.0", "UPDATE", 1, Fields({"W1", "G1", "150", "149", "f", "c"})))
        << m_error;
    EXPECT_THAT(Stored<CDetAccessorySet>({"MD", "OBJ_TYPE"}), ElementsAre("150|c", "160|b"));

    ASSERT_TRUE(Merge<CDetLithScaleSet>("2016.0.2.0", "INSERT", 2,
                                        Records({Scale("G1", "100", "200"), Scale("G1", "200", "300")})))
        << m_error;
    // The key gives depths as unquoted numbers, so a top of "100.00" compares equal to the stored
    // 100. That row takes the type "log", and the row at 200 keeps "lin".
    ASSERT_TRUE(Merge<CDetLithScaleSet>("2016.0.2.0", "UPDATE", 1, Scale("G1", "100.00", "200", "log"))) << m_error;
    EXPECT_THAT(Stored<CDetLithScaleSet>({"TOP_DEPTH", "BACKUP_SCALE_TYPE"}), ElementsAre("100|log", "200|lin"));
}

// Every TEST_P above runs once for each backend in FERRUND_BACKENDS, and PrintBackend names each
// run.
INSTANTIATE_TEST_SUITE_P(Backends, DetLithologyTest, FERRUND_BACKENDS, PrintBackend);

// An empty value in any key field gives empty key text (empty group, top, base or UWI). An entry
// is keyed by SEQ_NO and not by its depths, and an accessory by MD and not by TVD.
TEST(DetLithologyKeys, EveryTableNamesItsRowsWithinTheGroup) {
    EXPECT_EQ(KeyText<CDetLithologyGroupSet>(Fields({"W1", "G1"})), "UWI = 'W1' AND GROUP_ID = 'G1'");
    EXPECT_EQ(KeyText<CDetLithologyGroupSet>(Fields({"W1", ""})), "");
    EXPECT_EQ(KeyText<CDetLithScaleSet>(Scale("G1", "100", "200.5")),
              "UWI = 'W1' AND GROUP_ID = 'G1' AND TOP_DEPTH = 100 AND BASE_DEPTH = 200.5");
    EXPECT_EQ(KeyText<CDetLithScaleSet>(Scale("G1", "", "200.5")), "");
    EXPECT_EQ(KeyText<CDetLithScaleSet>(Scale("G1", "100", "")), "");
    EXPECT_EQ(KeyText<CDetLithologySet>(Entry("G1", "ss", "gy")), "UWI = 'W1' AND GROUP_ID = 'G1' AND SEQ_NO = 4");
    EXPECT_EQ(KeyText<CDetAccessorySet>(Fields({"W1", "G1", "150", "149", "f", "a"})),
              "UWI = 'W1' AND GROUP_ID = 'G1' AND MD = 150");
    EXPECT_EQ(KeyText<CDetAccessorySet>(Fields({"", "G1", "150", "149", "f", "a"})), "");
}

}  // namespace
