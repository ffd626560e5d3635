// Sample descriptions: the widest record of the export format, its colour fix-up for old
// files and its key.
#include "table_fixture.h"
#include "tables/well/sample_description.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// A distinct value for every column: numbers their position, texts a name of their own.
FieldValues EveryColumn() {
    FieldValues values = DistinctValues<CSampleDescSet>();
    values["TOP_DEPTH"] = "1500.25";
    values["BASE_DEPTH"] = "1510";
    return values;
}

std::map<std::string, std::string> Sample(const std::string& top, const std::string& rock,
                                          const std::string& colour = "m gy") {
    return {{"UWI", "W1"}, {"TOP_DEPTH", top}, {"BASE_DEPTH", "1510"}, {"ROCK_TYPE", rock}, {"COLOR", colour},
            {"SAMPLE_DESC", "desc " + rock}};
}

class SampleDescTest : public TableTest {};

TEST_P(SampleDescTest, EveryVersionWritesAndStoresAll97Columns) {
    const auto values = EveryColumn();
    for (const std::string version : {"1.0", "2016.0.2.0"}) {
        SCOPED_TRACE(version);
        Db().ExecuteSQL("DELETE FROM TQ_SAMPLE_DESCRIPTION");
        ASSERT_TRUE(Merge<CSampleDescSet>(version, "INSERT", 1, ColumnRecord<CSampleDescSet>(values))) << m_error;
        auto rows = Rows<CSampleDescSet>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].size(), 97u);
        for (const auto& [column, value] : values) EXPECT_EQ(rows[0][column], value) << column;
    }
}

TEST_P(SampleDescTest, TheDescriptionIsAMemoAndTheCommentsAreCut) {
    auto values = Sample("1500", "ss");
    values["SAMPLE_DESC"] = std::string(5000, 'd');
    values["PRM_SUFFIX_CMT"] = std::string(300, 's');
    ASSERT_TRUE(Merge<CSampleDescSet>("2016.0.2.0", "INSERT", 1, ColumnRecord<CSampleDescSet>(values))) << m_error;
    auto rows = Rows<CSampleDescSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["SAMPLE_DESC"], std::string(5000, 'd'));
    EXPECT_EQ(rows[0]["PRM_SUFFIX_CMT"], std::string(255, 's'));
}

// Files before 3.3 (a first version part below 3) turn any cold colour into "grn" as a whole.
TEST_P(SampleDescTest, OldFilesStoreColdColoursAsGreen) {
    struct Case {
        std::string version, colour, expected;
    } cases[] = {
        {"2.0", "pale vcol", "grn"},
        {"2.0", "m cold", "grn"},
        {"1.92", "xcoldx", "grn"},
        {"2.0", "Cold", "Cold"},     // a capital C is another word
        {"2.0", "gn", "gn"},         // not one of the three
        {"3.2", "m cold", "m cold"}, // not older than 3.3 by the first parts
        {"2016.0.2.0", "vcol", "vcol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " " + c.colour);
        Db().ExecuteSQL("DELETE FROM TQ_SAMPLE_DESCRIPTION");
        ASSERT_TRUE(
            Merge<CSampleDescSet>(c.version, "INSERT", 1, ColumnRecord<CSampleDescSet>(Sample("1500", "ss", c.colour))))
            << m_error;
        // Only COLOR changes.
        EXPECT_THAT(Stored<CSampleDescSet>({"COLOR", "ROCK_TYPE", "SAMPLE_DESC"}),
                    ElementsAre(c.expected + "|ss|desc ss"));
    }
}

TEST_P(SampleDescTest, UpdateModeFindsTheSampleByDepthsAndRockType) {
    ASSERT_TRUE(Merge<CSampleDescSet>("2016.0.2.0", "INSERT", 2,
                                      Records({ColumnRecord<CSampleDescSet>(Sample("1500", "ss")),
                                               ColumnRecord<CSampleDescSet>(Sample("1500", "sh"))})))
        << m_error;
    auto edited = Sample("1500.00", "ss");
    edited["SAMPLE_DESC"] = "edited";
    // Without a top depth the key has no value to match: the record is added, no row is written over.
    auto noTop = Sample("", "ss");
    noTop["SAMPLE_DESC"] = "no top";
    ASSERT_TRUE(Merge<CSampleDescSet>(
        "2016.0.2.0", "UPDATE", 2,
        Records({ColumnRecord<CSampleDescSet>(edited), ColumnRecord<CSampleDescSet>(noTop)})))
        << m_error;
    EXPECT_THAT(Stored<CSampleDescSet>({"TOP_DEPTH", "ROCK_TYPE", "SAMPLE_DESC"}),
                ElementsAre("1500|sh|desc sh", "1500|ss|edited", "<null>|ss|no top"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SampleDescTest, FERRUND_BACKENDS, PrintBackend);

TEST(SampleDescKey, NamesTheDepthsAndRockTypeWhenThereIsARockType) {
    auto key = [](const std::map<std::string, std::string>& v) {
        return KeyText<CSampleDescSet>(ColumnRecord<CSampleDescSet>(v));
    };
    EXPECT_EQ(key(Sample("1500.5", "ss")),
              "UWI = 'W1' AND TOP_DEPTH = 1500.5 AND BASE_DEPTH = 1510 AND ROCK_TYPE = 'ss'");
    EXPECT_EQ(key(Sample("1500.5", "")), "");
    // Only the rock type is tested: an empty depth keeps its term with nothing after it.
    EXPECT_EQ(key(Sample("", "ss")), "UWI = 'W1' AND TOP_DEPTH =  AND BASE_DEPTH = 1510 AND ROCK_TYPE = 'ss'");
    EXPECT_EQ(key(Sample("1500", "s'h")), "UWI = 'W1' AND TOP_DEPTH = 1500 AND BASE_DEPTH = 1510 AND ROCK_TYPE = 's'h'");
}

}  // namespace
