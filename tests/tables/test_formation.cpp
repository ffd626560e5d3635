// Formation tops: the record layouts by version and the per-well renumbering of IDs.
#include "table_fixture.h"
#include "tables/well/formation.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Which of the later fields a record carries.
struct Layout {
    // The six flags match the optional fields that WriteFormation appends, in the order it writes
    // them. A false flag leaves that field out of the record entirely, so later fields move one
    // place earlier.
    bool seqNo, thickness, displayType, posx, tvdThickness, displayClr;
};

// Every optional field is present, which is the layout the cases use for 2016.0.0.0 and later.
constexpr Layout kFull{true, true, true, true, true, true};

// Writes one formation record in this order: 22 fixed fields, then SEQ_NO, the two free texts and
// the optional numbers the layout selects. The well's UWI and the ID as it appears in the file are
// the first two fixed fields, and the ninth is the formation name.
void WriteFormation(ExportWriter& w, const Layout& l, const std::string& uwi, const std::string& fileId,
                    const std::string& formation = "Cardium") {
    Fields(w, {uwi, fileId, "Mesozoic", "Upper", "Cretaceous", "Turonian", "89.8", "Alberta", formation, "Raven",
               "AB", "CRD", "RVN", "conformable", "none", "1500.25", "1510.5", "1490", "1512.75", "1492", "1511",
               "2"});
    // SEQ_NO comes before the two texts, so a layout without it shifts the texts one place earlier
    // and the reader has to skip it for exactly those versions.
    if (l.seqNo) w.Num("4");
    w.Str("porous sandstone").Str("gas bearing");
    if (l.thickness) w.Num("12.5");
    if (l.displayType) w.Num("3");
    if (l.posx) w.Num("0.25");
    if (l.tvdThickness) w.Num("11.75");
    // One flag controls two numbers here: DISPLAY and then CLR.
    if (l.displayClr) w.Num("1").Num("255");
}

// Records that the set's key filters were built with, in order.
class CRecordingFormationSet : public CFormationSet {
public:
    using CFormationSet::CFormationSet;
    // The base builds the filter first, so each recorded text is exactly what the base produced,
    // including an empty one.
    void BuildKeyFilter() override {
        CFormationSet::BuildKeyFilter();
        filters.push_back(m_strKeyFilter.ToString());
    }
    // Holds one entry per BuildKeyFilter call, in call order.
    std::vector<std::string> filters;
};

// The expected strings also show the defaults for an absent field: SEQ_NO 0, THICKNESS 0.00,
// DISPLAY_TYPE 1, POSX and TVD_THICKNESS empty, DISPLAY 0 and CLR empty.
TEST(FormationRecord, LaterFieldsAreReadOnlyFromTheVersionsThatCarryThem) {
    struct Case {
        const char* version;
        Layout layout;
        // SEQ_NO, THICKNESS, DISPLAY_TYPE, POSX, TVD_THICKNESS, DISPLAY, CLR
        const char* expected;
    } cases[] = {
        {"1.8", {false, false, false, false, false, false}, "0|0.00|1|||0|"},
        {"1.92", {true, false, false, false, false, false}, "4|0.00|1|||0|"},
        {"3.1", {true, true, false, false, false, false}, "4|12.5|1|||0|"},
        {"9.0.0.3", {true, true, true, false, false, false}, "4|12.5|3|||0|"},
        {"10.0.0.13", {true, true, true, true, false, false}, "4|12.5|3|0.25||0|"},
        {"10.0.0.14", {true, true, true, true, true, false}, "4|12.5|3|0.25|11.75|0|"},
        // 12 is below 2016: no DISPLAY or CLR.
        {"12.0.0.0", {true, true, true, true, true, false}, "4|12.5|3|0.25|11.75|0|"},
        {"2016.0.0.0", kFull, "4|12.5|3|0.25|11.75|1|255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The set has no database, so the ID comes from the set's own per-well count rather than a
        // lookup.
        CFormationSet set(nullptr);
        // The file ID 77 is written, but the last check shows it is replaced by 1.
        ReadRecord(set, c.version, [&](ExportWriter& w) { WriteFormation(w, c.layout, "W1", "77"); });
        Row row = Members(set);
        EXPECT_EQ(Pick(row, {"SEQ_NO", "THICKNESS", "DISPLAY_TYPE", "POSX", "TVD_THICKNESS", "DISPLAY", "CLR"}),
                  c.expected);
        // The fixed fields must land in the same members for every version; ALIGNMENT takes the
        // 22nd fixed field, "2".
        EXPECT_EQ(Pick(row, {"UWI", "FORMATION", "AGE", "ALIGNMENT", "EVALUATION", "CONCLUSION"}),
                  "W1|Cardium|89.8|2|porous sandstone|gas bearing");
        // Without a database the well's first formation is number 1.
        EXPECT_EQ(set.m_ID.m_strText, "1");
    }
}

// The ID goes into the filter unquoted, as a number. After the ID is cleared, both the returned
// text and m_strKeyFilter are empty, so no filter exists for a record without an ID.
TEST(FormationRecord, KeyFilterNamesWellAndIdUnlessTheIdIsEmpty) {
    CFormationSet set(nullptr);
    set.m_UWI = "O'Hara 1";
    set.m_ID.SetText("12");
    EXPECT_EQ(BuildKeyText(set), "UWI = 'O'Hara 1' AND ID = 12");
    set.m_ID.SetText("");
    EXPECT_EQ(BuildKeyText(set), "");
    EXPECT_TRUE(set.m_strKeyFilter.IsEmpty());
}

// A value of 1 or more is returned as it is, and 0 or a negative value gives 2; for example, -1
// gives 2 and 3 gives 3.
TEST(FormationRecord, ImportMethodIsTheReadersFromOneOnElseTwo) {
    CFormationSet set(nullptr);
    for (auto [given, answer] : {std::pair{-1, 2}, {0, 2}, {1, 1}, {3, 3}}) {
        set.m_nImportMethod = given;
        EXPECT_EQ(set.GetImportMethod(), answer) << given;
    }
}

// Without a database the set numbers each well's formations itself. The later "A" records continue
// at 2 and 3 after "B" has taken 1, and the file ID 900 is never used.
TEST(FormationRecord, IdsCountOnPerWellWithinOneSet) {
    CFormationSet set(nullptr);
    std::vector<std::string> ids;
    // The trailing space in "A " checks that UWIs are compared without trimming.
    for (const char* uwi : {"A", "B", "A", "A", "A "}) {
        ReadRecord(set, "2016.0.2.0", [&](ExportWriter& w) { WriteFormation(w, kFull, uwi, "900"); });
        ids.push_back(set.m_UWI + "=" + set.m_ID.m_strText);
    }
    // The UWI is compared as read: "A " is a well of its own.
    EXPECT_THAT(ids, ElementsAre("A=1", "B=1", "A=2", "A=3", "A =1"));
}

// This fixture runs once per database backend. Seed stores a row directly, and Stored returns
// every row as "UWI|ID|FORMATION", sorted so the order of insertion does not matter.
class FormationTest : public TableTest {
protected:
    void Seed(const std::string& uwi, int id) {
        Db().ExecuteSQL("INSERT INTO TQ_FORMATION (UWI, ID, FORMATION) VALUES (?, ?, ?)",
                        {SqlValue::MakeText(uwi), SqlValue::MakeNumber(std::to_string(id)), SqlValue::MakeText("old")});
    }
    std::vector<std::string> Stored() {
        std::vector<std::string> out;
        for (const auto& r : Rows<CFormationSet>()) out.push_back(Pick(r, {"UWI", "ID", "FORMATION"}));
        // The sort is by text, so "W1|10|old" comes before "W1|2|old", which is the order the
        // numeric-maximum case expects.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(FormationTest, FileIdsAreReplacedByTheNextFreeIdOfTheWell) {
    struct Rec {
        std::string uwi, fileId, name;
    };
    // In the first case the delete removes W1's rows 3 and 5 before reading, so numbering starts
    // at 1 and the repeated file ID 7 yields 2 and 3. In the third case W1 already holds 2 and 7,
    // so f1 gets 8 and f2 gets 9, and W2's 20 has no effect.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> seed;
        std::string deleteStatement;
        std::vector<Rec> records;
        std::vector<std::string> stored;
    } cases[] = {
        {"the delete emptied the well",
         {{"W1", 3}, {"W1", 5}},
         "DELETE FROM TQ_FORMATION WHERE UWI = 'W1'",
         {{"W1", "50", "f1"}, {"W1", "7", "f2"}, {"W1", "7", "f3"}},
         {"W1|1|f1", "W1|2|f2", "W1|3|f3"}},
        {"wells interleaved",
         {},
         "DELETE",
         {{"A", "1", "f1"}, {"B", "1", "f2"}, {"A", "1", "f3"}},
         {"A|1|f1", "A|2|f3", "B|1|f2"}},
        {"the well keeps formations up to 7",
         {{"W1", 2}, {"W1", 7}, {"W2", 20}},
         "DELETE",
         {{"W1", "1", "f1"}, {"W1", "2", "f2"}},
         {"W1|2|old", "W1|7|old", "W1|8|f1", "W1|9|f2", "W2|20|old"}},
        // The highest ID is the numeric one: 10, not "2".
        {"numeric maximum", {{"W1", 2}, {"W1", 10}}, "DELETE", {{"W1", "1", "f1"}},
         {"W1|10|old", "W1|11|f1", "W1|2|old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied before each case so rows left by earlier cases cannot raise the
        // well's maximum.
        Db().ExecuteSQL("DELETE FROM TQ_FORMATION");
        for (const auto& s : c.seed) Seed(s.first, s.second);
        // The count passed is the number of records written, so the merge reads every one of them.
        ASSERT_TRUE(Merge<CFormationSet>("2016.0.2.0", "INSERT", static_cast<uint16_t>(c.records.size()),
                                         [&](ExportWriter& w) {
                                             for (const auto& r : c.records) WriteFormation(w, kFull, r.uwi, r.fileId, r.name);
                                         },
                                         c.deleteStatement))
            << m_error;
        EXPECT_EQ(Stored(), c.stored);
    }
    // None of the cases raised a message box.
    EXPECT_TRUE(m_boxes.Empty());
}

// The second identical section looks up the well's maximum again, which is 2, and stores 3 and 4.
// IDs therefore neither restart at 1 for each section nor collide with stored ones.
TEST_P(FormationTest, ALaterSectionStartsAgainFromTheDatabase) {
    auto two = [](ExportWriter& w) {
        WriteFormation(w, kFull, "W1", "1", "a");
        WriteFormation(w, kFull, "W1", "2", "b");
    };
    ASSERT_TRUE(Merge<CFormationSet>("2016.0.2.0", "INSERT", 2, two));
    ASSERT_TRUE(Merge<CFormationSet>("2016.0.2.0", "INSERT", 2, two));
    EXPECT_THAT(Stored(), ElementsAre("W1|1|a", "W1|2|b", "W1|3|a", "W1|4|b"));
}

TEST_P(FormationTest, UpdateSectionAddsItsFormationsAndKeepsTheWells) {
    // The record is read once for its key and once into the row, and each reading takes an ID:
    // the key looks for an ID no stored formation has, so a partial file adds its formations and
    // overwrites none of the well's others.
    ASSERT_TRUE(Merge<CFormationSet>("2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
        WriteFormation(w, kFull, "W1", "7", "Viking");
        WriteFormation(w, kFull, "W1", "8", "Mannville");
    }));
    // The recording set captures each key filter. After the first, empty entry the keys ask for 3
    // and 5, because each key reading takes the next ID after the stored maximum of 2 and the row
    // reading takes the one after that, giving stored IDs 4 and 6.
    CRecordingFormationSet set(&Db());
    ASSERT_TRUE(Merge(set, "2016.0.2.0", "UPDATE", 2, [](ExportWriter& w) {
        WriteFormation(w, kFull, "W1", "1", "Viking changed");
        WriteFormation(w, kFull, "W1", "2", "Colorado");
    })) << m_error;
    EXPECT_EQ(m_rest, 0u);
    EXPECT_THAT(set.filters, ElementsAre("", "UWI = 'W1' AND ID = 3", "UWI = 'W1' AND ID = 5"));
    EXPECT_THAT(Stored(), ElementsAre("W1|1|Viking", "W1|2|Mannville", "W1|4|Viking changed", "W1|6|Colorado"));
}

// A 1.8 record carries none of the optional fields. The stored row shows their defaults: 0 for
// SEQ_NO, THICKNESS and DISPLAY, 1 for DISPLAY_TYPE, and NULL for POSX, TVD_THICKNESS and CLR.
TEST_P(FormationTest, OldRecordStoresTheDefaultsOfTheMissingFields) {
    ASSERT_TRUE(Merge<CFormationSet>("1.8", "INSERT", 1, [](ExportWriter& w) {
        WriteFormation(w, {false, false, false, false, false, false}, "W1", "5");
    })) << m_error;
    auto rows = Rows<CFormationSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Pick(rows[0], {"ID", "SEQ_NO", "THICKNESS", "DISPLAY_TYPE", "POSX", "TVD_THICKNESS", "DISPLAY", "CLR"}),
              "1|0|0|1|<null>|<null>|0|<null>");
    // SAMPLE_TOP_MD and LOG_TOP_MD are the 17th and 19th fixed fields, and the two texts follow
    // them, so the record still lines up when SEQ_NO is absent.
    EXPECT_EQ(Pick(rows[0], {"SAMPLE_TOP_MD", "LOG_TOP_MD", "EVALUATION", "CONCLUSION"}),
              "1510.5|1512.75|porous sandstone|gas bearing");
}

// Dropping the table makes the maximum-ID lookup fail. The set then keeps the file's ID 42 and
// shows one task-modal warning box with an empty caption, and AssignNewID reports false.
TEST_P(FormationTest, DatabaseErrorOfTheLookupKeepsTheFileIdAndWarns) {
    Db().ExecuteSQL("DROP TABLE TQ_FORMATION");
    CFormationSet set(&Db());
    ReadRecord(set, "2016.0.2.0", [](ExportWriter& w) { WriteFormation(w, kFull, "W1", "42"); });
    EXPECT_EQ(set.m_ID.m_strText, "42");
    ASSERT_EQ(m_boxes.Count(), 1u);
    RecordedBox box = m_boxes.Last();
    EXPECT_FALSE(box.text.empty());
    EXPECT_EQ(box.caption, "");
    EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONWARNING));
    EXPECT_TRUE(box.IsTaskModal());
    EXPECT_FALSE(set.AssignNewID());

    // The kept ID is what the well's next formation counts on from.
    ReadRecord(set, "2016.0.2.0", [](ExportWriter& w) { WriteFormation(w, kFull, "W1", "5"); });
    // After the failure the count continues from the kept 42, so W1's next formation gets 43
    // whatever its file ID, here 5.
    EXPECT_EQ(set.m_ID.m_strText, "43");
}

// A maximum over a well with no rows still returns one record, but its value is NULL. Callers
// therefore have to test IsFieldNull; IsEOF does not tell them the well is empty.
TEST_P(FormationTest, MaxIdSetAnswersNullForAWellWithoutFormations) {
    Seed("W1", 4);
    Seed("W1", 9);
    CFormationMaxIDSet max(&Db());
    max.m_strFilter.AddText("UWI", "W1");
    ASSERT_TRUE(max.Open(CRecordset::snapshot));
    ASSERT_FALSE(max.IsEOF());
    EXPECT_EQ(max.m_MaxID.m_strText, "9");
    max.Close();
    // Clear returns the filter, so AddText can be chained onto it; the set is closed and reopened
    // to apply the new well.
    max.m_strFilter.Clear().AddText("UWI", "W2");
    ASSERT_TRUE(max.Open(CRecordset::snapshot));
    ASSERT_FALSE(max.IsEOF());
    EXPECT_EQ(max.m_MaxID.m_strText, "");
    EXPECT_TRUE(max.IsFieldNull(&max.m_MaxID));
}

// Runs each FormationTest case once for every backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, FormationTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
