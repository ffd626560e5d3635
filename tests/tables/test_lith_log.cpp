// Lithology logs, their major rock types and interbeds.
#include "table_fixture.h"
#include "tables/core/lith_log.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Writes a log record: UWI, ID, SOURCE, top 100.5, base 250, then LOGGED_DATE as a timestamp.
RecordWriter LithLog(const std::string& uwi, const std::string& id, const std::string& source,
                     const TIMESTAMP_STRUCT& logged) {
    return [=](ExportWriter& w) { w.Str(uwi).Str(id).Str(source).Num("100.5").Num("250").Timestamp(logged); };
}

// The 20 fields of a rock type record; a file of an older version writes only the first `count`.
struct RockType {
    // Positions used below: 2 and 3 are the depths, 4 the rock type, 5 the modifier, 6 the bedding
    // type, 11 BRIEF_CMT and 14 LITH_DESC. 15 is DIP_ANGLE, 16 and 17 are the bedding contacts,
    // and 18 and 19 are the vertical extents.
    std::vector<std::string> f = {"W1", "L1", "100.5", "110", "ss", "vf gr", "bdd", "1", "80", "Y",
                                  "drl", "brief", "pre", "suf", "long description", "12.5", "sharp", "gradational",
                                  "1500.25", "1510"};
    // Returns the same object so that several Set calls can chain before First.
    RockType& Set(size_t i, std::string v) {
        f[i] = std::move(v);
        return *this;
    }
    // Writes the first count fields in order. count must not exceed the 20 held, or the range runs
    // past the vector's end.
    RecordWriter First(size_t count) const {
        return Fields(std::vector<std::string>(f.begin(), f.begin() + static_cast<long>(count)));
    }
};

RecordWriter Interbed(const std::string& uwi, const std::string& id, const std::string& top, const std::string& main,
                      const std::string& sec, const std::string& bedding, const std::string& inclined = "N") {
    // Fields in stored order: UWI, ID, top, base 110, main and secondary lithology, percents 20
    // and 30, bedding, two grain sizes, two carbonate textures, and INCLINED.
    return Fields({uwi, id, top, "110", main, sec, "20", "30", bedding, "f", "m", "mdst", "wkst", inclined});
}

// ---------------------------------------------------------------- lithology logs

class LithLogTest : public TableTest {};

TEST_P(LithLogTest, StoresTheLogAndNullsACorrectedDate) {
    ASSERT_TRUE(Merge<CLithLogSet>(
        "2016.0.2.0", "INSERT", 2,
        Records({LithLog("W1", "L1", "mudlogger", ExportWriter::MakeTimestamp(2019, 3, 4, 10, 30)),
                 // Year 1850 is repaired by the timestamp check, so the date is stored as NULL.
                 LithLog("W1", "L2", "geologist", ExportWriter::MakeTimestamp(1850, 3, 4))})))
        << m_error;
    // The timestamp is read back as text to the second, as 2019-03-04 10:30:00.
    EXPECT_THAT(Pick(Rows<CLithLogSet>(), {"UWI", "ID", "SOURCE", "TOP_DEPTH", "BASE_DEPTH", "LOGGED_DATE"}),
                ElementsAre("W1|L1|mudlogger|100.5|250|2019-03-04 10:30:00", "W1|L2|geologist|100.5|250|<null>"));
}

TEST_P(LithLogTest, UpdateModeEditsTheLogWithTheSameId) {
    auto logged = ExportWriter::MakeTimestamp(2019, 3, 4);
    ASSERT_TRUE(Merge<CLithLogSet>("2016.0.2.0", "INSERT", 2,
                                   Records({LithLog("W1", "L1", "old", logged), LithLog("W1", "L2", "other", logged)})))
        << m_error;
    // Update mode matches by UWI and ID. L1 takes the new source, L2 is untouched, and L3, which
    // matches nothing, is added.
    ASSERT_TRUE(Merge<CLithLogSet>("2016.0.2.0", "UPDATE", 2,
                                   Records({LithLog("W1", "L1", "new", logged), LithLog("W1", "L3", "added", logged)})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CLithLogSet>(), {"ID", "SOURCE"}), ElementsAre("L1|new", "L2|other", "L3|added"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithLogTest, FERRUND_BACKENDS, PrintBackend);

TEST(LithLogKey, NamesTheWellAndTheLogOnlyWhenThereIsAnId) {
    CLithLogSet set;
    ReadRecord(set, "2016.0.2.0", LithLog("W1", "L1", "s", ExportWriter::MakeTimestamp(2019, 3, 4)));
    // Only the well and the log id form the key; SOURCE, the depths and the date are not part of
    // it.
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W1' AND ID = 'L1'");

    // Values go in as they stand: a quote is not doubled in the text form (it travels as a parameter).
    ReadRecord(set, "2016.0.2.0", LithLog("W'1", "L1", "s", ExportWriter::MakeTimestamp(2019, 3, 4)));
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W'1' AND ID = 'L1'");

    ReadRecord(set, "2016.0.2.0", LithLog("W1", "", "s", ExportWriter::MakeTimestamp(2019, 3, 4)));
    // With an empty ID, BuildKeyFilter leaves m_strKeyFilter empty, so the record has no key.
    set.BuildKeyFilter();
    EXPECT_TRUE(set.m_strKeyFilter.IsEmpty());
}

// ---------------------------------------------------------------- major rock types

class LithRockTypeTest : public TableTest {};

// Later fields by version: DIP_ANGLE from 3.3, the bedding contacts from 5.0, the vertical
// extents from 10.0.0.4 (before that -300 and 300).
TEST_P(LithRockTypeTest, FieldsOfOlderVersionsAreEmptiedOrDefaulted) {
    // Each case writes only as many fields as a file of that version carries. Fields the file
    // lacks come out NULL, except the extents, which take -300 and 300.
    struct Case {
        std::string version;
        size_t fields;
        std::string expected;  // DIP_ANGLE|TOP_BEDDING_CONTACT|BASE_BEDDING_CONTACT|TVD_EXTENT_TOP|TVD_EXTENT_BASE
    } cases[] = {
        {"3.2", 15, "<null>|<null>|<null>|-300|300"},
        {"4.0", 16, "12.5|<null>|<null>|-300|300"},
        {"5.0", 18, "12.5|sharp|gradational|-300|300"},
        {"10.0.0.3", 18, "12.5|sharp|gradational|-300|300"},
        {"10.0.0.4", 20, "12.5|sharp|gradational|1500.25|1510"},
        {"2016.0.2.0", 20, "12.5|sharp|gradational|1500.25|1510"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_LITH_MAJOR_ROCK_TYPE");
        // Traced for "4.0": its 16 fields reach DIP_ANGLE 12.5 but not the contacts. So the
        // contacts are NULL and the extents take their defaults.
        ASSERT_TRUE(Merge<CLithRockTypeSet>(c.version, "INSERT", 1, RockType().First(c.fields))) << m_error;
        auto rows = Rows<CLithRockTypeSet>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Pick(rows[0], {"DIP_ANGLE", "TOP_BEDDING_CONTACT", "BASE_BEDDING_CONTACT", "TVD_EXTENT_TOP",
                                 "TVD_EXTENT_BASE"}),
                  c.expected);
        // The first 15 fields are read the same way in every version.
        EXPECT_EQ(Pick(rows[0], {"UWI", "LITH_LOG_ID", "TOP_DEPTH", "BASE_DEPTH", "MAJOR_ROCK_TYPE", "ROCK_MODIFIER",
                                 "BEDDING_TYPE", "SEQ_NO", "MAJOR_ROCK_TYPE_PCT", "CAT_DISPLAY_IND", "DRILLED_SECTION",
                                 "BRIEF_CMT", "PREFIX_CMT", "SUFFIX_CMT", "LITH_DESC"}),
                  "W1|L1|100.5|110|ss|vf gr|bdd|1|80|Y|drl|brief|pre|suf|long description");
    }
}

TEST_P(LithRockTypeTest, TheDescriptionIsAMemoAndTheCommentsAreCut) {
    std::string longText(1200, 'd');
    // Position 11 is BRIEF_CMT at 300 characters, and position 14 is LITH_DESC at 1200.
    ASSERT_TRUE(Merge<CLithRockTypeSet>("2016.0.2.0", "INSERT", 1,
                                        RockType().Set(11, std::string(300, 'b')).Set(14, longText).First(20)))
        << m_error;
    auto rows = Rows<CLithRockTypeSet>();
    ASSERT_EQ(rows.size(), 1u);
    // BRIEF_CMT keeps its first 255 characters, while LITH_DESC keeps all 1200.
    EXPECT_EQ(rows[0]["BRIEF_CMT"], std::string(255, 'b'));
    EXPECT_EQ(rows[0]["LITH_DESC"], longText);
}

TEST_P(LithRockTypeTest, UpdateModeFindsTheIntervalByItsKey) {
    // Inserts two intervals: 100.5 to 110 of ss, and 110 to 120 of ls.
    ASSERT_TRUE(Merge<CLithRockTypeSet>(
        "2016.0.2.0", "INSERT", 2,
        Records({RockType().First(20), RockType().Set(2, "110").Set(3, "120").Set(4, "ls").First(20)})))
        << m_error;
    // The depth as the file writes it ("100.50") still finds the stored 100.5.
    ASSERT_TRUE(Merge<CLithRockTypeSet>(
        "2016.0.2.0", "UPDATE", 2,
        Records({RockType().Set(2, "100.50").Set(11, "edited").First(20),
                 RockType().Set(2, "120").Set(3, "130").Set(11, "added").First(20)})))
        << m_error;
    // The 110 row keeps its comment. The 120 to 130 record matched no key, so it is added with the
    // default rock type ss.
    EXPECT_THAT(Pick(Rows<CLithRockTypeSet>(), {"TOP_DEPTH", "MAJOR_ROCK_TYPE", "BRIEF_CMT"}),
                ElementsAre("100.5|ss|edited", "110|ls|brief", "120|ss|added"));
}

// An empty bedding type is stored as NULL; the key still finds that row.
TEST_P(LithRockTypeTest, RockTypeWithoutABeddingTypeIsUpdatedNotDuplicated) {
    ASSERT_TRUE(Merge<CLithRockTypeSet>("2016.0.2.0", "INSERT", 1, RockType().Set(6, "").First(20))) << m_error;
    // Had the key missed the stored row, two rows would result; a single row with the edited
    // comment shows the match.
    ASSERT_TRUE(
        Merge<CLithRockTypeSet>("2016.0.2.0", "UPDATE", 1, RockType().Set(6, "").Set(11, "edited").First(20)))
        << m_error;
    EXPECT_THAT(Pick(Rows<CLithRockTypeSet>(), {"TOP_DEPTH", "BEDDING_TYPE", "BRIEF_CMT"}),
                ElementsAre("100.5|<null>|edited"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithRockTypeTest, FERRUND_BACKENDS, PrintBackend);

TEST(LithRockTypeRead, AnEmptyShaleModifierBecomesMediumGrey) {
    struct Case {
        std::string rock, modifier, expected;
    } cases[] = {
        {"sh", "", "m gy"}, {"SH", "", "m gy"}, {"Sh", "", "m gy"},
        {"sh ", "", ""},  // not exactly "sh"
        {"sh", "dk gy", "dk gy"}, {"ss", "", ""},
    };
    // These reads use no database. Each case checks the modifier after reading, and checks that
    // the rock type itself is kept as written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rock + "/" + c.modifier);
        CLithRockTypeSet set;
        ReadRecord(set, "2016.0.2.0", RockType().Set(4, c.rock).Set(5, c.modifier).First(20));
        // Traced: "Sh" with an empty modifier matches "sh" ignoring case, so the modifier becomes
        // "m gy". "sh " with a trailing space does not match.
        EXPECT_EQ(set.m_ROCK_MODIFIER, c.expected);
        EXPECT_EQ(set.m_MAJOR_ROCK_TYPE, c.rock);
    }
    // The repair holds for every version, old records included.
    CLithRockTypeSet old;
    // A 3.0 file of 15 fields still carries the rock type and modifier at positions 4 and 5.
    ReadRecord(old, "3.0", RockType().Set(4, "SH").Set(5, "").First(15));
    EXPECT_EQ(old.m_ROCK_MODIFIER, "m gy");
}

TEST(LithRockTypeKey, NamesTheIntervalWhenThereIsARockType) {
    CLithRockTypeSet set;
    ReadRecord(set, "2016.0.2.0", RockType().First(20));
    // The key has six parts: the well, the log, both depths, the rock type and the bedding type.
    EXPECT_EQ(BuildKeyText(set),
              "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND "
              "MAJOR_ROCK_TYPE = 'ss' AND BEDDING_TYPE = 'bdd'");

    ReadRecord(set, "2016.0.2.0", RockType().Set(2, "").First(20));
    // An empty top depth still yields a key, since the guard is the rock type; the text then has
    // nothing after TOP_DEPTH =.
    EXPECT_THAT(BuildKeyText(set), ::testing::HasSubstr("TOP_DEPTH =  AND BASE_DEPTH = 110"));

    ReadRecord(set, "2016.0.2.0", RockType().Set(4, "").First(20));
    // An empty rock type leaves no key at all.
    set.BuildKeyFilter();
    EXPECT_TRUE(set.m_strKeyFilter.IsEmpty());
}

TEST(LithRockTypeImportMethod, AnswersTheHandedMethodOrTwo) {
    CLithRockTypeSet set;
    // Handed values 1 and 3 are returned as they are, while 0 and -1 give 2.
    for (auto [handed, expected] : {std::pair{-1, 2}, {0, 2}, {1, 1}, {3, 3}}) {
        set.m_nImportMethod = handed;
        EXPECT_EQ(set.GetImportMethod(), expected) << handed;
    }
}

// ---------------------------------------------------------------- interbeds

class LithInterbedTest : public TableTest {};

TEST_P(LithInterbedTest, EmptyLithologiesAndBeddingBecomeMT) {
    // Version 7.0 is the first version in these tests whose interbed records are read.
    ASSERT_TRUE(Merge<CLithInterbedSet>("7.0", "INSERT", 2,
                                        Records({Interbed("W1", "L1", "100", "", "", ""),
                                                 Interbed("W1", "L1", "200", "ss", "sh", "lam")})))
        << m_error;
    // Traced: the first record's empty main lithology, secondary lithology and bedding are stored
    // as MT. The second record's values are kept.
    EXPECT_THAT(Pick(Rows<CLithInterbedSet>(),
                     {"UWI", "ID", "TOP_DEPTH", "BASE_DEPTH", "MAIN_LITHOLOGY", "SEC_LITHOLOGY", "TOP_PERCENT",
                      "BASE_PERCENT", "BEDDING_TYPE", "SEC_GRAIN_SIZE_FROM", "SEC_GRAIN_SIZE_TO", "SEC_CARB_TEX_FROM",
                      "SEC_CARB_TEX_TO", "INCLINED"}),
                ElementsAre("W1|L1|100|110|MT|MT|20|30|MT|f|m|mdst|wkst|N",
                            "W1|L1|200|110|ss|sh|20|30|lam|f|m|mdst|wkst|N"));
}

TEST_P(LithInterbedTest, FilesBefore7ReadNothingAndStoreNothing) {
    // The record carries no bytes at all; the section still counts one record.
    ASSERT_TRUE(Merge<CLithInterbedSet>("6.9.9.9", "INSERT", 1, [](ExportWriter&) {})) << m_error;
    EXPECT_TRUE(Rows<CLithInterbedSet>().empty());
}

// Choice on the well-only key: the interval names the row too, so an update section edits
// each interbed instead of writing every record over the well's first row.
TEST_P(LithInterbedTest, UpdateModeKeepsTheWellsOtherInterbeds) {
    ASSERT_TRUE(Merge<CLithInterbedSet>("2016.0.2.0", "INSERT", 2,
                                        Records({Interbed("W1", "L1", "100", "ss", "sh", "lam"),
                                                 Interbed("W1", "L1", "200", "ls", "sh", "lam")})))
        << m_error;
    // Only the interbed at top 200 is edited, and it takes dol and INCLINED Y.
    ASSERT_TRUE(Merge<CLithInterbedSet>("2016.0.2.0", "UPDATE", 1, Interbed("W1", "L1", "200", "dol", "sh", "lam", "Y")))
        << m_error;
    EXPECT_THAT(Pick(Rows<CLithInterbedSet>(), {"TOP_DEPTH", "MAIN_LITHOLOGY", "INCLINED"}),
                ElementsAre("100|ss|N", "200|dol|Y"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LithInterbedTest, FERRUND_BACKENDS, PrintBackend);

TEST(LithInterbedKey, NamesTheWellAndTheIntervalWhenThereIsAUwi) {
    CLithInterbedSet set;
    ReadRecord(set, "7.0", Interbed("W1", "L1", "100.5", "ss", "sh", "lam"));
    // The key has four parts: the well, the log id and both depths.
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W1' AND ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110");

    ReadRecord(set, "7.0", Interbed("", "L1", "100.5", "ss", "sh", "lam"));
    // An empty UWI leaves the filter empty.
    set.BuildKeyFilter();
    EXPECT_TRUE(set.m_strKeyFilter.IsEmpty());
}

}  // namespace
