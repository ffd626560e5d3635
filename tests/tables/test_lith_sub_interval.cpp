// Carbonate textures, grain sizes and the first table of lithology category sub-intervals.
#include "table_fixture.h"
#include "tables/well/lith_sub_interval.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The texture record's fourteen fields. ColumnRecord looks values up by column name, and the cases
// below show COARSENING_SEQ written as the thirteenth field and MATRIX as the fourteenth, so a
// field count of 12 or 13 cuts off the later fields.
std::map<std::string, std::string> Texture() {
    return {{"UWI", "W1"},          {"LITH_LOG_ID", "L1"},      {"TOP_DEPTH", "100.5"},   {"BASE_DEPTH", "110"},
            {"MAJOR_ROCK_TYPE", "ls"}, {"BEDDING_TYPE", "mass"}, {"SUB_TOP_DEPTH", "101"}, {"SUB_BASE_DEPTH", "102"},
            {"SIZE_FROM", "mdst"},  {"SIZE_TO", "wkst"},        {"SCALE_SOURCE", "Dunham"}, {"TYPE_IND", "T"},
            {"COARSENING_SEQ", "up"}, {"MATRIX", "pkst"}};
}

// The grain-size record is the texture record without MATRIX and with the two comment fields,
// fifteen fields in all.
std::map<std::string, std::string> GrainSize() {
    auto v = Texture();
    v.erase("MATRIX");
    v["PREFIX_CMT"] = "pre";
    v["SUFFIX_CMT"] = "suf";
    return v;
}

// The category record puts CATEGORY between the interval and the sub-interval depths, as its key
// does.
std::map<std::string, std::string> Category() {
    return {{"UWI", "W1"},          {"LITH_LOG_ID", "L1"},      {"TOP_DEPTH", "100.5"},  {"BASE_DEPTH", "110"},
            {"MAJOR_ROCK_TYPE", "ls"}, {"BEDDING_TYPE", "mass"}, {"CATEGORY", "fossil"}, {"SUB_TOP_DEPTH", "101"},
            {"SUB_BASE_DEPTH", "102"}, {"TOTAL_FROM", "5"},      {"TOTAL_TO", "15"},     {"PREFIX_CMT", "pre"},
            {"SUFFIX_CMT", "suf"}};
}

// ---------------------------------------------------------------- carbonate textures

class LithCarbTextureTest : public TableTest {};

// COARSENING_SEQ comes with CompareVersion(">", "5.1.1"), MATRIX with CompareVersion(">=", "6.0.0.0");
// a field that is not in the record is stored empty.
TEST_P(LithCarbTextureTest, LaterFieldsFollowTheirOwnGates) {
    // The field count keeps the record as long as a file of that version would write it, so what
    // the reader expects and what the record holds stay in step.
    struct Case {
        std::string version;
        size_t fields;
        std::string expected;  // COARSENING_SEQ|MATRIX
    } cases[] = {
        {"4.0", 12, "<null>|<null>"},
        {"5.1.1", 12, "<null>|<null>"},
        {"5.1.1.1", 13, "up|<null>"},
        {"5.2", 13, "up|<null>"},
        {"5.9.9.9", 13, "up|<null>"},
        {"6.0", 14, "up|pkst"},
        {"2016.0.2.0", 14, "up|pkst"},
        {"", 12, "<null>|<null>"},  // no version: no gate holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Clearing the table each round leaves exactly the one row this case merged.
        Db().ExecuteSQL("DELETE FROM TQ_LITH_CARB_TEXTURE");
        ASSERT_TRUE(Merge<CLithCarbonateTextureSet>(c.version, "INSERT", 1,
                                                    ColumnRecord<CLithCarbonateTextureSet>(Texture(), c.fields)))
            << m_error;
        auto rows = Rows<CLithCarbonateTextureSet>();
        ASSERT_EQ(rows.size(), 1u);
        // Pick joins the named columns with "|" and shows a NULL column as <null>.
        EXPECT_EQ(Pick(rows[0], {"COARSENING_SEQ", "MATRIX"}), c.expected);
        EXPECT_EQ(Pick(rows[0], {"UWI", "LITH_LOG_ID", "TOP_DEPTH", "BASE_DEPTH", "MAJOR_ROCK_TYPE", "BEDDING_TYPE",
                                 "SUB_TOP_DEPTH", "SUB_BASE_DEPTH", "SIZE_FROM", "SIZE_TO", "SCALE_SOURCE",
                                 "TYPE_IND"}),
                  "W1|L1|100.5|110|ls|mass|101|102|mdst|wkst|Dunham|T");
    }
}

// The archive reader hands the older section name "TQ_LITH_CARB_TEX" to the same class; its
// delete statement may name the section.
TEST_P(LithCarbTextureTest, TheOlderSectionNameMergesIntoTheTextureTable) {
    // A current file first stores a row with MATRIX "old" for the same sub-interval.
    ASSERT_TRUE(Merge<CLithCarbonateTextureSet>("2016.0.2.0", "INSERT", 1,
                                                ColumnRecord<CLithCarbonateTextureSet>(With(Texture(), "MATRIX", "old"))))
        << m_error;
    // A 5.2 record of 13 fields comes in under the older section name. Its delete statement names
    // TQ_LITH_CARB_TEX and removes UWI W1's rows before the insert.
    ASSERT_TRUE(MergeWith<CLithCarbonateTextureSet>(
        [](CExtRecordset& set) { set.m_strSectionName = "TQ_LITH_CARB_TEX"; }, "5.2", "INSERT", 1,
        ColumnRecord<CLithCarbonateTextureSet>(Texture(), 13), "DELETE FROM TQ_LITH_CARB_TEX WHERE UWI = 'W1'"))
        << m_error;
    // One row with MATRIX NULL shows that the delete emptied the texture table and that the
    // older-format record replaced the "old" row.
    EXPECT_THAT(Stored<CLithCarbonateTextureSet>({"UWI", "SIZE_FROM", "COARSENING_SEQ", "MATRIX"}),
                ElementsAre("W1|mdst|up|<null>"));
}

// The key names the matrix too, so a row of another matrix is a row of its own.
TEST_P(LithCarbTextureTest, UpdateModeFindsTheSubIntervalAndMatrix) {
    ASSERT_TRUE(Merge<CLithCarbonateTextureSet>("2016.0.2.0", "INSERT", 1,
                                                ColumnRecord<CLithCarbonateTextureSet>(Texture())))
        << m_error;
    // In UPDATE mode the first record matches the stored row (matrix pkst) and changes SIZE_TO.
    // The second names matrix bndst, finds no row and is added as a new one.
    ASSERT_TRUE(Merge<CLithCarbonateTextureSet>(
        "2016.0.2.0", "UPDATE", 2,
        Records({ColumnRecord<CLithCarbonateTextureSet>(With(Texture(), "SIZE_TO", "grst")),
                 ColumnRecord<CLithCarbonateTextureSet>(With(Texture(), "MATRIX", "bndst"))})))
        << m_error;
    EXPECT_THAT(Stored<CLithCarbonateTextureSet>({"MATRIX", "SIZE_TO"}), ElementsAre("bndst|wkst", "pkst|grst"));
}

// Each TEST_P above runs once per backend in FERRUND_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, LithCarbTextureTest, FERRUND_BACKENDS, PrintBackend);

TEST(LithCarbTextureKey, IsTheSubIntervalKeyAndTheMatrix) {
    const std::string subInterval =
        "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 'ls' AND "
        "BEDDING_TYPE = 'mass' AND SUB_TOP_DEPTH = 101 AND SUB_BASE_DEPTH = 102";
    // The MATRIX term comes after the full sub-interval key.
    EXPECT_EQ(KeyText<CLithCarbonateTextureSet>(ColumnRecord<CLithCarbonateTextureSet>(Texture())),
              subInterval + " AND MATRIX = 'pkst'");
    // An older file has no matrix: the term is still there, empty.
    EXPECT_EQ(KeyText<CLithCarbonateTextureSet>(ColumnRecord<CLithCarbonateTextureSet>(Texture(), 13), "5.2"),
              subInterval + " AND MATRIX = ''");
    // Without a sub-interval depth the key is empty, even though MATRIX still has a value.
    for (const char* missing : {"SUB_TOP_DEPTH", "SUB_BASE_DEPTH"})
        EXPECT_EQ(KeyText<CLithCarbonateTextureSet>(ColumnRecord<CLithCarbonateTextureSet>(With(Texture(), missing, ""))),
                  "")
            << missing;
}

// ---------------------------------------------------------------- grain sizes

class LithGrainSizeTest : public TableTest {};

// Even a 1.0 file carries COARSENING_SEQ and both comments, unlike the version-gated texture
// record. The two rows differ only in SUB_TOP_DEPTH.
TEST_P(LithGrainSizeTest, EveryVersionCarriesAll15FieldsAndUpdateFindsTheSubInterval) {
    ASSERT_TRUE(Merge<CLithGrainSizeSet>(
        "1.0", "INSERT", 2,
        Records({ColumnRecord<CLithGrainSizeSet>(GrainSize()),
                 ColumnRecord<CLithGrainSizeSet>(With(GrainSize(), "SUB_TOP_DEPTH", "102"))})))
        << m_error;
    EXPECT_THAT(Stored<CLithGrainSizeSet>({"UWI", "LITH_LOG_ID", "TOP_DEPTH", "BASE_DEPTH", "MAJOR_ROCK_TYPE",
                                           "BEDDING_TYPE", "SUB_TOP_DEPTH", "SUB_BASE_DEPTH", "SIZE_FROM", "SIZE_TO",
                                           "SCALE_SOURCE", "TYPE_IND", "COARSENING_SEQ", "PREFIX_CMT", "SUFFIX_CMT"}),
                ElementsAre("W1|L1|100.5|110|ls|mass|101|102|mdst|wkst|Dunham|T|up|pre|suf",
                            "W1|L1|100.5|110|ls|mass|102|102|mdst|wkst|Dunham|T|up|pre|suf"));
    // The update record has SUB_TOP_DEPTH 101, so only the first row takes the new SIZE_FROM.
    ASSERT_TRUE(Merge<CLithGrainSizeSet>("2016.0.2.0", "UPDATE", 1,
                                         ColumnRecord<CLithGrainSizeSet>(With(GrainSize(), "SIZE_FROM", "vf"))))
        << m_error;
    EXPECT_THAT(Stored<CLithGrainSizeSet>({"SUB_TOP_DEPTH", "SIZE_FROM"}), ElementsAre("101|vf", "102|mdst"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithGrainSizeTest, FERRUND_BACKENDS, PrintBackend);

// ---------------------------------------------------------------- category sub-intervals

class LithCatSubInterval1Test : public TableTest {};

// The two inserted rows differ only in CATEGORY. The update names "fossil", so only that row's
// TOTAL_TO changes from 15 to 25.
TEST_P(LithCatSubInterval1Test, StoresAll13FieldsAndUpdateFindsTheCategory) {
    ASSERT_TRUE(Merge<CLithCatSubInterval1Set>(
        "2.0", "INSERT", 2,
        Records({ColumnRecord<CLithCatSubInterval1Set>(Category()),
                 ColumnRecord<CLithCatSubInterval1Set>(With(Category(), "CATEGORY", "mineral"))})))
        << m_error;
    ASSERT_TRUE(Merge<CLithCatSubInterval1Set>(
        "2016.0.2.0", "UPDATE", 1, ColumnRecord<CLithCatSubInterval1Set>(With(Category(), "TOTAL_TO", "25"))))
        << m_error;
    EXPECT_THAT(Stored<CLithCatSubInterval1Set>({"UWI", "LITH_LOG_ID", "TOP_DEPTH", "BASE_DEPTH", "MAJOR_ROCK_TYPE",
                                                 "BEDDING_TYPE", "CATEGORY", "SUB_TOP_DEPTH", "SUB_BASE_DEPTH",
                                                 "TOTAL_FROM", "TOTAL_TO", "PREFIX_CMT", "SUFFIX_CMT"}),
                ElementsAre("W1|L1|100.5|110|ls|mass|fossil|101|102|5|25|pre|suf",
                            "W1|L1|100.5|110|ls|mass|mineral|101|102|5|15|pre|suf"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithCatSubInterval1Test, FERRUND_BACKENDS, PrintBackend);

// No TOTAL or comment field enters the key.
TEST(LithCatSubInterval1Key, NamesTheCategoryBetweenIntervalAndSubInterval) {
    EXPECT_EQ(KeyText<CLithCatSubInterval1Set>(ColumnRecord<CLithCatSubInterval1Set>(Category())),
              "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 'ls' "
              "AND BEDDING_TYPE = 'mass' AND CATEGORY = 'fossil' AND SUB_TOP_DEPTH = 101 AND SUB_BASE_DEPTH = 102");
    for (const char* missing : {"SUB_TOP_DEPTH", "SUB_BASE_DEPTH"})
        EXPECT_EQ(KeyText<CLithCatSubInterval1Set>(ColumnRecord<CLithCatSubInterval1Set>(With(Category(), missing, ""))),
                  "")
            << missing;
}

}  // namespace
