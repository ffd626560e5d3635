// The pieces the lithology summary tables share: the old-file gate, the colour-word rewrites
// and the sub-interval key.
#include "table_fixture.h"
#include "tables/detail/lith_oil_show.h"
#include "tables/detail/lith_rock_color.h"
#include "tables/lith_shared.h"
#include "tables/well/lith_sub_interval.h"

namespace {

TEST(LithOldColourWords, OnlyAFirstVersionPartBelowThreeCountsAsOld) {
    struct Case {
        const char* version;
        bool old;
    } cases[] = {
        {"2.9", true}, {"1.92", true}, {"2.99.9.9", true}, {"0.5", true},
        // "<" compares the first parts only, so 3.2 is not older than 3.3.
        {"3.2", false}, {"3.25", false}, {"3.3", false}, {"2016.0.2.0", false},
        // No version: no comparison holds.
        {"", false},
    };
    for (const auto& c : cases) {
        CExtRecordset set(nullptr);
        set.m_strVersion = c.version;
        EXPECT_EQ(HasOldColourWords(set), c.old) << c.version;
    }
}

TEST(LithColourWords, AColdColourBecomesGreenAsAWhole) {
    struct Case {
        const char* colour;
        const char* expected;
    } cases[] = {
        {"m cold", "grn"}, {"pale vcol", "grn"}, {"xcoldx", "grn"}, {"cold", "grn"},
        {"Cold", "Cold"},  // case-sensitive
        {"VCOL", "VCOL"},  {"gn", "gn"},  {"m gy", "m gy"}, {"", ""},
    };
    for (const auto& c : cases) {
        CString colour = c.colour;
        EXPECT_EQ(RewriteColdColour(colour), std::string(c.colour) != c.expected) << c.colour;
        EXPECT_EQ(colour, c.expected) << c.colour;
    }
}

TEST(LithColourWords, AShaleObjectTypeGetsGreenForItsFirstCold) {
    struct Case {
        const char* objType;
        const char* expected;
    } cases[] = {
        {"sh m cold", "sh m grn"},
        {"lam sh cold cold", "lam sh grn cold"},  // only the first
        {"coldsh", "grnsh"},
        {"shcold-x", "shgrn-x"},
        {"m cold", "m cold"},   // no "sh"
        {"SH cold", "SH cold"}, // "sh" is case-sensitive
        {"sh Cold", "sh Cold"},
        {"sh gy", "sh gy"},
        // "vcol" satisfies the condition, yet there is no "cold" to replace: left as read.
        {"sh vcol", "sh vcol"},
        {"", ""},
    };
    for (const auto& c : cases) {
        CString objType = c.objType;
        RepairShaleObjectType(objType);
        EXPECT_EQ(objType, c.expected) << c.objType;
    }
}

// Grain sizes, oil shows, rock classifications and rock colours name their row the same way.
TEST(LithSubIntervalKey, IsTheSameForEveryDescriptorTable) {
    const std::map<std::string, std::string> values = {
        {"UWI", "W1"},           {"LITH_LOG_ID", "L1"},     {"TOP_DEPTH", "100.5"},
        {"BASE_DEPTH", "110"},   {"MAJOR_ROCK_TYPE", "ss"}, {"BEDDING_TYPE", "lam"},
        {"SUB_TOP_DEPTH", "101"}, {"SUB_BASE_DEPTH", "102.25"}};
    const std::string expected =
        "UWI = 'W1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 'ss' AND "
        "BEDDING_TYPE = 'lam' AND SUB_TOP_DEPTH = 101 AND SUB_BASE_DEPTH = 102.25";
    EXPECT_EQ(KeyText<CLithGrainSizeSet>(ColumnRecord<CLithGrainSizeSet>(values)), expected);
    EXPECT_EQ(KeyText<CLithOilShowSet>(ColumnRecord<CLithOilShowSet>(values)), expected);
    EXPECT_EQ(KeyText<CLithRockClassSet>(ColumnRecord<CLithRockClassSet>(values)), expected);
    EXPECT_EQ(KeyText<CLithRockColorSet>(ColumnRecord<CLithRockColorSet>(values)), expected);

    // Without either sub-interval depth there is no key, in every table.
    for (const char* missing : {"SUB_TOP_DEPTH", "SUB_BASE_DEPTH"}) {
        auto without = values;
        without[missing] = "";
        EXPECT_EQ(KeyText<CLithGrainSizeSet>(ColumnRecord<CLithGrainSizeSet>(without)), "") << missing;
        EXPECT_EQ(KeyText<CLithOilShowSet>(ColumnRecord<CLithOilShowSet>(without)), "") << missing;
        EXPECT_EQ(KeyText<CLithRockClassSet>(ColumnRecord<CLithRockClassSet>(without)), "") << missing;
        EXPECT_EQ(KeyText<CLithRockColorSet>(ColumnRecord<CLithRockColorSet>(without)), "") << missing;
    }

    // Empty interval depths still give their terms, with nothing after them; values go in as
    // they stand (the quote travels as a parameter).
    auto odd = values;
    odd["TOP_DEPTH"] = "";
    odd["UWI"] = "W'1";
    EXPECT_EQ(KeyText<CLithGrainSizeSet>(ColumnRecord<CLithGrainSizeSet>(odd)),
              "UWI = 'W'1' AND LITH_LOG_ID = 'L1' AND TOP_DEPTH =  AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 'ss' AND "
              "BEDDING_TYPE = 'lam' AND SUB_TOP_DEPTH = 101 AND SUB_BASE_DEPTH = 102.25");
}

}  // namespace
