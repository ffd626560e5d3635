// Pictures on a well's log: the three record layouts, the picture stored as a long binary (NULL
// when empty), the existence test before an insert, the key filter and sections on both databases.
#include "tables/core/graphics.h"

#include "table_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Holds default field values for one picture; tests copy it and change single fields.
struct Picture {
    std::string uwi = "W1", group = "G1", top = "100.5", scale = "2", alignment = "0.5", base = "110.25",
                lockAspect = "1", lockBottom = "0", remark = "core photo", posX = "12.3456";
    // The bytes include a zero and a value above 127, so the comparisons show the picture is kept
    // byte for byte.
    std::vector<unsigned char> bytes = {'W', 'M', 'F', 0, 0xFF, 7};
};

// None writes nothing, Interim writes three filler fields where the group goes, Current writes the
// group, and WithPosX also appends POSX.
enum class PictureLayout { None, Interim, Current, WithPosX };

// Fields are written in this order: UWI, the group (or three fillers), six numbers, the picture,
// the remark and, for WithPosX only, POSX.
RecordWriter PictureRecord(const Picture& p, PictureLayout layout) {
    return [=](ExportWriter& w) {
        if (layout == PictureLayout::None) return;
        w.Str(p.uwi);
        if (layout == PictureLayout::Interim)
            w.Str("unused 1").Str("unused 2").Str("unused 3");
        else
            w.Str(p.group);
        w.Num(p.top).Num(p.scale).Num(p.alignment).Num(p.base).Num(p.lockAspect).Num(p.lockBottom);
        w.LongBinary(p.bytes).Str(p.remark);
        if (layout == PictureLayout::WithPosX) w.Num(p.posX);
    };
}

Picture At(const std::string& top, const std::string& remark) {
    Picture p;
    p.top = top;
    p.remark = remark;
    return p;
}

// ------------------------------------------------------------------ records read without a database

TEST(GraphicsRecord, LayoutFollowsTheExportVersion) {
    // The string is built with an explicit length because the literal contains a zero byte.
    const std::string picture("WMF\0\xFF\x07", 6);
    // Before 5.0, and for an empty version, the text and number members are reset, with GROUP_ID
    // becoming 0 and POSX 0.0000, but GRAPHIC keeps its bytes. Interim records leave GROUP_ID at
    // 0, and every layout except WithPosX keeps the earlier POSX of 9.5.
    struct Case {
        const char* version;
        PictureLayout layout;
        std::string expected;  // UWI|GROUP_ID|TOP_DEPTH|LOCK_BOTTOM|REMARK|GRAPHICS_POSX|GRAPHIC
    } cases[] = {
        // Nothing before 5.0; the picture is left as it was.
        {"4.9", PictureLayout::None, "|0||||0.0000|kept"},
        {"", PictureLayout::None, "|0||||0.0000|kept"},
        {"5.0", PictureLayout::Interim, "W1|0|100.5|0|core photo|9.5|" + picture},
        {"5.0.0.0", PictureLayout::Interim, "W1|0|100.5|0|core photo|9.5|" + picture},
        {"5.0.0.1", PictureLayout::Current, "W1|G1|100.5|0|core photo|9.5|" + picture},
        {"10.0.0.13", PictureLayout::Current, "W1|G1|100.5|0|core photo|9.5|" + picture},
        {"10.0.0.14", PictureLayout::WithPosX, "W1|G1|100.5|0|core photo|12.3456|" + picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CGraphicsSet set;
        // The stale values show which members a read overwrites, which it resets and which it
        // leaves alone.
        set.m_UWI = "stale";
        set.m_TOP_DEPTH.m_strText = "1";
        set.m_GRAPHICS_POSX.m_strText = "9.5";
        const unsigned char kept[] = {'k', 'e', 'p', 't'};
        set.m_GRAPHIC.SetData(kept, sizeof kept);
        ReadRecord(set, c.version, PictureRecord(Picture{}, c.layout));
        EXPECT_EQ(Pick(Members(set), {"UWI", "GROUP_ID", "TOP_DEPTH", "LOCK_BOTTOM", "REMARK", "GRAPHICS_POSX",
                                      "GRAPHIC"}),
                  c.expected);
    }
}

// The key stays empty while the UWI is empty, even when the group and top depth are set; the depth
// is written unquoted.
TEST(GraphicsRecord, KeyFilterNamesThePictureByItsTopDepth) {
    CGraphicsSet set;
    set.m_GROUP_ID = "G1";
    set.m_TOP_DEPTH.m_strText = "100.5";
    EXPECT_EQ(BuildKeyText(set), "");
    set.m_UWI = "W'1";
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W'1' AND GROUP_ID = 'G1' AND TOP_DEPTH = 100.5");
}

// ------------------------------------------------------------------ sections in the database

class GraphicsSectionTest : public TableTest {};

// The large picture has 70000 bytes, more than a 16-bit length can hold, and must come back whole;
// the empty picture must be stored as NULL.
TEST_P(GraphicsSectionTest, PicturesAreStoredWholeAndEmptyOnesAsNull) {
    Picture big = At("100.5", "big");
    big.bytes.resize(70000);
    // The byte pattern changes with i, so a picture that was shifted or truncated anywhere would
    // not compare equal.
    for (size_t i = 0; i < big.bytes.size(); ++i) big.bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    Picture empty = At("200", "empty");
    empty.bytes.clear();
    ASSERT_TRUE(Merge<CGraphicsSet>("10.0.0.14", "INSERT", 2,
                                    Records({PictureRecord(big, PictureLayout::WithPosX),
                                             PictureRecord(empty, PictureLayout::WithPosX)})))
        << m_error;
    auto rows = Rows<CGraphicsSet>();
    ASSERT_EQ(rows.size(), 2u);
    // The rows come back in no fixed order, so the one with the "big" remark is moved first.
    if (rows[0]["REMARK"] != "big") std::swap(rows[0], rows[1]);
    EXPECT_EQ(Pick(rows[0], {"UWI", "GROUP_ID", "TOP_DEPTH", "SCALE", "ALIGNMENT", "BASE_DEPTH", "LOCK_ASPECT",
                             "REMARK", "GRAPHICS_POSX"}),
              "W1|G1|100.5|2|0.5|110.25|1|big|12.3456");
    EXPECT_TRUE(rows[0]["GRAPHIC"] == std::string(big.bytes.begin(), big.bytes.end()));
    EXPECT_EQ(Pick(rows[1], {"TOP_DEPTH", "REMARK", "GRAPHIC"}), "200|empty|<null>");
}

// The second section's depth 100.50 matches the stored 100.5, so that record is skipped and the
// "first" remark stays; depth 150 is new and is inserted, and no box is shown.
TEST_P(GraphicsSectionTest, StoredPictureIsNotInsertedAgain) {
    ASSERT_TRUE(
        Merge<CGraphicsSet>("10.0.0.13", "INSERT", 1, PictureRecord(At("100.5", "first"), PictureLayout::Current)))
        << m_error;
    ASSERT_TRUE(Merge<CGraphicsSet>("10.0.0.13", "INSERT", 2,
                                    Records({PictureRecord(At("100.50", "again"), PictureLayout::Current),
                                             PictureRecord(At("150", "other depth"), PictureLayout::Current)})))
        << m_error;
    EXPECT_EQ(Pick(Rows<CGraphicsSet>(), {"TOP_DEPTH", "REMARK", "GROUP_ID"}),
              (std::vector<std::string>{"100.5|first|G1", "150|other depth|G1"}));
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_P(GraphicsSectionTest, FilesBefore50StoreNoPictureAndAskNothing) {
    // Files before 5.0 carry no picture fields: a record reads nothing and stores nothing.
    for (const char* mode : {"INSERT", "UPDATE"}) {
        SCOPED_TRACE(mode);
        // Records({}) writes nothing even though the count says 2, because a record before 5.0 has
        // no fields to read.
        ASSERT_TRUE(Merge<CGraphicsSet>("4.0", mode, 2, Records({}))) << m_error;
        EXPECT_THAT(Rows<CGraphicsSet>(), ::testing::IsEmpty());
    }
    EXPECT_TRUE(m_boxes.Empty());
}

// The 5.0 rows get GROUP_ID 0, the same as the renamed records' group "0". The row at 200 is
// therefore edited, the row at 100.5 is left alone with POSX still NULL, and 300 is added.
TEST_P(GraphicsSectionTest, UpdateModeEditsOnlyThePictureAtTheSameDepth) {
    ASSERT_TRUE(Merge<CGraphicsSet>("5.0", "INSERT", 2,
                                    Records({PictureRecord(At("100.5", "a"), PictureLayout::Interim),
                                             PictureRecord(At("200", "b"), PictureLayout::Interim)})))
        << m_error;
    auto renamed = [](const std::string& top, const std::string& remark) {
        Picture p = At(top, remark);
        p.group = "0";
        return PictureRecord(p, PictureLayout::WithPosX);
    };
    ASSERT_TRUE(Merge<CGraphicsSet>("2016.0.2.0", "UPDATE", 2, Records({renamed("200", "b2"), renamed("300", "c")})))
        << m_error;
    EXPECT_EQ(Pick(Rows<CGraphicsSet>(), {"GROUP_ID", "TOP_DEPTH", "REMARK", "GRAPHICS_POSX"}),
              (std::vector<std::string>{"0|100.5|a|<null>", "0|200|b2|12.3456", "0|300|c|12.3456"}));
}

// An empty group is stored as NULL; the existence test still finds that picture.
TEST_P(GraphicsSectionTest, PictureWithoutAGroupIsNotStoredTwice) {
    Picture p;
    p.group = "";
    // Both passes merge the same record; the second pass must find the NULL-group row and skip it.
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_TRUE(Merge<CGraphicsSet>("2016.0.2.0", "INSERT", 1, PictureRecord(p, PictureLayout::WithPosX)))
            << m_error;
    EXPECT_EQ(Pick(Rows<CGraphicsSet>(), {"UWI", "GROUP_ID", "TOP_DEPTH"}),
              (std::vector<std::string>{"W1|<null>|100.5"}));
}

// With the table dropped the existence test fails. ShouldInsert still answers true, after one
// task-modal OK-only box whose caption matches kDatabaseErrorCaption.
TEST_P(GraphicsSectionTest, ExistenceTestErrorIsShownAndTheRecordInserted) {
    Db().ExecuteSQL("DROP TABLE TQ_GRAPHICS");
    CGraphicsSet set(&Db());
    set.m_UWI = "W1";
    set.m_GROUP_ID = "G1";
    set.m_TOP_DEPTH.m_strText = "100.5";
    EXPECT_TRUE(set.ShouldInsert());
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_FALSE(m_boxes.Last().text.empty());
    EXPECT_THAT(m_boxes.Last().caption, ::testing::MatchesRegex(kDatabaseErrorCaption));
    EXPECT_EQ(m_boxes.Last().Buttons(), static_cast<unsigned>(MB_OK));
    EXPECT_TRUE(m_boxes.Last().IsTaskModal());
}

// Runs each GraphicsSectionTest case once for every backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, GraphicsSectionTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
