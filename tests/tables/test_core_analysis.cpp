// Core analysis groups, analyses and analysis picture sections, merged on both databases.
#include "tables/core/core_analysis.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each TEST_P below runs once for every backend in FERRUND_BACKENDS, through the instantiation at
// the end of the file, so Db() is a different database on each run.
class CoreAnalysisTest : public TableTest {};

// A group record's values by column name. coreColour can be passed in so that the update test can
// tell two records with the same ID apart by their CORECLR alone.
FieldValues Group(const std::string& id, const std::string& coreColour = "255") {
    return {{"UWI", "W1"},           {"ID", id},           {"CORECLR", coreColour},
            {"RUBBLECLR", "65280"}, {"PRESERVEDCLR", "0"}, {"LOSTCORECLR", "16777215"}};
}

FieldValues Analysis(const std::string& group, const std::string& id, const std::string& file = "core1.jpg") {
    return {{"UWI", "W1"},         {"GROUP_ID", group},      {"ID", id},          {"GRAPHIC_FILE", file},
            {"TOP_DEPTH", "1200.5"}, {"BASE_DEPTH", "1218.25"}, {"RECOVERED", "17.5"}, {"SCALE_PCT", "50"},
            {"ORG_TOP_DEPTH", "1199"}, {"NUM1", "1.25"},       {"NUM2", "-3"},       {"TXT1", "first"},
            {"TXT2", "second"}};
}

// Picture values with GROUP_ID and CORE_ANALYSIS_ID fixed, so two pictures made here differ only
// by file and top depth. The update test relies on this.
FieldValues Picture(const std::string& file, const std::string& top) {
    return {{"UWI", "W1"},         {"GROUP_ID", "G1"},      {"CORE_ANALYSIS_ID", "A1"}, {"GRAPHIC_FILE", file},
            {"TOP_DEPTH", top},      {"BASE_DEPTH", "1201.75"}, {"PIC_TOP", "10"},          {"PIC_LEFT", "20"},
            {"PIC_BOTTOM", "410"},   {"PIC_RIGHT", "220"},     {"BOX_ID", "3"},            {"ORIENT", "90"},
            {"TYPE", "Slab"},        {"TOP_LOCK", "1"},        {"BASE_LOCK", "0"}};
}

// Up to 2015.0.0.0 a group record carries two fields; from 2015.0.0.1 it carries six. With two
// fields, the colour columns are expected to be NULL rather than zero.
TEST_P(CoreAnalysisTest, GroupColoursCameWith2015001) {
    struct Case {
        std::string version;
        size_t fields;
        bool colours;
    } cases[] = {
        {"9.0.0.4", 2, false},
        {"2015.0.0.0", 2, false},
        {"2015.0.0.1", 6, true},
        {"2016.0.2.0", 6, true},
    };
    // The table is emptied before each case, so the Fetch below can only find the record this case
    // merged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_CORE_ANALYSIS_GROUP");
        // On failure, m_error holds the merge's reason, and it is printed with the assertion.
        ASSERT_TRUE(Merge<CCoreAnalysisGroupSet>(c.version, "INSERT", 1,
                                                 ColumnRecord<CCoreAnalysisGroupSet>(Group("G1"), c.fields)))
            << m_error;

        auto g = Fetch<CCoreAnalysisGroupSet>(CFilter().AddText("ID", "G1"));
        ASSERT_FALSE(g->IsEOF());
        EXPECT_EQ(g->m_UWI, "W1");
        // Shown gives the member's text, or "<null>" when the field is null. That lets a single
        // expectation tell a stored 0 from an absent value, as PRESERVEDCLR's "0" shows.
        EXPECT_EQ(Shown(*g, g->m_CORECLR.m_strText, &g->m_CORECLR), c.colours ? "255" : "<null>");
        EXPECT_EQ(Shown(*g, g->m_PRESERVEDCLR.m_strText, &g->m_PRESERVEDCLR), c.colours ? "0" : "<null>");
        EXPECT_EQ(Shown(*g, g->m_LOSTCORECLR.m_strText, &g->m_LOSTCORECLR), c.colours ? "16777215" : "<null>");
    }
}

// The first eight analysis columns appear in both versions. Only the extras depend on the version,
// which this test checks at 2015.0.0.0 and 2016.0.2.0.
TEST_P(CoreAnalysisTest, AnalysisExtrasCameWith2015001) {
    struct Case {
        std::string version;
        size_t fields;
        bool extras;
    } cases[] = {
        {"2015.0.0.0", 8, false},
        {"2016.0.2.0", 13, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_CORE_ANALYSIS");
        ASSERT_TRUE(Merge<CCoreAnalysisSet>(c.version, "INSERT", 1,
                                            ColumnRecord<CCoreAnalysisSet>(Analysis("G1", "A1"), c.fields)))
            << m_error;

        // The fetch is by ID only, which is enough because each case leaves one row in the table.
        auto a = Fetch<CCoreAnalysisSet>(CFilter().AddText("ID", "A1"));
        ASSERT_FALSE(a->IsEOF());
        EXPECT_EQ(a->m_GROUP_ID, "G1");
        EXPECT_EQ(a->m_GRAPHIC_FILE, "core1.jpg");
        EXPECT_EQ(a->m_BASE_DEPTH.m_strText, "1218.25");
        EXPECT_EQ(a->m_SCALE_PCT.m_strText, "50");
        // With an 8-field record, the reader never reaches ORG_TOP_DEPTH onward, so these columns
        // are inserted as NULL.
        EXPECT_EQ(Shown(*a, a->m_ORG_TOP_DEPTH.m_strText, &a->m_ORG_TOP_DEPTH), c.extras ? "1199" : "<null>");
        EXPECT_EQ(Shown(*a, a->m_NUM2.m_strText, &a->m_NUM2), c.extras ? "-3" : "<null>");
        EXPECT_EQ(Shown(*a, a->m_TXT1, &a->m_TXT1), c.extras ? "first" : "<null>");
        EXPECT_EQ(Shown(*a, a->m_TXT2, &a->m_TXT2), c.extras ? "second" : "<null>");
    }
}

// A picture section has no version gate. The same full record is merged as 3.1 and as 2016.0.2.0,
// and every column comes back.
TEST_P(CoreAnalysisTest, SectionsCarryEveryColumnInEveryVersion) {
    for (std::string version : {"3.1", "2016.0.2.0"}) {
        SCOPED_TRACE(version);
        Db().ExecuteSQL("DELETE FROM TQ_CORE_ANALYSIS_SECTIONS");
        // Without a field count, ColumnRecord writes every value of the map.
        const auto record = ColumnRecord<CCoreAnalysisSectionsSet>(Picture("box3.jpg", "1200.5"));
        ASSERT_TRUE(Merge<CCoreAnalysisSectionsSet>(version, "INSERT", 1, record)) << m_error;

        // GRAPHIC_FILE is the one value that distinguishes this picture in the table.
        auto s = Fetch<CCoreAnalysisSectionsSet>(CFilter().AddText("GRAPHIC_FILE", "box3.jpg"));
        ASSERT_FALSE(s->IsEOF());
        EXPECT_EQ(s->m_CORE_ANALYSIS_ID, "A1");
        EXPECT_EQ(s->m_TOP_DEPTH.m_strText, "1200.5");
        EXPECT_EQ(s->m_PIC_BOTTOM.m_strText, "410");
        EXPECT_EQ(s->m_ORIENT.m_strText, "90");
        EXPECT_EQ(s->m_TYPE, "Slab");
        EXPECT_EQ(s->m_TOP_LOCK.m_strText, "1");
        EXPECT_EQ(s->m_BASE_LOCK.m_strText, "0");
    }
}

// KeyOf builds the key filter text from a set of values. The well always comes first, and each
// deeper level adds its parent's ID. A picture's key ends with its file because that is what tells
// two pictures of one analysis apart.
TEST(CoreAnalysisKeys, KeysNameTheRowWithinTheWell) {
    EXPECT_EQ(KeyOf<CCoreAnalysisGroupSet>(Group("G1")), "UWI = 'W1' AND ID = 'G1'");
    EXPECT_EQ(KeyOf<CCoreAnalysisSet>(Analysis("G1", "A1")), "UWI = 'W1' AND GROUP_ID = 'G1' AND ID = 'A1'");
    EXPECT_EQ(KeyOf<CCoreAnalysisSectionsSet>(Picture("F", "1")),
              "UWI = 'W1' AND GROUP_ID = 'G1' AND CORE_ANALYSIS_ID = 'A1' AND GRAPHIC_FILE = 'F'");
    // An empty ID still belongs to the key once the well is known.
    EXPECT_EQ(KeyOf<CCoreAnalysisGroupSet>(Group("")), "UWI = 'W1' AND ID = ''");
    // One pair of quotes around each value, whatever the value holds.
    EXPECT_EQ(KeyOf<CCoreAnalysisSet>(Analysis("G'1", "A 1")), "UWI = 'W1' AND GROUP_ID = 'G'1' AND ID = 'A 1'");
}

// With an empty UWI, all three sets give an empty key, however complete the other key values are.
TEST(CoreAnalysisKeys, NoWellNoKey) {
    FieldValues group = Group("G1"), analysis = Analysis("G1", "A1"), picture = Picture("F", "1");
    // The UWI is blanked through pointers, so each map keeps the rest of its values.
    for (FieldValues* v : {&group, &analysis, &picture}) (*v)["UWI"] = "";
    EXPECT_EQ(KeyOf<CCoreAnalysisGroupSet>(group), "");
    EXPECT_EQ(KeyOf<CCoreAnalysisSet>(analysis), "");
    EXPECT_EQ(KeyOf<CCoreAnalysisSectionsSet>(picture), "");
}

// An update edits the rows its keys match and adds records that match nothing. G1, which the
// update does not carry, stays untouched.
TEST_P(CoreAnalysisTest, UpdateModeEditsTheMatchingRows) {
    auto group = [](const std::string& id, const std::string& coreColour) {
        return ColumnRecord<CCoreAnalysisGroupSet>(Group(id, coreColour));
    };
    // The first insert gives G1 colour 1 and G2 colour 2.
    ASSERT_TRUE(Merge<CCoreAnalysisGroupSet>("2016.0.2.0", "INSERT", 2, Records({group("G1", "1"), group("G2", "2")})))
        << m_error;
    // G2 matches the stored row and gets colour 22. G3 matches nothing and is added, so UPDATE
    // mode also inserts.
    ASSERT_TRUE(Merge<CCoreAnalysisGroupSet>("2016.0.2.0", "UPDATE", 2, Records({group("G2", "22"), group("G3", "3")})))
        << m_error;
    // One G2 in the list shows the update edited the row instead of adding a second one.
    EXPECT_EQ(Column("SELECT ID FROM TQ_CORE_ANALYSIS_GROUP ORDER BY ID"),
              (std::vector<std::string>{"G1", "G2", "G3"}));
    auto g2 = Fetch<CCoreAnalysisGroupSet>(CFilter().AddText("ID", "G2"));
    ASSERT_FALSE(g2->IsEOF());
    EXPECT_EQ(g2->m_CORECLR.m_strText, "22");

    // Two pictures of one analysis differ by their file only.
    auto picture = [](const std::string& file, const std::string& top) {
        // Only the file and top depth vary, so the key's last term, GRAPHIC_FILE, decides which
        // row an update reaches.
        return ColumnRecord<CCoreAnalysisSectionsSet>(Picture(file, top));
    };
    ASSERT_TRUE(Merge<CCoreAnalysisSectionsSet>("2016.0.2.0", "INSERT", 2,
                                                Records({picture("a.jpg", "100"), picture("b.jpg", "200")})))
        << m_error;
    // Only b.jpg's row moves to 250. a.jpg shares every other key value with it, yet keeps 100.
    ASSERT_TRUE(Merge<CCoreAnalysisSectionsSet>("2016.0.2.0", "UPDATE", 1, picture("b.jpg", "250"))) << m_error;
    EXPECT_EQ(Column("SELECT GRAPHIC_FILE FROM TQ_CORE_ANALYSIS_SECTIONS ORDER BY GRAPHIC_FILE"),
              (std::vector<std::string>{"a.jpg", "b.jpg"}));
    auto a = Fetch<CCoreAnalysisSectionsSet>(CFilter().AddText("GRAPHIC_FILE", "a.jpg"));
    auto b = Fetch<CCoreAnalysisSectionsSet>(CFilter().AddText("GRAPHIC_FILE", "b.jpg"));
    ASSERT_FALSE(a->IsEOF());
    ASSERT_FALSE(b->IsEOF());
    EXPECT_EQ(a->m_TOP_DEPTH.m_strText, "100");
    EXPECT_EQ(b->m_TOP_DEPTH.m_strText, "250");
}

// An analysis record with no well has an empty key, so an update cannot find a row for it and adds
// it instead. A1's stored row keeps core1.jpg beside the new orphan.jpg.
TEST_P(CoreAnalysisTest, UpdateWithoutAWellAddsTheRecord) {
    ASSERT_TRUE(
        Merge<CCoreAnalysisSet>("2016.0.2.0", "INSERT", 1, ColumnRecord<CCoreAnalysisSet>(Analysis("G1", "A1"))))
        << m_error;

    FieldValues orphan = Analysis("G1", "A1", "orphan.jpg");
    orphan["UWI"] = "";
    ASSERT_TRUE(Merge<CCoreAnalysisSet>("2016.0.2.0", "UPDATE", 1, ColumnRecord<CCoreAnalysisSet>(orphan))) << m_error;
    EXPECT_EQ(Column("SELECT GRAPHIC_FILE FROM TQ_CORE_ANALYSIS ORDER BY GRAPHIC_FILE"),
              (std::vector<std::string>{"core1.jpg", "orphan.jpg"}));
}

// Binds every TEST_P of CoreAnalysisTest to each backend, named by PrintBackend.
INSTANTIATE_TEST_SUITE_P(Backends, CoreAnalysisTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
