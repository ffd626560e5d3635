// Annotations and their fonts: the annotation record's old layouts, the renumbering within a
// UWI and group, the position fix-ups, the key filters, the older section name, and font records.
#include "tables/core/annotation.h"

#include "import/import_export.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

namespace {

// Default values of one annotation record. Each test changes only the fields it varies, so the
// expected lines in the cases below begin with "W1|G1|{\rtf1 Sand top}|10.5|200.25".
struct Annotation {
    std::string uwi = "W1", group = "G1", id = "1", text = "{\\rtf1 Sand top}", x = "10.5", y = "200.25",
                right = "30", bottom = "220", align = "Center", lineStyle = "dash", thickness = "3", headEnd = "N",
                tailEnd = "Y";
};

// Which optional groups of fields a record carries. edges adds the right and bottom numbers,
// lineStyle adds the line style text, and lineEnds adds the thickness and the head and tail ends.
struct Layout {
    bool edges, lineStyle, lineEnds;
};
constexpr Layout kCurrent{true, true, true};

// Fields are written in this order: well, group, ID, text, X and Y, then the edges if present,
// then the fixed fields, then the line style and the line ends. The number of fields therefore
// depends on the layout, and a reader of the wrong version leaves bytes over or runs short.
RecordWriter AnnotationRecord(const Annotation& a, Layout layout = kCurrent) {
    // The lambda captures by value because the writer is stored inside Records and called after a
    // and layout are gone.
    return [=](ExportWriter& w) {
        w.Str(a.uwi).Str(a.group).Num(a.id).Str(a.text).Num(a.x).Num(a.y);
        if (layout.edges) w.Num(a.right).Num(a.bottom);
        // Every entry is a std::string so the braced list deduces a single initializer_list
        // element type next to a.align. The tests read these positions back as TEXT_COLOR 255,
        // LINE_HEAD_Y 100.5, LINE_TAIL_Y 120.5, LINE_TAIL_ARROW closed and DISPLAY_SCALE 500.
        for (const std::string& f : {std::string("Y"), a.align, std::string("N"), std::string("N"), std::string("N"),
                                     std::string("255"), std::string("Y"), std::string("N"), std::string("N"),
                                     std::string("0"), std::string("Y"), std::string("10"), std::string("Y"),
                                     std::string("C"), std::string("1.5"), std::string("100.5"), std::string("open"),
                                     std::string("2.5"), std::string("120.5"), std::string("closed"),
                                     std::string("Y"), std::string("500")})
            w.Str(f);
        if (layout.lineStyle) w.Str(a.lineStyle);
        if (layout.lineEnds) w.Num(a.thickness).Str(a.headEnd).Str(a.tailEnd);
    };
}

// Counts the table reads for a new group.
class CountingAnnotationSet : public CRTFAnnotationSet {
public:
    using CRTFAnnotationSet::CRTFAnnotationSet;
    // Counts every call before passing it on. The renumbering test below expects one call per
    // distinct well and group, not one per record.
    bool AssignNewID() override {
        ++m_reads;
        return CRTFAnnotationSet::AssignNewID();
    }
    int m_reads = 0;
};

// ------------------------------------------------------------------ records read without a database

TEST(AnnotationRecord, OldLayoutsAndTheirEdges) {
    // One version and layout, with the edges and line values the read must leave in the members.
    struct Case {
        const char* version;
        Layout layout;
        const char* align;
        const char* edges;  // TEXT_RIGHT|TEXT_BOTTOM
        const char* line;   // LINE_STYLE|LINE_THICKNESS|LINE_HEAD_END|LINE_TAIL_END
    } cases[] = {
        // 1.8 has no edges: 0. A left-aligned box gets -1 only where CompareVersion("<", "1.92") holds,
        // which compares first parts alone: a 0.x file, not a 1.x one.
        {"1.8", {false, false, false}, "Center", "0.0000|0.0000", "|1|y|y"},
        {"1.8", {false, false, false}, "Left", "0.0000|0.0000", "|1|y|y"},
        {"0.9", {true, false, false}, "left", "-1.0000|-1.0000", "|1|y|y"},
        {"0.9", {true, false, false}, "Right", "30|220", "|1|y|y"},
        {"1.9", {true, false, false}, "l", "30|220", "|1|y|y"},
        {"1.9", {true, false, false}, "Right", "30|220", "|1|y|y"},
        {"1.92", {true, false, false}, "Left", "30|220", "|1|y|y"},
        {"5.1", {true, false, false}, "Left", "30|220", "|1|y|y"},
        {"6.0.0.0", {true, true, false}, "Left", "30|220", "dash|1|y|y"},
        {"9.0.0.3", {true, true, false}, "Left", "30|220", "dash|1|y|y"},
        {"9.0.0.4", kCurrent, "Left", "30|220", "dash|3|N|Y"},
        {"2016.0.2.0", kCurrent, "Left", "30|220", "dash|3|N|Y"},
    };
    // A fresh set for each case, so no value carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.align);
        Annotation a;
        a.align = c.align;
        CRTFAnnotationSet set;
        // Layouts without a line style must still overwrite this member. The expected line fields
        // start with an empty style, so a kept "stale" would show.
        set.m_LINE_STYLE = "stale";
        // ReadRecord fails the case if the version reads more or fewer fields than the layout
        // wrote.
        ReadRecord(set, c.version, AnnotationRecord(a, c.layout));
        Row m = Members(set);
        // These fields are in every layout and must come back unchanged whatever the version.
        EXPECT_EQ(Pick(m, {"UWI", "GROUP_ID", "TEXT_DESC", "TEXT_X", "TEXT_Y", "TEXT_ALIGNMENT", "TEXT_COLOR"}),
                  std::string("W1|G1|{\\rtf1 Sand top}|10.5|200.25|") + c.align + "|255");
        EXPECT_EQ(Pick(m, {"LINE_HEAD_Y", "LINE_TAIL_ARROW", "DISPLAY_SCALE"}), "100.5|closed|500");
        EXPECT_EQ(Pick(m, {"TEXT_RIGHT", "TEXT_BOTTOM"}), c.edges);
        EXPECT_EQ(Pick(m, {"LINE_STYLE", "LINE_THICKNESS", "LINE_HEAD_END", "LINE_TAIL_END"}), c.line);
        // Without a database the group has no stored IDs: the first gets 1.
        EXPECT_EQ(m["ID"], "1");
    }
}

// A Y of a single non-digit character is stored as "0.00". Digits, a signed number, an empty text
// and a longer non-numeric text are kept as they came.
TEST(AnnotationRecord, LoneNonDigitVerticalPositionBecomesZero) {
    struct Case {
        const char* y;
        const char* stored;
    } cases[] = {{"-", "0.00"}, {"x", "0.00"}, {".", "0.00"}, {"7", "7"}, {"-5", "-5"}, {"", ""}, {"ab", "ab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        Annotation a;
        a.y = c.y;
        CRTFAnnotationSet set;
        ReadRecord(set, "2016.0.2.0", AnnotationRecord(a));
        EXPECT_EQ(set.m_TEXT_Y.m_strText, c.stored);
    }
}

// With no ID set the key filter is empty. Once the ID is 8 it is quoted like the texts, and the
// group's own quote mark appears as written.
TEST(AnnotationRecord, KeyFilterQuotesTheId) {
    CRTFAnnotationSet set;
    set.m_UWI = "W1";
    set.m_GROUP_ID = "G'1";
    EXPECT_EQ(BuildKeyText(set), "");
    set.m_ID.SetValue(8);
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W1' AND GROUP_ID = 'G'1' AND ID = '8'");

    // The import method is 2 unless m_nImportMethod sets another.
    EXPECT_EQ(set.GetImportMethod(), 2);
    set.m_nImportMethod = 4;
    EXPECT_EQ(set.GetImportMethod(), 4);
}

TEST(RichFontRecord, ReadFrom9007AndKeyedByWellAndType) {
    std::vector<std::string> fields = {"W1", "Heading", "60", "1", "2", "240", "0", "255", "0", "34", "Arial",
                                       "700", "0", "16777215", "1033", "0", "0", "1", "0", "0", "1", "2", "3",
                                       "4", "t1", "t2", "t3", "t4"};
    CRichFontSet set;
    set.m_UWI = "kept";
    ReadRecord(set, "9.0.0.6", Fields({}));
    EXPECT_EQ(set.m_UWI, "kept");
    ReadRecord(set, "9.0.0.7", Fields(fields));
    EXPECT_EQ(Pick(Members(set), {"UWI", "TYPE", "CB_SIZE", "FAMILY", "WEIGHT", "LCID", "NUM4", "TXT1", "TXT4"}),
              "W1|Heading|60|Arial|700|1033|4|t1|t4");

    struct Case {
        const char* uwi;
        const char* type;
        const char* key;
    } cases[] = {
        {"W", "T", "UWI = 'W' AND TYPE = 'T'"},
        // Without a type it names the font stored without one.
        {"W", "", "UWI = 'W' AND TYPE = ''"},
        // Without its well a font would name another well's font of the same type.
        {"", "T", ""},
        {"", "", ""},
    };
    // The key needs the well. An empty type still gives a key, naming the font stored without a
    // type.
    for (const auto& c : cases) {
        set.m_UWI = c.uwi;
        set.m_TYPE = c.type;
        EXPECT_EQ(BuildKeyText(set), c.key) << c.uwi << "/" << c.type;
    }
}

// Both the older and the current section names resolve to the same class, by name and by the set
// the reader creates.
TEST(AnnotationSections, OlderSectionNamesMapToTheseClasses) {
    EXPECT_EQ(CImportExport::ClassOfSection("TQ_ANNOTATION"), "CRTFAnnotationSet");
    EXPECT_EQ(CImportExport::ClassOfSection("TQ_RTF_ANNOTATION"), "CRTFAnnotationSet");
    EXPECT_EQ(CImportExport::ClassOfSection("TQ_RCH_FONT"), "CRichFontSet");
    EXPECT_EQ(CImportExport::ClassOfSection("TQ_RCH_FONTS"), "CRichFontSet");
    CImportExport reader;
    EXPECT_NE(dynamic_cast<CRTFAnnotationSet*>(reader.CreateRecordset("TQ_ANNOTATION").get()), nullptr);
    EXPECT_NE(dynamic_cast<CRichFontSet*>(reader.CreateRecordset("TQ_RCH_FONT").get()), nullptr);
}

// ------------------------------------------------------------------ sections in the database

class AnnotationSectionTest : public TableTest {
protected:
    // Inserts straight through SQL, so these rows are already stored when a merge looks for a
    // group's highest ID.
    void Seed(const std::string& uwi, const std::string& group, int id, const std::string& text = "stored") {
        Db().ExecuteSQL("INSERT INTO TQ_RTF_ANNOTATION (UWI, GROUP_ID, ID, TEXT_DESC) VALUES (?, ?, ?, ?)",
                        {SqlValue::MakeText(uwi), SqlValue::MakeText(group), SqlValue::MakeNumber(std::to_string(id)),
                         SqlValue::MakeText(text)});
    }
    // Builds an annotation with the given key and text; every other field keeps its default.
    static Annotation Of(const std::string& uwi, const std::string& group, const std::string& id,
                         const std::string& text) {
        Annotation a;
        a.uwi = uwi;
        a.group = group;
        a.id = id;
        a.text = text;
        return a;
    }
};

// The IDs in the file are ignored. W1/G1 continues after 7 with a=8, b=9 and d=10. W1/G2 has
// nothing stored, so c=1 and f=2; both are added even though each carried ID 5. W2/G1 continues
// after 20, so e=21.
TEST_P(AnnotationSectionTest, EachGroupContinuesAfterItsHighestStoredId) {
    Seed("W1", "G1", 3);
    Seed("W1", "G1", 7);
    Seed("W2", "G1", 20);
    CountingAnnotationSet set(&Db());
    ASSERT_TRUE(Merge(set, "2016.0.2.0", "INSERT", 6,
                      Records({AnnotationRecord(Of("W1", "G1", "1", "a")),
                               AnnotationRecord(Of("W1  ", " G1 ", "2", "b")),  // same group once trimmed
                               AnnotationRecord(Of("W1", "G2", "5", "c")),
                               AnnotationRecord(Of("W1", "G1", "9", "d")),
                               AnnotationRecord(Of("W2", "G1", "1", "e")),
                               AnnotationRecord(Of("W1", "G2", "5", "f"))})))
        << m_error;
    EXPECT_EQ(set.m_reads, 3);  // only the first of each group reads the table
    EXPECT_EQ(Pick(Rows<CRTFAnnotationSet>(), {"UWI", "GROUP_ID", "TEXT_DESC", "ID"}),
              (std::vector<std::string>{"W1|G1|a|8", "W1|G1|b|9", "W1|G1|d|10", "W1|G1|stored|3", "W1|G1|stored|7",
                                        "W1|G2|c|1", "W1|G2|f|2", "W2|G1|e|21", "W2|G1|stored|20"}));
}

// Version 1.8 has no edges, so they are 0; its first part is 1, so "left" does not give -1. A Y of
// "-" becomes 0, and an absent line style is NULL while the line ends take 1, y, y. With an empty
// table the ID is 1.
TEST_P(AnnotationSectionTest, StoredValuesOfAnOldFile) {
    Annotation a;
    a.align = "left";
    a.y = "-";
    ASSERT_TRUE(Merge<CRTFAnnotationSet>("1.8", "INSERT", 1, AnnotationRecord(a, {false, false, false}))) << m_error;
    auto rows = Rows<CRTFAnnotationSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Pick(rows[0], {"ID", "TEXT_Y", "TEXT_RIGHT", "TEXT_BOTTOM", "LINE_STYLE", "LINE_THICKNESS",
                             "LINE_HEAD_END", "LINE_TAIL_END", "LINE_TAIL_Y"}),
              "1|0|0|0|<null>|1|y|y|120.5");
}

// Traced from the stored 7: x reads 8 for its key and is stored as 9, then y reads 10 and is
// stored as 11.
TEST_P(AnnotationSectionTest, UpdateModeNumbersEachRecordOnBothReadings) {
    // The key is built from the first reading's number and the row takes the next one: a fresh
    // number never names a stored row, so every record is added, the numbers step by two and the
    // group's stored annotations stay as they were.
    Seed("W1", "G1", 7, "old");
    Seed("W1", "G2", 3, "other group");
    ASSERT_TRUE(Merge<CRTFAnnotationSet>("2016.0.2.0", "UPDATE", 2,
                                         Records({AnnotationRecord(Of("W1", "G1", "7", "x")),
                                                  AnnotationRecord(Of("W1", "G1", "8", "y"))})))
        << m_error;
    EXPECT_EQ(Pick(Rows<CRTFAnnotationSet>(), {"GROUP_ID", "ID", "TEXT_DESC"}),
              (std::vector<std::string>{"G1|11|y", "G1|7|old", "G1|9|x", "G2|3|other group"}));
}

// A blank group is stored as NULL; the highest stored ID of that group is still found.
TEST_P(AnnotationSectionTest, BlankGroupContinuesAfterItsHighestStoredId) {
    // Two passes of the same two records. Both " " and "" are stored as NULL, and the second pass
    // continues at 3 and 4 after the first pass's 1 and 2.
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_TRUE(Merge<CRTFAnnotationSet>("2016.0.2.0", "INSERT", 2,
                                             Records({AnnotationRecord(Of("W1", " ", "1", "a")),
                                                      AnnotationRecord(Of("W1", "", "2", "b"))})))
            << m_error;
    EXPECT_EQ(Pick(Rows<CRTFAnnotationSet>(), {"GROUP_ID", "ID", "TEXT_DESC"}),
              (std::vector<std::string>{"<null>|1|a", "<null>|2|b", "<null>|3|a", "<null>|4|b"}));
}

// With the table dropped, the highest-ID query fails while the record is read.
TEST_P(AnnotationSectionTest, HighestIdReadErrorKeepsTheFileId) {
    Db().ExecuteSQL("DROP TABLE TQ_RTF_ANNOTATION");
    CRTFAnnotationSet set(&Db());
    ReadRecord(set, "2016.0.2.0", AnnotationRecord(Of("W1", "G1", "42", "a")));
    // The failed read keeps the ID the file carried, and a single task-modal warning with an empty
    // caption is shown.
    EXPECT_EQ(set.m_ID.m_strText, "42");
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_FALSE(m_boxes.Last().text.empty());
    EXPECT_EQ(m_boxes.Last().caption, "");
    EXPECT_EQ(m_boxes.Last().Icon(), static_cast<unsigned>(MB_ICONWARNING));
    EXPECT_TRUE(m_boxes.Last().IsTaskModal());

    // The group's numbering goes on from there without asking again.
    ReadRecord(set, "2016.0.2.0", AnnotationRecord(Of("W1", "G1", "1", "b")));
    // The group then counts on from 42 to 43, and no second box is shown.
    EXPECT_EQ(set.m_ID.m_strText, "43");
    EXPECT_EQ(m_boxes.Count(), 1u);
}

// The set is given the older section name, and the section's delete statement names the older
// table.
TEST_P(AnnotationSectionTest, OlderSectionNameDeletesFromTheAnnotationTable) {
    Seed("W1", "G1", 1, "old W1");
    Seed("W2", "G1", 1, "old W2");
    CRTFAnnotationSet set(&Db());
    set.m_strSectionName = "TQ_ANNOTATION";
    // Version 5.0 writes the edges but no line style or ends. The new row is stored with ID 1, so
    // the stored W1 row was already gone when its number was chosen; W2 is untouched.
    ASSERT_TRUE(Merge(set, "5.0", "INSERT", 1, AnnotationRecord(Of("W1", "G1", "4", "new"), {true, false, false}),
                      "DELETE FROM TQ_ANNOTATION WHERE UWI = 'W1'"))
        << m_error;
    EXPECT_EQ(Pick(Rows<CRTFAnnotationSet>(), {"UWI", "ID", "TEXT_DESC"}),
              (std::vector<std::string>{"W1|1|new", "W2|1|old W2"}));
}

TEST_P(AnnotationSectionTest, FontsAreStoredAndUpdatedByWellAndType) {
    auto font = [](const std::string& uwi, const std::string& type, const std::string& family) {
        return Fields({uwi, type, "60", "1", "2", "240", "0", "255", "0", "34", family, "700", "0", "16777215",
                       "1033", "0", "0", "1", "0", "0", "1", "2", "3", "4", "t1", "t2", "t3", "t4"});
    };
    // The first merge stores two typed fonts of W1.
    ASSERT_TRUE(Merge<CRichFontSet>("9.0.0.7", "INSERT", 2,
                                    Records({font("W1", "Heading", "Arial"), font("W1", "Body", "Arial")})))
        << m_error;
    // A font without a type leaves the typed fonts alone: the first is added, the next edits it.
    ASSERT_TRUE(Merge<CRichFontSet>(
        "2016.0.2.0", "UPDATE", 3,
        Records({font("W1", "Body", "Courier"), font("", "Body", "Times"), font("W1", "", "Mono")})))
        << m_error;
    EXPECT_EQ(Pick(Rows<CRichFontSet>(), {"UWI", "TYPE", "FAMILY", "WEIGHT"}),
              (std::vector<std::string>{"<null>|Body|Times|700", "W1|<null>|Mono|700", "W1|Body|Courier|700",
                                        "W1|Heading|Arial|700"}));
    // Updating W1's untyped font again edits the NULL-type row rather than adding one, and leaves
    // the typed fonts alone.
    ASSERT_TRUE(Merge<CRichFontSet>("2016.0.2.0", "UPDATE", 1, font("W1", "", "Sans"))) << m_error;
    EXPECT_EQ(Pick(Rows<CRichFontSet>(), {"UWI", "TYPE", "FAMILY"}),
              (std::vector<std::string>{"<null>|Body|Times", "W1|<null>|Sans", "W1|Body|Courier", "W1|Heading|Arial"}));
}

// Every TEST_P above runs once on each backend that FERRUND_BACKENDS lists.
INSTANTIATE_TEST_SUITE_P(Backends, AnnotationSectionTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
