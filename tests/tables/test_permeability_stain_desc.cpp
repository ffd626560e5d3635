// Core and geological permeability, oil stains and description texts: the version gates, the
// field orders that differ from the columns, the "None" stain type and the description key.
#include "table_fixture.h"
#include "tables/detail/permeability_stain_desc.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Writes no bytes, for versions where the set reads no record; the merge must then succeed and
// store nothing.
const RecordWriter kNothing = [](ExportWriter&) {};

class PermeabilityTest : public TableTest {};

TEST_P(PermeabilityTest, CorePermeabilityFrom511) {
    // Here the ten fields follow the column order one for one: well, interval, group, then the six
    // percentages.
    ASSERT_TRUE(Merge<CCorePermeabilitySet>("5.1.1", "INSERT", 1,
                                            Fields({"W1", "10.5", "12", "G1", "10", "20", "30", "15", "15", "10"})))
        << m_error;
    // Older files: no bytes, and nothing stored.
    ASSERT_TRUE(Merge<CCorePermeabilitySet>("5.1.0", "INSERT", 1, kNothing)) << m_error;
    EXPECT_THAT(Pick(Rows<CCorePermeabilitySet>(), {"UWI", "TOP_DEPTH", "BASE_DEPTH", "GROUP_ID", "A_TYPE_PCT",
                                                    "B_TYPE_PCT", "C_TYPE_PCT", "D_TYPE_PCT", "ONE_TYPE_PCT",
                                                    "TWO_TYPE_PCT"}),
                ElementsAre("W1|10.5|12|G1|10|20|30|15|15|10"));
}

// The record has the type before the group.
TEST_P(PermeabilityTest, GeoPermeabilityTypeBeforeGroup) {
    // The fourth field "A" lands in PERMEABILITY_TYPE and the fifth, "G1", in GROUP_ID.
    ASSERT_TRUE(Merge<CGeoPermeabilitySet>("2016.0.2.0", "INSERT", 1, Fields({"W1", "10", "12", "A", "G1"})))
        << m_error;
    // A 5.0 file has no geological permeability record, so the table still holds only the row from
    // the first merge.
    ASSERT_TRUE(Merge<CGeoPermeabilitySet>("5.0", "INSERT", 1, kNothing)) << m_error;
    EXPECT_THAT(Pick(Rows<CGeoPermeabilitySet>(), {"UWI", "TOP_DEPTH", "BASE_DEPTH", "PERMEABILITY_TYPE", "GROUP_ID"}),
                ElementsAre("W1|10|12|A|G1"));
}

TEST_P(PermeabilityTest, OilStainsFrom50) {
    struct Case {
        const char* version;
        RecordWriter record;
        std::vector<std::string> stored;
    } cases[] = {
        {"5.0", Fields({"W1", "10", "12", "3", "spotty", "4"}), {"W1|10|12|3|spotty|4"}},
        {"2016.0.2.0", Fields({"W1", "10", "12", "3", "", "4"}), {"W1|10|12|3|None|4"}},
        {"4.9.9.9", kNothing, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The table is emptied per case, so the picked rows come from this case alone.
        Db().ExecuteSQL("DELETE FROM TQ_OIL_STAINS");
        ASSERT_TRUE(Merge<COilStainSet>(c.version, "INSERT", 1, c.record)) << m_error;
        EXPECT_EQ(Pick(Rows<COilStainSet>(), {"UWI", "TOP_DEPTH", "BASE_DEPTH", "COLOR", "TYPE", "GROUP_ID"}),
                  c.stored);
    }
}

// In order: well, top, base, heading, ROCK_PCT 60, DESC_TYPE, TEXT, LONG_HEADING and LONG_TEXT.
// The three rock fields are written only when `rockFields` is set.
RecordWriter Desc(const std::string& heading, bool rockFields, const std::string& text = "the text") {
    return [=](ExportWriter& w) {
        w.Str("W1").Num("100").Num("110.5").Str(heading).Num("60").Str("lith").Str(text).Str("Long heading");
        w.Str("long text");
        if (rockFields) w.Str("ss").Str("shaly").Str("grey");
    };
}

class DescTextTest : public TableTest {};

TEST_P(DescTextTest, RockFieldsFrom31) {
    // A 40000-character text checks that TEXT is stored whole and not cut short.
    const std::string memo(40000, 'm');
    ASSERT_TRUE(Merge<CGeologyDescTextSet>("3.1", "INSERT", 1, Desc("H1", true, memo))) << m_error;
    // A 3.0 record stops before the rock fields, which are stored as nulls.
    ASSERT_TRUE(Merge<CGeologyDescTextSet>("3.0", "INSERT", 1, Desc("H2", false))) << m_error;
    auto rows = Rows<CGeologyDescTextSet>();
    EXPECT_THAT(Pick(rows, {"UWI", "TOP_DEPTH", "BASE_DEPTH", "HEADING", "ROCK_PCT", "DESC_TYPE", "LONG_HEADING",
                            "LONG_TEXT", "PL_ROCK_TYPE", "PL_ROCK_MODIFIER", "PL_ROCK_COLOR"}),
                ElementsAre("W1|100|110.5|H1|60|lith|Long heading|long text|ss|shaly|grey",
                            "W1|100|110.5|H2|60|lith|Long heading|long text|<null>|<null>|<null>"));
    ASSERT_EQ(rows.size(), 2u);
    // The check does not rely on row order: it finds the H1 row by its heading before comparing
    // TEXT.
    const auto& first = rows[0]["HEADING"] == "H1" ? rows[0] : rows[1];
    EXPECT_EQ(first.at("TEXT"), memo);
}

// An update finds the interval and heading; a record without a heading is added.
TEST_P(DescTextTest, UpdateByIntervalAndHeading) {
    ASSERT_TRUE(Merge<CGeologyDescTextSet>("2016.0.2.0", "INSERT", 1, Desc("H1", true))) << m_error;
    // The H1 record finds the interval and heading it was inserted with and edits the TEXT. The
    // record with no heading is added with a null heading.
    ASSERT_TRUE(Merge<CGeologyDescTextSet>("2016.0.2.0", "UPDATE", 2,
                                           Records({Desc("H1", true, "edited"), Desc("", true, "no heading")})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CGeologyDescTextSet>(), {"HEADING", "TEXT"}), ElementsAre("<null>|no heading", "H1|edited"));
}

// The filter needs the well, both depths and the heading. With any of the last three empty it is
// empty, and a quote in the heading is printed unchanged inside the quotes.
TEST(DescTextKeys, KeyFilter) {
    struct Case {
        std::vector<std::string> head;  // UWI, TOP_DEPTH, BASE_DEPTH, HEADING
        const char* key;
    } cases[] = {
        {{"W1", "100", "110.5", "H'1"}, "UWI = 'W1' AND TOP_DEPTH = 100 AND BASE_DEPTH = 110.5 AND HEADING = 'H'1'"},
        {{"W1", "100", "110.5", ""}, ""},
        {{"W1", "", "110.5", "H1"}, ""},
        {{"W1", "100", "", "H1"}, ""},
    };
    for (const auto& c : cases) {
        CGeologyDescTextSet set;
        // Only the four key fields vary. The same nine fields follow in every case so the 2016
        // record is complete.
        ReadRecord(set, "2016.0.2.0", [&](ExportWriter& w) {
            for (const auto& f : c.head) w.Str(f);
            w.Num("60").Str("lith").Str("t").Str("lh").Str("lt").Str("ss").Str("m").Str("c");
        });
        EXPECT_EQ(BuildKeyText(set), c.key);
    }
    CGeologyDescTextSet set;
    // A default-constructed set reports import method 2.
    EXPECT_EQ(set.GetImportMethod(), 2);
}

// The two fixtures are instantiated separately, each once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, PermeabilityTest, FERRUND_BACKENDS, PrintBackend);
INSTANTIATE_TEST_SUITE_P(Backends, DescTextTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
