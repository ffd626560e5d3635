// Curve analyses and their backup scales.
#include "table_fixture.h"
#include "tables/core/curve_analysis.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Builds one analysis record in the column order read back at 24: UWI, ID, two curve IDs, method,
// mode, two colours, fill-to value, width and three rock fields. Only UWI, ID and method vary
// between callers.
RecordWriter Analysis(const std::string& uwi, const std::string& id, const std::string& method) {
    return Fields({uwi, id, "GR", "SP", method, "fill", "255", "75.12345", "16777215", "1.5", "sh", "m gy", "gy"});
}

// Builds one scale record: UWI, analysis ID and top depth, then a fixed base depth of 200, scale
// type, and left and right scales.
RecordWriter Scale(const std::string& uwi, const std::string& id, const std::string& top) {
    return Fields({uwi, id, top, "200", "wrap", "0.5", "150.25"});
}

class CurveAnalysisTest : public TableTest {};

// A 3.3 file carries the whole analysis record, and every field comes back as written, including
// the decimal 75.12345.
TEST_P(CurveAnalysisTest, StoresTheAnalysisFrom3_3) {
    ASSERT_TRUE(Merge<CCurveAnalysisSet>("3.3", "INSERT", 1, Analysis("W1", "12", "crossover"))) << m_error;
    EXPECT_THAT(Pick(Rows<CCurveAnalysisSet>(),
                     {"UWI", "ID", "CURVE_1_ID", "CURVE_2_ID", "ANALYSIS_METHOD", "ANALYSIS_MODE", "AREA_FILL_FG_COLOR",
                      "FILL_TO_VALUE", "AREA_FILL_BG_COLOR", "SURROUND_CURVE_WIDTH", "AREA_FILL_MAJOR_ROCK_TYPE",
                      "AREA_FILL_ROCK_MODIFIER", "AREA_FILL_ROCK_COLOR"}),
                ElementsAre("W1|12|GR|SP|crossover|fill|255|75.12345|16777215|1.5|sh|m gy|gy"));
}

TEST_P(CurveAnalysisTest, FilesBefore3_3ReadNothingAndStoreNothing) {
    // "3.25" is below "3.3": the second parts compare as 25 against 30.
    for (const char* version : {"3.2", "3.25"}) {
        SCOPED_TRACE(version);
        // The writer adds nothing, yet the merge must still succeed, so a file older than 3.3
        // holds no analysis records and reading it is not an error.
        ASSERT_TRUE(Merge<CCurveAnalysisSet>(version, "INSERT", 1, [](ExportWriter&) {})) << m_error;
        EXPECT_TRUE(Rows<CCurveAnalysisSet>().empty());
    }
}

// The key is UWI and ID together. W1/2 is edited in place, W2/2 becomes a new row although its ID
// matches, and W1/1, absent from the update, keeps "a".
TEST_P(CurveAnalysisTest, UpdateModeEditsTheAnalysisWithTheSameId) {
    ASSERT_TRUE(Merge<CCurveAnalysisSet>("2016.0.2.0", "INSERT", 2,
                                         Records({Analysis("W1", "1", "a"), Analysis("W1", "2", "b")})))
        << m_error;
    ASSERT_TRUE(Merge<CCurveAnalysisSet>("2016.0.2.0", "UPDATE", 2,
                                         Records({Analysis("W1", "2", "edited"), Analysis("W2", "2", "other well")})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CCurveAnalysisSet>(), {"UWI", "ID", "ANALYSIS_METHOD"}),
                ElementsAre("W1|1|a", "W1|2|edited", "W2|2|other well"));
}

// The two scales share UWI and ID and differ only in top depth, and both are kept. The 100.5 top
// keeps its fraction.
TEST_P(CurveAnalysisTest, StoresTheScales) {
    ASSERT_TRUE(Merge<CCurveAnalysisScaleSet>("3.0", "INSERT", 2,
                                              Records({Scale("W1", "12", "100.5"), Scale("W1", "12", "200")})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CCurveAnalysisScaleSet>(),
                     {"UWI", "ID", "TOP_DEPTH", "BASE_DEPTH", "BACKUP_SCALE_TYPE", "LEFT_SCALE", "RIGHT_SCALE"}),
                ElementsAre("W1|12|100.5|200|wrap|0.5|150.25", "W1|12|200|200|wrap|0.5|150.25"));
}

// Starting from tops 100 and 200 of analysis 12, the update turns 12 at 200 from wrap to linear
// and adds 13 at 200, since its ID differs. The ID-less row at 100 is stored as a new row with a
// null ID instead of editing 12 at 100.
TEST_P(CurveAnalysisTest, UpdateModeEditsEachScaleOfTheAnalysis) {
    ASSERT_TRUE(Merge<CCurveAnalysisScaleSet>("3.0", "INSERT", 2,
                                              Records({Scale("W1", "12", "100"), Scale("W1", "12", "200")})))
        << m_error;
    // A scale without an analysis ID leaves analysis 12's scale at its depth alone.
    ASSERT_TRUE(Merge<CCurveAnalysisScaleSet>("3.0", "UPDATE", 3,
                                              Records({Fields({"W1", "12", "200", "300", "linear", "1", "2"}),
                                                       Fields({"W1", "13", "200", "300", "linear", "1", "2"}),
                                                       Fields({"W1", "", "100", "300", "log", "1", "2"})})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CCurveAnalysisScaleSet>(), {"ID", "TOP_DEPTH", "BACKUP_SCALE_TYPE"}),
                ElementsAre("12|100|wrap", "12|200|linear", "13|200|linear", "<null>|100|log"));
}

// Runs each TEST_P above once per backend in FERRUND_BACKENDS, with PrintBackend naming each run.
INSTANTIATE_TEST_SUITE_P(Backends, CurveAnalysisTest, FERRUND_BACKENDS, PrintBackend);

// Reads records without a database and compares only the built key text; an empty expected text
// means no key was built. An analysis with no ID gets no key, and a scale with no UWI gets none
// even with ID 12.
TEST(CurveAnalysisKeys, TheAnalysisAndItsScalesByWellAndId) {
    struct Case {
        std::string uwi, id, analysis, scale;
    } cases[] = {
        // Choice: the scale's top depth names it among the analysis's scales.
        {"W", "12", "UWI = 'W' AND ID = 12", "UWI = 'W' AND ID = 12 AND TOP_DEPTH = 100"},
        // Without an ID the scale names the scales stored without one.
        {"W", "", "", "UWI = 'W' AND ID =  AND TOP_DEPTH = 100"},
        // The analysis key wants an ID only; the scale key wants a UWI before anything else.
        {"", "12", "UWI = '' AND ID = 12", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uwi + "/" + c.id);
        CCurveAnalysisSet analysis;
        ReadRecord(analysis, "2016.0.2.0", Analysis(c.uwi, c.id, "m"));
        EXPECT_EQ(BuildKeyText(analysis), c.analysis);

        CCurveAnalysisScaleSet scale;
        ReadRecord(scale, "2016.0.2.0", Scale(c.uwi, c.id, "100"));
        EXPECT_EQ(BuildKeyText(scale), c.scale);
    }
}

}  // namespace
