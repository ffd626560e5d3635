// Mud types and NBR symbols.
#include "table_fixture.h"
#include "tables/well/mud_nbr_symbol.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The ten symbol fields; an older file writes only the first `count`.
std::vector<std::string> SymbolFields(const std::string& top = "100.5", const std::string& base = "110",
                                      const std::string& longForm = "Pyrite", const std::string& shortForm = "pyr") {
    // In record order: well, top, base, POS_X 0.25, long form, short form, CATEGORY "mineral",
    // ABUNDANCE 3, BED_RESTRICTED "y", IS_GENERIC "y".
    return {"W1", top, base, "0.25", longForm, shortForm, "mineral", "3", "y", "y"};
}

// The fields are taken by value, so the resize trims a copy. Resizing to `count` drops the
// trailing fields that an older version does not write.
RecordWriter First(std::vector<std::string> fields, size_t count) {
    fields.resize(count);
    return Fields(std::move(fields));
}

// ---------------------------------------------------------------- symbols

class NBRSymbolTest : public TableTest {};

// ABUNDANCE from 5.2.0 (else 0), BED_RESTRICTED from 7.0.0.0 (else "n"), IS_GENERIC from 10.0.0.7
// (else "n").
TEST_P(NBRSymbolTest, FieldsOfOlderFilesGetFixedValues) {
    // Each case pairs a version with the number of fields that version writes, so the record ends
    // exactly where the reader stops.
    struct Case {
        std::string version;
        size_t fields;
        std::string expected;  // ABUNDANCE|BED_RESTRICTED|IS_GENERIC
    } cases[] = {
        {"5.1.9", 7, "0|n|n"},
        {"5.2.0", 8, "3|n|n"},
        {"6.9", 8, "3|n|n"},
        {"7.0.0.0", 9, "3|y|n"},
        {"10.0.0.6", 9, "3|y|n"},
        {"10.0.0.7", 10, "3|y|y"},
        {"2016.0.2.0", 10, "3|y|y"},
        {"", 7, "0|n|n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The table is emptied for each case, so each Stored call sees only that case's single
        // row.
        Db().ExecuteSQL("DELETE FROM TQ_NBR_SYMBOL");
        ASSERT_TRUE(Merge<CNBRSymbolSet>(c.version, "INSERT", 1, First(SymbolFields(), c.fields))) << m_error;
        EXPECT_THAT(Stored<CNBRSymbolSet>({"UWI", "TOP_DEPTH", "BASE_DEPTH", "POS_X", "LONG_FORM", "SHORT_FORM",
                                           "CATEGORY"}),
                    ElementsAre("W1|100.5|110|0.25|Pyrite|pyr|mineral"));
        // The seven leading columns are checked apart from the gated ones, to show that the gates
        // do not shift the fields read before them.
        EXPECT_THAT(Stored<CNBRSymbolSet>({"ABUNDANCE", "BED_RESTRICTED", "IS_GENERIC"}), ElementsAre(c.expected));
    }
}

// An empty long or short form is stored as "MT", whether the other form is filled or not.
TEST_P(NBRSymbolTest, EmptyFormsBecomeMT) {
    ASSERT_TRUE(Merge<CNBRSymbolSet>("2016.0.2.0", "INSERT", 3,
                                     Records({Fields(SymbolFields("100", "110", "", "")),
                                              Fields(SymbolFields("110", "120", "Pyrite", "")),
                                              Fields(SymbolFields("120", "130", " ", "  "))})))
        << m_error;
    // A form of blanks is not empty.
    EXPECT_THAT(Stored<CNBRSymbolSet>({"TOP_DEPTH", "LONG_FORM", "SHORT_FORM"}),
                ElementsAre("100|MT|MT", "110|Pyrite|MT", "120| |  "));
}

// The interval alone names a symbol: a second symbol over it in an update section edits the first.
TEST_P(NBRSymbolTest, UpdateModeFindsTheSymbolByItsInterval) {
    // The first symbol covers 100.5 to 110 and is named Pyrite/pyr.
    ASSERT_TRUE(Merge<CNBRSymbolSet>("2016.0.2.0", "INSERT", 1, Fields(SymbolFields()))) << m_error;
    // The top written as "100.50" still finds the row stored as 100.5, so the depths match by
    // value. The 200 to 210 record finds no row and is added.
    ASSERT_TRUE(Merge<CNBRSymbolSet>("2016.0.2.0", "UPDATE", 2,
                                     Records({Fields(SymbolFields("100.50", "110", "Chert", "cht")),
                                              Fields(SymbolFields("200", "210", "Glauconite", "glc"))})))
        << m_error;
    EXPECT_THAT(Stored<CNBRSymbolSet>({"TOP_DEPTH", "LONG_FORM", "SHORT_FORM"}),
                ElementsAre("100.5|Chert|cht", "200|Glauconite|glc"));
}

INSTANTIATE_TEST_SUITE_P(Backends, NBRSymbolTest, FERRUND_BACKENDS, PrintBackend);

// The key uses the well and both depths only. Different forms give the same filter, and an empty
// top or base gives no filter at all.
TEST(NBRSymbolKey, NamesTheIntervalWhenBothDepthsAreSet) {
    const std::string key = "UWI = 'W1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110";
    EXPECT_EQ(KeyText<CNBRSymbolSet>(Fields(SymbolFields())), key);
    EXPECT_EQ(KeyText<CNBRSymbolSet>(Fields(SymbolFields("100.5", "110", "Chert", "cht"))), key);
    EXPECT_EQ(KeyText<CNBRSymbolSet>(Fields(SymbolFields("", "110"))), "");
    EXPECT_EQ(KeyText<CNBRSymbolSet>(Fields(SymbolFields("100.5", ""))), "");
}

// ---------------------------------------------------------------- mud types

class MudTypeTest : public TableTest {};

// The update's top depth of 500 finds the second mud, whose base and name are replaced. The mud at
// top 100 is untouched.
TEST_P(MudTypeTest, StoresTheMudAndUpdatesItByTopDepth) {
    ASSERT_TRUE(Merge<CMudTypeSet>("1.0", "INSERT", 2,
                                   Records({Fields({"W1", "100", "500", "water based"}),
                                            Fields({"W1", "500", "900", "oil based"})})))
        << m_error;
    ASSERT_TRUE(Merge<CMudTypeSet>("2016.0.2.0", "UPDATE", 1, Fields({"W1", "500", "950", "synthetic"}))) << m_error;
    EXPECT_THAT(Stored<CMudTypeSet>({"UWI", "TOP_DEPTH", "BASE_DEPTH", "NAME"}),
                ElementsAre("W1|100|500|water based", "W1|500|950|synthetic"));
}

// Several muds share a top depth, so the key names them all: each record takes one of them, and
// the one no record names stays, as do the well's other muds (only a delete statement removes rows).
TEST_P(MudTypeTest, UpdateOfMudsSharingATopDepthEditsOneMudARecord) {
    // Three muds share the top depth 100, and a fourth at 800 belongs to the same well.
    ASSERT_TRUE(Merge<CMudTypeSet>("2016.0.2.0", "INSERT", 4,
                                   Records({Fields({"W1", "100", "500", "a"}), Fields({"W1", "100", "600", "b"}),
                                            Fields({"W1", "100", "700", "c"}), Fields({"W1", "800", "900", "d"})})))
        << m_error;
    // Both update records carry top 100. In the result, x holds the row that had base 500 and y
    // the row that had base 600.
    ASSERT_TRUE(Merge<CMudTypeSet>("2016.0.2.0", "UPDATE", 2,
                                   Records({Fields({"W1", "100", "550", "x"}), Fields({"W1", "100", "650", "y"})})))
        << m_error;
    EXPECT_THAT(Stored<CMudTypeSet>({"TOP_DEPTH", "BASE_DEPTH", "NAME"}),
                ElementsAre("100|550|x", "100|650|y", "100|700|c", "800|900|d"));

    // Twice the same update changes nothing more.
    ASSERT_TRUE(Merge<CMudTypeSet>("2016.0.2.0", "UPDATE", 2,
                                   Records({Fields({"W1", "100", "550", "x"}), Fields({"W1", "100", "650", "y"})})))
        << m_error;
    // The repeat gives the same four rows: the records edit the x and y rows again, and the mud
    // with base 700 is left alone.
    EXPECT_THAT(Stored<CMudTypeSet>({"TOP_DEPTH", "BASE_DEPTH", "NAME"}),
                ElementsAre("100|550|x", "100|650|y", "100|700|c", "800|900|d"));
}

INSTANTIATE_TEST_SUITE_P(Backends, MudTypeTest, FERRUND_BACKENDS, PrintBackend);

// An empty base still gives a filter, because the base is not part of the key. An empty top gives
// none.
TEST(MudTypeKey, NamesTheWellAndTopDepthOnly) {
    EXPECT_EQ(KeyText<CMudTypeSet>(Fields({"W1", "100", "500", "water"})), "UWI = 'W1' AND TOP_DEPTH = 100");
    EXPECT_EQ(KeyText<CMudTypeSet>(Fields({"W1", "100", "", "water"})), "UWI = 'W1' AND TOP_DEPTH = 100");
    EXPECT_EQ(KeyText<CMudTypeSet>(Fields({"W1", "", "500", "water"})), "");
}

TEST(MudTypeClearFields, EmptiesEveryColumn) {
    CMudTypeSet set;
    ReadRecord(set, "2016.0.2.0", Fields({"W1", "100", "500", "water"}));
    set.ClearFields();
    // After ClearFields the texts and the number texts are all empty, so the joined string holds
    // only the three separators.
    EXPECT_EQ(set.m_UWI + "|" + set.m_TOP_DEPTH.m_strText + "|" + set.m_BASE_DEPTH.m_strText + "|" + set.m_NAME, "|||");
}

}  // namespace
