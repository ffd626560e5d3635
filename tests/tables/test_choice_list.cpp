// The choice list: rows are added only when new, some categories never come from a file.
#include "table_fixture.h"
#include "tables/well/choice_list.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

struct Choice {
    std::string category, shortForm, longForm, seqNo;
};

void WriteChoice(ExportWriter& w, const Choice& c, bool ud, const std::string& udValue = "Y") {
    Fields(w, {c.category, c.shortForm, c.longForm, c.seqNo});
    if (ud) w.Str(udValue);
}

class ChoiceListTest : public TableTest {
protected:
    void Seed(const Choice& c) {
        Db().ExecuteSQL("INSERT INTO TQ_CHOICE_LIST (CATEGORY, SHORT_FORM, LONG_FORM, SEQ_NO) VALUES (?, ?, ?, ?)",
                        {SqlValue::MakeText(c.category), SqlValue::MakeText(c.shortForm),
                         SqlValue::MakeText(c.longForm), SqlValue::MakeNumber(c.seqNo)});
    }
    std::vector<std::string> Stored() {
        return Pick(Rows<CChoiceListSet>(), {"CATEGORY", "SHORT_FORM", "LONG_FORM", "SEQ_NO"});
    }
};

TEST_P(ChoiceListTest, RowsAreAddedOnlyWhenTheirCategoryAndShortFormAreNew) {
    Seed({"LITH", "SS", "Sandstone", "1"});
    Seed({"COLOUR", "RD", "Red", "1"});
    std::vector<Choice> records = {
        {"canstrat", "X1", "never", "1"},
        {"grain wentworth scale", "X2", "never", "2"},
        {"Canstrat", "X3", "capital C passes", "3"},  // the test is case-sensitive
        {"LITH", "SS", "Sandy", "9"},                 // exists: dropped, the stored row stays
        {"LITH", "SH", "Shale", "2"},                 // new short form
        {"LITH", "SH", "Shale twice", "3"},           // added by the record before
        // An empty category or short form is looked up as empty: other entries keep no row out.
        {"LITH", "", "no short form", "4"},         // no LITH entry without a short form: added
        {"LITH", "", "no short form twice", "5"},   // added by the record before
        {"MATRIX", "", "new category", "1"},        // nothing of MATRIX: added
        {"", "RD", "short form alone", "5"},        // COLOUR's RD is another entry: added
        {"", "RD", "short form alone twice", "6"},  // added by the record before
    };
    ASSERT_TRUE(Merge<CChoiceListSet>("2016.0.2.0", "INSERT", static_cast<uint16_t>(records.size()),
                                      [&](ExportWriter& w) {
                                          for (const auto& r : records) WriteChoice(w, r, true);
                                      },
                                      "[RETAIN]"))
        << m_error;
    EXPECT_THAT(Stored(), ElementsAre("<null>|RD|short form alone|5", "COLOUR|RD|Red|1",
                                      "Canstrat|X3|capital C passes|3", "LITH|<null>|no short form|4",
                                      "LITH|SH|Shale|2", "LITH|SS|Sandstone|1", "MATRIX|<null>|new category|1"));
    EXPECT_TRUE(m_boxes.Empty());
}

// Every record of a section asks whether its entry is stored: the question runs one prepared
// statement again and again, and it reads no column of the rows it finds.
TEST_P(ChoiceListTest, ExistenceTestsOfASectionRunOneStatementThatReadsNoRow) {
    if (GetParam() != TestBackend::SQLite) GTEST_SKIP() << "the library's list of prepared statements is SQLite's";
    Seed({"LITH", "S3", "stored", "1"});
    const int records = 12;
    ASSERT_TRUE(Merge<CChoiceListSet>("2016.0.2.0", "INSERT", records,
                                      [&](ExportWriter& w) {
                                          for (int i = 0; i < records; ++i)
                                              WriteChoice(w, {"LITH", "S" + std::to_string(i), "new", "1"}, true);
                                      },
                                      "[RETAIN]"))
        << m_error;
    EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_CHOICE_LIST").at(0), std::to_string(records));
    auto lookups = Db().QueryColumn(
        "SELECT ncol || '|' || run FROM sqlite_stmt WHERE sql LIKE 'SELECT%TQ_CHOICE_LIST%' AND run >= " +
        std::to_string(records));
    EXPECT_THAT(lookups, ElementsAre(std::optional<std::string>("1|" + std::to_string(records))));
}

TEST_P(ChoiceListTest, UserDefinedMarkArrivedWith2016_0_1) {
    ASSERT_TRUE(Merge<CChoiceListSet>("2016.0.0.9", "INSERT", 1,
                                      [](ExportWriter& w) { WriteChoice(w, {"A", "1", "one", "1"}, false); }));
    ASSERT_TRUE(Merge<CChoiceListSet>("2016.0.1.0", "INSERT", 1,
                                      [](ExportWriter& w) { WriteChoice(w, {"A", "2", "two", "2"}, true, "U"); }));
    EXPECT_THAT(Pick(Rows<CChoiceListSet>(), {"SHORT_FORM", "UD"}), ElementsAre("1|<null>", "2|U"));
}

TEST_P(ChoiceListTest, DatabaseErrorOfTheLookupIsShownAndTheRowInserted) {
    Db().ExecuteSQL("DROP TABLE TQ_CHOICE_LIST");
    CChoiceListSet set(&Db());
    set.m_CATEGORY = "LITH";
    set.m_SHORT_FORM = "SS";
    EXPECT_TRUE(set.ShouldInsert());
    ASSERT_EQ(m_boxes.Count(), 1u);
    RecordedBox box = m_boxes.Last();
    EXPECT_FALSE(box.text.empty());
    EXPECT_THAT(box.caption, ::testing::MatchesRegex(kDatabaseErrorCaption));
    EXPECT_EQ(box.Buttons(), static_cast<unsigned>(MB_OK));
    EXPECT_EQ(box.Icon(), 0u);
    EXPECT_TRUE(box.IsTaskModal());

    // The excluded categories are answered without a look at the database.
    set.m_CATEGORY = "canstrat";
    EXPECT_FALSE(set.ShouldInsert());
    set.m_CATEGORY = "old wentworth";
    EXPECT_FALSE(set.ShouldInsert());
    EXPECT_EQ(m_boxes.Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ChoiceListTest, FERRUND_BACKENDS, PrintBackend);

TEST(ChoiceListRecord, FourFieldsBefore2016_0_1AndFiveFrom) {
    CChoiceListSet old(nullptr);
    ReadRecord(old, "12.0.0.0", [](ExportWriter& w) { WriteChoice(w, {"A", "1", "one", "7"}, false); });
    EXPECT_EQ(old.m_SEQ_NO.m_strText, "7");
    EXPECT_EQ(old.m_UD, "");
    CChoiceListSet now(nullptr);
    ReadRecord(now, "2016.0.1.0", [](ExportWriter& w) { WriteChoice(w, {"A", "1", "one", "7"}, true, "U"); });
    EXPECT_EQ(now.m_UD, "U");
}

}  // namespace
