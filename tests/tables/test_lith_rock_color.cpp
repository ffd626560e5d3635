// Rock colours and lithology category types, with the colour words of old files.
#include "table_fixture.h"
#include "tables/detail/lith_rock_color.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Holds all 21 rock colour columns; only the rock type and the colour vary.
std::map<std::string, std::string> Colour(const std::string& rock, const std::string& colour) {
    return {{"UWI", "W1"},           {"LITH_LOG_ID", "L1"},     {"TOP_DEPTH", "100.5"},   {"BASE_DEPTH", "110"},
            {"MAJOR_ROCK_TYPE", rock}, {"BEDDING_TYPE", "lam"}, {"SUB_TOP_DEPTH", "101"}, {"SUB_BASE_DEPTH", "102"},
            {"INTENSITY_FROM", "lt"},  {"INTENSITY_TO", "dk"},  {"ADJECTIVE", "mottled"}, {"COLOR", colour},
            {"LUSTER_FROM", "dull"},   {"LUSTER_TO", "waxy"},   {"WEATHERED_IND", "N"},   {"DRY_IND", "Y"},
            {"DISTRIBUTION", "patchy"}, {"DOMINANT_IND", "Y"},  {"COLOR_PCT", "12"},      {"PREFIX_CMT", "pre"},
            {"SUFFIX_CMT", "suf"}};
}

// Holds all 15 category type columns. IS_GENERIC is last, so a 14-field record drops exactly that
// column.
std::map<std::string, std::string> CatType(const std::string& objType) {
    return {{"UWI", "W1"},           {"LITH_LOG_ID", "L1"},    {"TOP_DEPTH", "100.5"},      {"BASE_DEPTH", "110"},
            {"MAJOR_ROCK_TYPE", "sh"}, {"BEDDING_TYPE", "lam"}, {"CATEGORY", "colour"},     {"OBJ_TYPE", objType},
            {"PCT_DISTRIBUTION", "30"}, {"SEQ_NO", "2"},        {"PREFIX_CMT", "pre"},      {"SUFFIX_CMT", "suf"},
            {"DISPLAY_X", "0.1"},      {"DISPLAY_Y", "0.2"},    {"IS_GENERIC", "y"}};
}

// ---------------------------------------------------------------- rock colours

class LithRockColorTest : public TableTest {};

TEST_P(LithRockColorTest, OldFilesRewriteShaleAndClaystoneColours) {
    struct Case {
        std::string version, rock, colour, expected;
    } cases[] = {
        // Shale, any case: a cold or green word makes the whole colour "grn"; a bare "gy" is medium grey.
        {"2.0", "sh", "dk gn", "grn"},
        {"2.0", "SH", "pale vcol", "grn"},
        {"2.0", "Sh", "m cold", "grn"},
        {"2.0", "sh", "gy", "m gy"},
        {"2.0", "sh", "lt gy", "lt gy"},
        {"2.0", "sh", "Cold", "Cold"},
        // Claystone, any case: vcol, brn or gn make it "cold"; a cold colour stays.
        {"2.0", "clyst", "brn", "cold"},
        {"2.0", "CLYST", "dk gn", "cold"},
        {"2.0", "Clyst", "vcol", "cold"},
        {"2.0", "clyst", "m cold", "m cold"},
        {"2.0", "clyst", "gy", "gy"},
        // Any other rock keeps its colour.
        {"2.0", "ss", "gn", "gn"},
        {"2.0", "ss", "gy", "gy"},
        {"2.0", "sh ", "gy", "gy"},
        // Files of 3.x and later are stored as read ("<" 3.3 compares first parts only).
        {"3.2", "sh", "gy", "gy"},
        {"3.2", "clyst", "brn", "brn"},
        {"2016.0.2.0", "sh", "dk gn", "dk gn"},
    };
    // Traced with the cases: "m cold" on sh becomes "grn", but "Cold" is kept. So the colour words
    // match by case, while the rock type match ignores case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " " + c.rock + " " + c.colour);
        // The table is emptied for each case so that Stored finds one row.
        Db().ExecuteSQL("DELETE FROM TQ_LITH_ROCK_COLOR");
        ASSERT_TRUE(Merge<CLithRockColorSet>(c.version, "INSERT", 1,
                                             ColumnRecord<CLithRockColorSet>(Colour(c.rock, c.colour))))
            << m_error;
        // ADJECTIVE stays mottled in every case, because only COLOR is rewritten.
        EXPECT_THAT(Stored<CLithRockColorSet>({"MAJOR_ROCK_TYPE", "COLOR", "ADJECTIVE"}),
                    ElementsAre(c.rock + "|" + c.expected + "|mottled"));
    }
}

TEST_P(LithRockColorTest, StoresAll21Fields) {
    auto values = Colour("ss", "gy");
    // Written as "101.50" to show that the depth is stored as a number.
    values["SUB_TOP_DEPTH"] = "101.50";
    ASSERT_TRUE(Merge<CLithRockColorSet>("2016.0.2.0", "INSERT", 1, ColumnRecord<CLithRockColorSet>(values)))
        << m_error;
    auto rows = Rows<CLithRockColorSet>();
    ASSERT_EQ(rows.size(), 1u);
    // The expected map is changed to 101.5 before every column is compared.
    values["SUB_TOP_DEPTH"] = "101.5";
    for (const auto& [column, value] : values) EXPECT_EQ(rows[0][column], value) << column;
}

TEST_P(LithRockColorTest, UpdateModeFindsTheSubIntervalByTheKeyOfTheRewrittenRow) {
    // Both rows are read as an old file, so each gy is stored as m gy.
    ASSERT_TRUE(Merge<CLithRockColorSet>("2.0", "INSERT", 2,
                                         Records({ColumnRecord<CLithRockColorSet>(Colour("sh", "gy")),
                                                  ColumnRecord<CLithRockColorSet>(
                                                      With(Colour("sh", "gy"), "SUB_TOP_DEPTH", "105"))})))
        << m_error;
    // The new file's "dk gy" is stored as read. COLOR is not in the key, so the record finds the
    // 101 row and edits it, and the 105 row keeps m gy.
    ASSERT_TRUE(Merge<CLithRockColorSet>("2016.0.2.0", "UPDATE", 1,
                                         ColumnRecord<CLithRockColorSet>(Colour("sh", "dk gy"))))
        << m_error;
    EXPECT_THAT(Stored<CLithRockColorSet>({"SUB_TOP_DEPTH", "COLOR"}), ElementsAre("101|dk gy", "105|m gy"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithRockColorTest, FERRUND_BACKENDS, PrintBackend);

// ---------------------------------------------------------------- category types

class LithCatTypeTest : public TableTest {};

// IS_GENERIC is in the record unless CompareVersion("<", "10.0.0.10") holds, which compares the
// first parts only; without it the type is not generic.
TEST_P(LithCatTypeTest, IsGenericIsReadUnlessTheFileIsBeforeVersion10) {
    struct Case {
        std::string version;
        size_t fields;
        std::string expected;
    } cases[] = {
        {"9.0.0.9", 14, "n"},
        {"3.3", 14, "n"},
        {"10.0.0.9", 15, "y"},
        {"10.0.0.10", 15, "y"},
        {"2016.0.2.0", 15, "y"},
        {"", 15, "y"},  // no version: the comparison does not hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_LITH_CATEGORY_TYPE");
        // fields cuts the record to 14 or 15 columns, matching what each version's file carries.
        ASSERT_TRUE(Merge<CLithCatTypeSet>(c.version, "INSERT", 1,
                                           ColumnRecord<CLithCatTypeSet>(CatType("ss lam"), c.fields)))
            << m_error;
        auto rows = Rows<CLithCatTypeSet>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["IS_GENERIC"], c.expected);
        // All other columns are stored as given, whatever the version.
        EXPECT_EQ(Pick(rows[0], {"UWI", "LITH_LOG_ID", "TOP_DEPTH", "BASE_DEPTH", "MAJOR_ROCK_TYPE", "BEDDING_TYPE",
                                 "CATEGORY", "OBJ_TYPE", "PCT_DISTRIBUTION", "SEQ_NO", "PREFIX_CMT", "SUFFIX_CMT",
                                 "DISPLAY_X", "DISPLAY_Y"}),
                  "W1|L1|100.5|110|sh|lam|colour|ss lam|30|2|pre|suf|0.1|0.2");
    }
}

TEST_P(LithCatTypeTest, OldFilesGetGreenForTheColdOfAShaleObjectType) {
    struct Case {
        std::string version, objType;
        size_t fields;
        std::string expected;  // OBJ_TYPE|IS_GENERIC
    } cases[] = {
        {"2.0", "sh m cold", 14, "sh m grn|n"},
        {"2.0", "lam sh cold bands", 14, "lam sh grn bands|n"},
        {"2.0", "m cold", 14, "m cold|n"},
        {"2.0", "sh vcol", 14, "sh vcol|n"},
        {"3.2", "sh m cold", 14, "sh m cold|n"},
        {"2016.0.2.0", "sh m cold", 15, "sh m cold|y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " " + c.objType);
        Db().ExecuteSQL("DELETE FROM TQ_LITH_CATEGORY_TYPE");
        // This is the same repair as for sub-intervals: a 2.0 shale object type has cold replaced
        // by grn, and IS_GENERIC follows the field count.
        ASSERT_TRUE(Merge<CLithCatTypeSet>(c.version, "INSERT", 1,
                                           ColumnRecord<CLithCatTypeSet>(CatType(c.objType), c.fields)))
            << m_error;
        EXPECT_THAT(Stored<CLithCatTypeSet>({"OBJ_TYPE", "IS_GENERIC"}), ElementsAre(c.expected));
    }
}

TEST_P(LithCatTypeTest, DisplayPositionsAndGenericFlagTakeUpTo1000Characters) {
    auto values = CatType("ss");
    // DISPLAY_X at 1100 characters is cut to 1000, IS_GENERIC at exactly 1000 is kept, and
    // SUFFIX_CMT at 300 is cut to 255.
    values["DISPLAY_X"] = std::string(1100, 'x');
    values["IS_GENERIC"] = std::string(1000, 'g');
    values["SUFFIX_CMT"] = std::string(300, 's');
    ASSERT_TRUE(Merge<CLithCatTypeSet>("2016.0.2.0", "INSERT", 1, ColumnRecord<CLithCatTypeSet>(values))) << m_error;
    auto rows = Rows<CLithCatTypeSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["DISPLAY_X"], std::string(1000, 'x'));
    EXPECT_EQ(rows[0]["IS_GENERIC"], std::string(1000, 'g'));
    EXPECT_EQ(rows[0]["SUFFIX_CMT"], std::string(255, 's'));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithCatTypeTest, FERRUND_BACKENDS, PrintBackend);

TEST(LithRockColorAndCatTypeKeys, AreBuiltFromTheRewrittenValues) {
    // The colour key has no COLOR column, so the colour rewrite does not change it.
    EXPECT_EQ(KeyText<CLithRockColorSet>(ColumnRecord<CLithRockColorSet>(Colour("sh", "gy")), "2.0"),
              "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 'sh' "
              "AND BEDDING_TYPE = 'lam' AND SUB_TOP_DEPTH = 101 AND SUB_BASE_DEPTH = 102");
    // Read as 2.0 with 14 fields, the object type in the key is already the repaired sh m grn.
    EXPECT_EQ(KeyText<CLithCatTypeSet>(ColumnRecord<CLithCatTypeSet>(CatType("sh m cold"), 14), "2.0"),
              "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 'sh' "
              "AND BEDDING_TYPE = 'lam' AND CATEGORY = 'colour' AND OBJ_TYPE = 'sh m grn'");
    // An empty object type gives no key.
    EXPECT_EQ(KeyText<CLithCatTypeSet>(ColumnRecord<CLithCatTypeSet>(CatType(""))), "");
    // The category type's guard is its object type alone.
    EXPECT_NE(KeyText<CLithCatTypeSet>(ColumnRecord<CLithCatTypeSet>(With(CatType("ss"), "TOP_DEPTH", ""))), "");
}

}  // namespace
