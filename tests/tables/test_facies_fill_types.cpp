// Facies fill types: placeholder fields, version gates and the insert-only merge.
#include "empty_key_term.h"
#include "tables/detail/facies_fill_types.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The fields after the identifiers, as far as the version carries them.
RecordWriter FillRest(const std::string& longName, bool seqNo, bool later) {
    // Writes the long name, six colour numbers, pattern and gradient. SEQ_NO follows only when
    // seqNo is set, and seven later fields only when later is set, so records can be built for
    // older layouts.
    return [=](ExportWriter& w) {
        w.Str(longName);
        for (const char* c : {"1", "2", "3", "4", "5", "6"}) w.Num(c);  // BG red, green, blue; FG likewise
        w.Str("dots").Str("none");
        if (seqNo) w.Num("7");
        if (later) w.Str("facies").Str("t1").Num("1.5").Num("0.25").Num("2.125").Num("9").Str("FC1");
    };
}

// A complete newest-layout record: the two identifiers followed by every remaining field.
RecordWriter Fill(const std::string& group, const std::string& fill, const std::string& longName = "Sand") {
    return Records({Fields({group, fill}), FillRest(longName, true, true)});
}

// Columns in record order. This lets the first test compare a whole stored row against one joined
// string.
const std::initializer_list<const char*> kAll = {"GROUP_ID",     "FILL_ID",        "LONG_NAME",    "BG_COLOR_RED",
                                                 "BG_COLOR_GREEN", "BG_COLOR_BLUE", "FG_COLOR_RED", "FG_COLOR_GREEN",
                                                 "FG_COLOR_BLUE", "PATTERN",        "GRADIENT",     "SEQ_NO",
                                                 "TYPE",         "TEXT1",          "SAMPLE",       "SAMPLE_MIN",
                                                 "SAMPLE_MAX",   "LC_MAX",         "FACIES_CODE"};

// The EmptyKeyTermTest base supplies ExpectEmptyTermKeepsFilledRow, which the last test uses.
class FillTypesTest : public EmptyKeyTermTest {};

TEST_P(FillTypesTest, CurrentRecordStoresEveryColumn) {
    // Commas are stored as hyphens in both the fill id and the long name: "sand,shaly" becomes
    // "sand-shaly" and "Sand, shaly" becomes "Sand- shaly".
    ASSERT_TRUE(Merge<CFillTypesSet>("2016.0.2.0", "INSERT", 1, Fill("lith", "sand,shaly", "Sand, shaly"))) << m_error;
    EXPECT_THAT(Pick(Rows<CFillTypesSet>(), kAll),
                ElementsAre("lith|sand-shaly|Sand- shaly|1|2|3|4|5|6|dots|none|7|facies|t1|1.5|0.25|2.125|9|FC1"));
}

// An empty first or second field, or one holding "=", stands for a field of its own that follows.
TEST_P(FillTypesTest, PlaceholderFields) {
    // At 30 characters, this group is stored cut to its first 25, as the last case expects.
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        const char* stored;
    } cases[] = {
        {"two empty", {"", "", "G1", "F1"}, "G1|F1"},
        {"sentinel group", {"=========================", "F2", "G2"}, "G2|F2"},
        {"empty fill", {"G3", "", "F3"}, "G3|F3"},
        {"equals sign in a group", {"a=b", "F4", "G4"}, "G4|F4"},
        {"long group", {thirty, "F5"}, "ABCDEFGHIJKLMNOPQRSTUVWXY|F5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db().ExecuteSQL("DELETE FROM TQ_FACIES_FILL_TYPES");
        // The identifier fields are written exactly as the case lists them, and FillRest follows.
        // A wrong placeholder rule would make the long name read as "Long" in the wrong place or
        // not at all.
        ASSERT_TRUE(Merge<CFillTypesSet>("2016.0.2.0", "INSERT", 1,
                                         Records({Fields(c.ids), FillRest("Long", true, true)})))
            << m_error;
        EXPECT_THAT(Pick(Rows<CFillTypesSet>(), {"GROUP_ID", "FILL_ID", "LONG_NAME"}),
                    ElementsAre(std::string(c.stored) + "|Long"));
    }
}

TEST_P(FillTypesTest, LaterFieldsByVersion) {
    struct Case {
        const char* version;
        bool seqNo, later;
    } cases[] = {
        // "<" compares first parts only: every 9.x record carries SEQ_NO.
        {"8.9.9.9", false, false},   {"9.0.0.0", true, false},  {"9.0.0.1", true, false},
        {"9.0.0.2", true, false},    {"9.0.1.0", true, false},  {"2014.9.9.9", true, false},
        {"2015.0.0.0", true, true},  {"2016.0.2.0", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_FACIES_FILL_TYPES");
        // Two records are written so the second one's values prove the first consumed exactly its
        // version's fields. A misread count would shift every column of rows[1].
        ASSERT_TRUE(Merge<CFillTypesSet>(c.version, "INSERT", 2,
                                         Records({Fields({"g", "f1"}), FillRest("L", c.seqNo, c.later),
                                                  Fields({"g", "f2"}), FillRest("L", c.seqNo, c.later)})))
            << m_error;
        auto rows = Rows<CFillTypesSet>();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(Pick(rows[1], {"FILL_ID", "PATTERN", "GRADIENT", "SEQ_NO", "TYPE", "FACIES_CODE"}),
                  std::string("f2|dots|none|") + (c.seqNo ? "7" : "<null>") + (c.later ? "|facies|FC1" : "|<null>|<null>"));
    }
}

// The section never deletes; a fill type the database has (or one the section already added)
// is not added again, and the stored row stays as it was.
TEST_P(FillTypesTest, FillTypesAreAddedOnlyWhenNew) {
    // Merge is handed a DELETE for the group, but "Stored" surviving shows it is not run. The
    // second "shale" record is also not added, because the first already added that fill.
    Db().ExecuteSQL("INSERT INTO TQ_FACIES_FILL_TYPES (GROUP_ID, FILL_ID, LONG_NAME) VALUES ('lith', 'sand', 'Stored')");
    ASSERT_TRUE(Merge<CFillTypesSet>("2016.0.2.0", "INSERT", 3,
                                     Records({Fill("lith", "sand", "From file"), Fill("lith", "shale", "Shale"),
                                              Fill("lith", "shale", "Again")}),
                                     "DELETE FROM TQ_FACIES_FILL_TYPES WHERE GROUP_ID = 'lith'"))
        << m_error;
    EXPECT_THAT(Pick(Rows<CFillTypesSet>(), {"GROUP_ID", "FILL_ID", "LONG_NAME"}),
                ElementsAre("lith|sand|Stored", "lith|shale|Shale"));
    // A fill type being skipped raises no message box.
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_P(FillTypesTest, DatabaseErrorInTheExistenceTestDropsTheRow) {
    // Dropping the table makes the existence query fail. ShouldInsert then answers false and
    // reports through exactly one task-modal OK box with text, an empty caption and no icon.
    Db().ExecuteSQL("DROP TABLE TQ_FACIES_FILL_TYPES");
    CFillTypesSet set(&Db());
    set.m_GROUP_ID = "lith";
    set.m_FILL_ID = "sand";
    EXPECT_FALSE(set.ShouldInsert());
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_NE(m_boxes.Last().text, "");
    EXPECT_EQ(m_boxes.Last().caption, "");
    EXPECT_EQ(m_boxes.Last().Buttons(), unsigned(MB_OK));
    EXPECT_EQ(m_boxes.Last().Icon(), 0u);
    EXPECT_TRUE(m_boxes.Last().IsTaskModal());
}

TEST(FillTypesKey, KeyFilter) {
    CFillTypesSet set;
    ReadRecord(set, "2016.0.2.0", Fill("lith", "sand"));
    EXPECT_EQ(BuildKeyText(set), "GROUP_ID = 'lith' AND FILL_ID = 'sand'");
    set.m_FILL_ID.clear();
    // A cleared FILL_ID still gives a '' term, so the key does not fall back to the whole group.
    EXPECT_EQ(BuildKeyText(set), "GROUP_ID = 'lith' AND FILL_ID = ''");
}

// A fill type without its identifier is not any fill of its group: the group's fills stay.
TEST_P(FillTypesTest, AFillWithoutAnIdLeavesTheGroupsFillsAlone) {
    // The fill is checked through FILL_ID and LONG_NAME. For an empty fill, the writer puts an
    // empty second field followed by an empty identifier, so the id reads as empty instead of
    // shifting the later fields.
    ExpectEmptyTermKeepsFilledRow<CFillTypesSet>(
        "FILL_ID", "LONG_NAME", [](const std::string& fill, const std::string& name) {
            // An empty second field stands for the identifier, which follows empty.
            return fill.empty() ? Records({Fields({"lith", "", ""}), FillRest(name, true, true)})
                                : Fill("lith", fill, name);
        });
}

INSTANTIATE_TEST_SUITE_P(Backends, FillTypesTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
