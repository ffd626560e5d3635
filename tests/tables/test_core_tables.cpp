// Core headers, boxes and rows: their record layouts by export version, the date check, the key
// filters, and their sections merged into both databases (including the sample files).
#include "tables/core/core_tables.h"

#include "import/import_fixture.h"
#include "table_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// ------------------------------------------------------------------ records and rows as text

enum class HeaderLayout { None, Eight, WithDate, Full };

// Numbers are kept as text, so the tests can show which trailing zeros survive the reader
// (1500.50) and which disappear in the database (1500.5).
struct HeaderRecord {
    std::string uwi = "W1", loggedBy = "J. Smith", top = "1500.50", base = "1518.25", onDepth = "on depth",
                slabbed = "Y", qa = "N", remarks = "Fractured limestone.";
    // A date with hour and minute set, so a reader that drops the time would fail the comparison.
    TIMESTAMP_STRUCT date = ExportWriter::MakeTimestamp(2015, 3, 20, 14, 30);
    std::string totalRecov = "17.50", calcRecov = "97.2", casing = "450.00", lease = "Lease 7",
                laboratory = "Core Lab North", project = "ACC";
};

// The header record as each generation of writers wrote it: the date after the remarks, the
// recovery columns after the date.
void WriteHeader(ExportWriter& w, const HeaderRecord& r, HeaderLayout layout) {
    // Very old layouts write no header fields at all.
    if (layout == HeaderLayout::None) return;
    // The first eight fields of every layout that has any: texts with Str, depths with Num.
    w.Str(r.uwi).Str(r.loggedBy).Num(r.top).Num(r.base).Str(r.onDepth).Str(r.slabbed).Str(r.qa).Str(r.remarks);
    if (layout == HeaderLayout::Eight) return;
    // The date follows the remarks in the record, although MemberLine and the stored rows list it
    // second.
    w.Timestamp(r.date);
    if (layout == HeaderLayout::WithDate) return;
    // The recovery, casing, lease, laboratory and project fields exist only in the full layout.
    w.Num(r.totalRecov).Num(r.calcRecov).Num(r.casing).Str(r.lease).Str(r.laboratory).Str(r.project);
}

// r and layout are captured by value, so the writer stays valid after a temporary HeaderRecord{}
// passed to Header has gone.
RecordWriter Header(const HeaderRecord& r, HeaderLayout layout) {
    return [=](ExportWriter& w) { WriteHeader(w, r, layout); };
}

// A date as the record reader leaves it; the all-zero date (NULL) as "-".
std::string DateText(const TIMESTAMP_STRUCT& t) {
    // A timestamp whose date and time fields are all zero is how a NULL date looks after reading,
    // and it is shown as "-".
    if (t.year == 0 && t.month == 0 && t.day == 0 && t.hour == 0 && t.minute == 0 && t.second == 0) return "-";
    return TimestampText(t);
}

// Every column of a header as an edited row holds it before its record is read.
void FillStoredHeader(CCoreHeaderSet& set) {
    // Every column gets a value a record would not carry ("old", 9, 2010-06-01). The expected rows
    // then show which columns a layout overwrote, which it kept, and which it cleared.
    for (CString* s : {&set.m_UWI, &set.m_LOGGED_BY, &set.m_ON_DEPTH_REMARK, &set.m_SLABBED, &set.m_QA,
                       &set.m_REMARKS, &set.m_WELL_LEASE, &set.m_LABORATORY, &set.m_PROJECT})
        *s = "old";
    for (CFixedNumber* n : {&set.m_TOP_DEPTH, &set.m_BASE_DEPTH, &set.m_TOTAL_CORE_RECOV, &set.m_CALC_CORE_RECOV,
                            &set.m_CASING_DEPTH})
        n->SetText("9");
    set.m_CORE_DATE = ExportWriter::MakeTimestamp(2010, 6, 1);
}

// ------------------------------------------------------------------ record layouts

TEST(CoreHeaderRecord, LayoutFollowsTheExportVersion) {
    // The full layout replaces every stored value with the record's own.
    const std::string full =
        "W1|2015-03-20 14:30:00|J. Smith|1500.50|1518.25|on depth|Y|N|Fractured limestone.|17.50|97.2|450.00|"
        "Lease 7|Core Lab North|ACC";
    const std::string withDate =
        "W1|2015-03-20 14:30:00|J. Smith|1500.50|1518.25|on depth|Y|N|Fractured limestone.|9|9|9|old|old|old";
    const std::string eight =
        "W1|2010-06-01 00:00:00|J. Smith|1500.50|1518.25|on depth|Y|N|Fractured limestone.|9|9|9|old|old|old";
    // Nothing read: every column emptied but the date.
    const std::string none = "|2010-06-01 00:00:00|||||||||||||";
    // row refers to one of the four strings above, which outlive the loop.
    struct Case {
        const char* version;
        HeaderLayout layout;
        const std::string& row;
    } cases[] = {
        {"2016.0.2.0", HeaderLayout::Full, full},
        {"10.0.0.0", HeaderLayout::Full, full},
        {"9.0.0.9", HeaderLayout::WithDate, withDate},
        {"7.1.0.0", HeaderLayout::WithDate, withDate},
        {"7.0.1.0", HeaderLayout::Eight, eight},
        {"7.0", HeaderLayout::Eight, eight},
        {"6.0", HeaderLayout::Eight, eight},
        {"5.2.0", HeaderLayout::Eight, eight},
        {"5.1.9", HeaderLayout::None, none},
        {"4.0", HeaderLayout::None, none},
        {"", HeaderLayout::None, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ExportWriter w;
        // Each version is paired with the layout its writers produced, so the reader must pick the
        // layout from m_strVersion alone.
        WriteHeader(w, HeaderRecord{}, c.layout);
        // A marker after the record. Reading it back afterwards proves the reader took exactly the
        // layout's fields, no fewer and no more.
        w.Str("next");
        CArchive ar(w.Bytes());
        CCoreHeaderSet set;
        // The version is set before Serialize because it decides how many fields are read.
        set.m_strVersion = c.version;
        FillStoredHeader(set);
        set.Serialize(ar);
        // MemberLine joins the set's members with '|' in column order.
        EXPECT_EQ(MemberLine(set), c.row);
        // Even the None layout, which reads nothing, leaves the marker as the next string.
        EXPECT_EQ(ar.ReadCString(), "next");
    }
}

// A date outside what the reader accepts is replaced by the all-zero date. The cases cover a year
// before 1900, 1900-01-01 itself, day 40, hour 25, minute 60, and an all-zero input.
TEST(CoreHeaderRecord, DateThatNeedsCorrectionBecomesNull) {
    struct Case {
        TIMESTAMP_STRUCT date;
        std::string stored;
    } cases[] = {
        {ExportWriter::MakeTimestamp(2015, 3, 20, 14, 30), "2015-03-20 14:30:00"},
        {ExportWriter::MakeTimestamp(1850, 3, 20), "-"},
        {ExportWriter::MakeTimestamp(1900, 1, 1), "-"},
        {ExportWriter::MakeTimestamp(2015, 3, 40), "-"},
        {ExportWriter::MakeTimestamp(2015, 3, 20, 25), "-"},
        {ExportWriter::MakeTimestamp(2015, 3, 20, 10, 60), "-"},
        {TIMESTAMP_STRUCT{}, "-"},
    };
    for (const auto& c : cases) {
        // DateText labels each case, so the all-zero input appears as "-" in a failure trace.
        SCOPED_TRACE(DateText(c.date));
        HeaderRecord r;
        r.date = c.date;
        ExportWriter w;
        // The full layout puts fields after the date, so the checks also show that rejecting a
        // date does not cut the record short.
        WriteHeader(w, r, HeaderLayout::Full);
        CArchive ar(w.Bytes());
        CCoreHeaderSet set;
        set.m_strVersion = "2016.0.2.0";
        set.Serialize(ar);
        EXPECT_EQ(DateText(set.m_CORE_DATE), c.stored);
        // The archive is fully consumed, even though the date was rejected.
        EXPECT_TRUE(ar.IsAtEnd());
    }
    // A stored date that an older record leaves alone is checked as well.
    CArchive empty(std::vector<unsigned char>{});
    CCoreHeaderSet set;
    set.m_strVersion = "4.0";
    set.m_CORE_DATE = ExportWriter::MakeTimestamp(1899, 12, 31);
    set.Serialize(empty);
    EXPECT_EQ(DateText(set.m_CORE_DATE), "-");
}

// REMARKS keeps all 5000 characters, while LOGGED_BY's 300 are cut to 255.
TEST(CoreHeaderRecord, RemarksKeepTheirLengthWhileOtherTextsAreCut) {
    HeaderRecord r;
    r.remarks = std::string(5000, 'r');
    r.loggedBy = std::string(300, 'l');
    ExportWriter w;
    WriteHeader(w, r, HeaderLayout::Full);
    CArchive ar(w.Bytes());
    CCoreHeaderSet set;
    set.m_strVersion = "2016.0.2.0";
    // Here the set describes its columns and the archive is pointed at the set before reading. The
    // other record tests do neither, and none of them checks lengths.
    set.DescribeColumns();
    ar.m_pRecordset = &set;
    set.Serialize(ar);
    EXPECT_EQ(set.m_REMARKS.size(), 5000u);
    EXPECT_EQ(set.m_LOGGED_BY, std::string(255, 'l'));
    EXPECT_TRUE(ar.IsAtEnd());
}

// Boxes and rows: all their fields in column order from 7.0 on, none before.
TEST(CoreBoxAndRowRecords, ReadFromSevenOnAndNothingBefore) {
    // "1503.250" keeps its trailing zero in the member line, because the reader stores the
    // number's text as read.
    const std::vector<std::string> box = {"W1", "1", "2", "1500.5", "1503.250", "3"};
    const std::vector<std::string> row = {"W1", "4", "1", "2", "1500.5", "1503.25", "1500.50", "1501.0"};
    // Reading starts at 7.0, whether written as two parts or four. Anything below it, and an empty
    // version, reads nothing.
    struct Case {
        const char* version;
        bool read;
    } cases[] = {
        {"2016.0.2.0", true}, {"7.0", true},   {"7.0.0.0", true}, {"12.0.0.0", true},
        {"6.9.9.9", false},   {"6.0.2.0", false}, {"5.0", false},  {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        {
            // For a version that reads nothing, only the marker is written. The reader must not
            // take it as the record's UWI.
            ExportWriter w;
            if (c.read) Fields(w, box);
            w.Str("next");
            CArchive ar(w.Bytes());
            CCoreBoxSet set;
            set.m_strVersion = c.version;
            set.m_UWI = "old";
            for (CFixedNumber* n : {&set.m_BOX_NUMBER, &set.m_CORE_NUMBER, &set.m_CORE_TOP_DEPTH,
                                    &set.m_CORE_BASE_DEPTH, &set.m_ROW_NUMBER})
                n->SetText("9");
            set.Serialize(ar);
            // When nothing is read, every member is emptied: the "old" UWI and all the 9s.
            EXPECT_EQ(MemberLine(set), c.read ? "W1|1|2|1500.5|1503.250|3" : "|||||");
            EXPECT_EQ(ar.ReadCString(), "next");
        }
        {
            ExportWriter w;
            if (c.read) Fields(w, row);
            w.Str("next");
            CArchive ar(w.Bytes());
            // Row records follow the same version rule as box records, with eight fields instead
            // of six.
            CCoreRowSet set;
            set.m_strVersion = c.version;
            set.m_UWI = "old";
            for (CFixedNumber* n : {&set.m_ROW_NUMBER, &set.m_BOX_NUMBER, &set.m_CORE_NUMBER, &set.m_CORE_TOP_DEPTH,
                                    &set.m_CORE_BASE_DEPTH, &set.m_ROW_TOP_DEPTH, &set.m_ROW_BASE_DEPTH})
                n->SetText("9");
            set.Serialize(ar);
            EXPECT_EQ(MemberLine(set), c.read ? "W1|4|1|2|1500.5|1503.25|1500.50|1501.0" : "|||||||");
            EXPECT_EQ(ar.ReadCString(), "next");
        }
    }
}

// Two row records back to back in one archive. Each Serialize takes exactly eight fields, and the
// second replaces every member of the first.
TEST(CoreBoxAndRowRecords, RowRecordsFollowEachOther) {
    ExportWriter w;
    Fields(w, {"W1", "1", "1", "1", "1500.5", "1503.25", "1500.50", "1501.0"});
    Fields(w, {"W1", "2", "1", "1", "1500.5", "1503.25", "1501.00", "1502.0"});
    CArchive ar(w.Bytes());
    CCoreRowSet set;
    set.m_strVersion = "7.0";
    set.Serialize(ar);
    EXPECT_EQ(MemberLine(set), "W1|1|1|1|1500.5|1503.25|1500.50|1501.0");
    set.Serialize(ar);
    EXPECT_EQ(MemberLine(set), "W1|2|1|1|1500.5|1503.25|1501.00|1502.0");
    EXPECT_TRUE(ar.IsAtEnd());
}

// ------------------------------------------------------------------ key filters

TEST(CoreKeyFilters, HeaderAndRowNameTheWellAndTheirPlaceInIt) {
    // One set per class, the cases in order: a later record's filter replaces the earlier one.
    struct Case {
        const char* uwi;
        const char* filter;
    } cases[] = {
        {"W", "UWI = 'W'"},
        {"O'Neil", "UWI = 'O'Neil'"},
        {"", ""},
        {"100/01-02-003-04W5/00", "UWI = '100/01-02-003-04W5/00'"},
    };
    // header has a TOP_DEPTH, and row has core and row numbers but no box number. So the row
    // filter shows an empty BOX_NUMBER term.
    CCoreHeaderSet header;
    CCoreRowSet row;
    header.m_TOP_DEPTH.SetText("1500");
    row.m_CORE_NUMBER.SetText("1");
    row.m_ROW_NUMBER.SetText("3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uwi);
        // A case counts as keyed only when its UWI is non-empty. The quote inside O'Neil does not
        // matter.
        const bool keyed = *c.uwi != '\0';
        header.m_UWI = c.uwi;
        // The header key is the well and the top depth. An empty UWI gives no key at all, even
        // though the depth is set.
        EXPECT_EQ(BuildKeyText(header), keyed ? std::string(c.filter) + " AND TOP_DEPTH = 1500" : "");
        // After an empty-UWI case the stored filter is empty again, so a keyless record does not
        // inherit the previous record's filter.
        EXPECT_EQ(header.m_strKeyFilter.IsEmpty(), !keyed);
        row.m_UWI = c.uwi;
        EXPECT_EQ(BuildKeyText(row),
                  keyed ? std::string(c.filter) + " AND CORE_NUMBER = 1 AND BOX_NUMBER =  AND ROW_NUMBER = 3" : "");
        EXPECT_EQ(row.m_strKeyFilter.IsEmpty(), !keyed);
    }
    // Calling BuildUwiKeyFilter twice on one CFilter leaves only the second UWI, not two terms.
    CFilter shared;
    BuildUwiKeyFilter(shared, "W");
    BuildUwiKeyFilter(shared, "V");
    EXPECT_EQ(shared.ToString(), "UWI = 'V'");
}

// The top depth joins the well only when it is not negative. Without a well, a usable depth makes
// the filter "1 = 2", which matches no row. A negative depth and no well give no filter.
TEST(CoreKeyFilters, BoxAddsTheTopDepthWhenItIsNotNegative) {
    struct Case {
        const char* uwi;
        const char* top;
        const char* filter;
        bool matchesNothing;
    } cases[] = {
        // The box number takes no part.
        {"W", "1234.5", "UWI = 'W' AND CORE_TOP_DEPTH = 1234.5", false},
        {"W", "0", "UWI = 'W' AND CORE_TOP_DEPTH = 0", false},
        {"W", "1500.50", "UWI = 'W' AND CORE_TOP_DEPTH = 1500.50", false},
        // An empty depth counts as 0; its term names the box stored without a depth.
        {"W", "", "UWI = 'W' AND CORE_TOP_DEPTH = ", false},
        {"W", "-0.5", "UWI = 'W'", false},
        {"O'Neil", "12", "UWI = 'O'Neil' AND CORE_TOP_DEPTH = 12", false},
        // Without a UWI the depth alone would name another well's box.
        {"", "3", "1 = 2", true},
        {"", "", "1 = 2", true},
        {"", "-3", "", false},
    };
    // The box number is set to 2 for every case, yet no filter mentions it.
    CCoreBoxSet set;
    set.m_BOX_NUMBER.m_strText = "2";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uwi) + " / " + c.top);
        set.m_UWI = c.uwi;
        set.m_CORE_TOP_DEPTH.m_strText = c.top;  // as the record reader leaves it
        // -0.5 drops the depth term and keeps only the UWI term, so the filter then covers the
        // whole well.
        EXPECT_EQ(BuildKeyText(set), c.filter);
        // MatchesNothing is true exactly for the "1 = 2" cases. The empty filter of the last case
        // is a different result.
        EXPECT_EQ(set.m_strKeyFilter.MatchesNothing(), c.matchesNothing);
    }
}

// The stored value and the text disagree on purpose. The filter follows the text: -7 with text 25
// keys on 25, and 25 with text -2 drops the depth.
TEST(CoreKeyFilters, BoxDepthIsJudgedByItsText) {
    // The record reader leaves the previous row's value behind; the depth read decides.
    CCoreBoxSet set;
    set.m_UWI = "W";
    set.m_CORE_TOP_DEPTH.SetValue(-7);
    set.m_CORE_TOP_DEPTH.m_strText = "25";
    set.m_BOX_NUMBER.m_strText = "1";
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W' AND CORE_TOP_DEPTH = 25");
    set.m_CORE_TOP_DEPTH.SetValue(25);
    set.m_CORE_TOP_DEPTH.m_strText = "-2";
    EXPECT_EQ(BuildKeyText(set), "UWI = 'W'");
}

// ------------------------------------------------------------------ sections merged into the databases

class CoreTablesTest : public TableTest {
protected:
    // A header row with values no test record carries: old texts, depths 1500.5 and 2.5,
    // recoveries 11 to 13. These show whether a merge touched it.
    void SeedHeader(const std::string& uwi, const TIMESTAMP_STRUCT& date) {
        Db().ExecuteSQL("INSERT INTO TQ_CORE_HEADER (UWI, CORE_DATE, LOGGED_BY, TOP_DEPTH, BASE_DEPTH, "
                        "ON_DEPTH_REMARK, SLABBED, QA, REMARKS, TOTAL_CORE_RECOV, CALC_CORE_RECOV, CASING_DEPTH, "
                        "WELL_LEASE, LABORATORY, PROJECT) VALUES (?, ?, 'old logger', 1500.5, 2.5, 'old', 'old', "
                        "'old', 'old remarks', 11, 12, 13, 'old lease', 'old lab', 'old project')",
                        {SqlValue::MakeText(uwi), SqlValue::MakeTimestamp(date)});
    }

    // Core number 1 and row number 3 are fixed, so a seeded box differs from another by well, box
    // number and depths only.
    void SeedBox(const std::string& uwi, const std::string& box, const std::string& top, const std::string& base) {
        Db().ExecuteSQL("INSERT INTO TQ_CORE_BOX_DATA (UWI, BOX_NUMBER, CORE_NUMBER, CORE_TOP_DEPTH, "
                        "CORE_BASE_DEPTH, ROW_NUMBER) VALUES (?, ?, 1, ?, ?, 3)",
                        {SqlValue::MakeText(uwi), SqlValue::MakeNumber(box), SqlValue::MakeNumber(top),
                         SqlValue::MakeNumber(base)});
    }

    // Every seeded row sits in box 1 of core 1, with depths 10 to 20 and 10 to 11. Only the well
    // and the row number vary.
    void SeedRow(const std::string& uwi, const std::string& row) {
        Db().ExecuteSQL("INSERT INTO TQ_CORE_ROW_DATA (UWI, ROW_NUMBER, BOX_NUMBER, CORE_NUMBER, CORE_TOP_DEPTH, "
                        "CORE_BASE_DEPTH, ROW_TOP_DEPTH, ROW_BASE_DEPTH) VALUES (?, ?, 1, 1, 10, 20, 10, 11)",
                        {SqlValue::MakeText(uwi), SqlValue::MakeNumber(row)});
    }
};

// Each section runs a DELETE for W1 before its records. W1's seeded rows disappear while X9's
// stay, and the two new W1 records of each kind are added.
TEST_P(CoreTablesTest, CurrentLayoutsReplaceTheWellsRows) {
    SeedHeader("W1", ExportWriter::MakeTimestamp(2001, 1, 1));
    SeedHeader("X9", ExportWriter::MakeTimestamp(2002, 2, 2));
    SeedBox("W1", "7", "1", "2");
    SeedBox("X9", "7", "1", "2");
    SeedRow("W1", "7");
    SeedRow("X9", "7");

    // The second header differs in top depth and date. Its 3000-character remarks must survive
    // storage, and its empty total recovery must be stored as NULL.
    HeaderRecord second;
    second.top = "1600";
    second.remarks = std::string(3000, 'x');
    second.date = ExportWriter::MakeTimestamp(2016, 1, 2);
    second.totalRecov = "";
    ASSERT_TRUE(Merge<CCoreHeaderSet>("2016.0.2.0", "INSERT", 2,
                                      Records({Header(HeaderRecord{}, HeaderLayout::Full),
                                               Header(second, HeaderLayout::Full)}),
                                      "DELETE FROM TQ_CORE_HEADER WHERE UWI = 'W1'"))
        << m_error;
    ASSERT_TRUE(Merge<CCoreBoxSet>("2016.0.2.0", "INSERT", 2,
                                   Records({Fields({"W1", "1", "1", "1500.5", "1503.250", "3"}),
                                            Fields({"W1", "2", "1", "1510", "1513.00", "3"})}),
                                   "DELETE FROM TQ_CORE_BOX_DATA WHERE UWI = 'W1'"))
        << m_error;
    ASSERT_TRUE(Merge<CCoreRowSet>("2016.0.2.0", "INSERT", 2,
                                   Records({Fields({"W1", "1", "1", "1", "1500.5", "1503.25", "1500.50", "1501.0"}),
                                            Fields({"W1", "2", "1", "1", "1500.5", "1503.25", "1501.00", "1502.0"})}),
                                   "DELETE FROM TQ_CORE_ROW_DATA WHERE UWI = 'W1'"))
        << m_error;

    EXPECT_EQ(Lines<CCoreHeaderSet>(),
              (std::vector<std::string>{
                  "W1|2015-03-20 14:30:00|J. Smith|1500.5|1518.25|on depth|Y|N|Fractured limestone.|17.5|97.2|450|"
                  "Lease 7|Core Lab North|ACC",
                  "W1|2016-01-02 00:00:00|J. Smith|1600|1518.25|on depth|Y|N|" + std::string(3000, 'x') +
                      "|<null>|97.2|450|Lease 7|Core Lab North|ACC",
                  "X9|2002-02-02 00:00:00|old logger|1500.5|2.5|old|old|old|old remarks|11|12|13|old lease|old lab|"
                  "old project"}));
    // The boxes lose their trailing zeros in the same way: 1503.250 becomes 1503.25, and 1513.00
    // becomes 1513.
    EXPECT_EQ(Lines<CCoreBoxSet>(), (std::vector<std::string>{"W1|1|1|1500.5|1503.25|3",
                                                                        "W1|2|1|1510|1513|3", "X9|7|1|1|2|3"}));
    EXPECT_EQ(Lines<CCoreRowSet>(),
              (std::vector<std::string>{"W1|1|1|1|1500.5|1503.25|1500.5|1501", "W1|2|1|1|1500.5|1503.25|1501|1502",
                                        "X9|7|1|1|10|20|10|11"}));
}

TEST_P(CoreTablesTest, OlderLayoutsAddWhatTheyCarry) {
    // An eight-field header inserted from a 6.0 file has NULL in every column it does not carry,
    // the date included.
    ASSERT_TRUE(Merge<CCoreHeaderSet>("6.0", "INSERT", 1, Header(HeaderRecord{}, HeaderLayout::Eight),
                                      "DELETE FROM TQ_CORE_HEADER WHERE UWI = 'W1'"))
        << m_error;
    EXPECT_EQ(Lines<CCoreHeaderSet>(),
              (std::vector<std::string>{"W1|<null>|J. Smith|1500.5|1518.25|on depth|Y|N|Fractured limestone.|<null>|"
                                        "<null>|<null>|<null>|<null>|<null>"}));

    // Before 7.0 a box or row record holds no field: nothing of the stream is read for it and
    // nothing is stored, and the next section follows.
    for (const char* version : {"6.0.2.0", "5.0"}) {
        SCOPED_TRACE(version);
        // The writer adds nothing, yet the section claims two records. Box records before 7.0
        // consume nothing, so the merge still succeeds and stores no row.
        ASSERT_TRUE(Merge<CCoreBoxSet>(version, "INSERT", 2, [](ExportWriter&) {}, "DELETE FROM TQ_CORE_BOX_DATA"))
            << m_error;
        EXPECT_THAT(Lines<CCoreBoxSet>(), ::testing::IsEmpty());

        // A row section with one record and no fields, followed by the next section's "[TABLE]"
        // marker. MergeSection must leave the marker in place.
        ExportWriter rows = SectionOf(CCoreRowSet::kTableName, "INSERT", 1, [](ExportWriter&) {},
                                      "DELETE FROM TQ_CORE_ROW_DATA");
        rows.Str("[TABLE]");
        CCoreRowSet rowSet(&Db());
        ASSERT_TRUE(MergeSection(rowSet, version, rows)) << m_error;
        EXPECT_EQ(m_rest, 8u);  // the next section's marker is still there
        EXPECT_THAT(Lines<CCoreRowSet>(), ::testing::IsEmpty());
    }
}

// An update changes only the columns its layout carries. Columns an older layout lacks keep their
// stored values, whereas an insert leaves them NULL.
TEST_P(CoreTablesTest, UpdateKeepsTheColumnsAnOlderHeaderLacks) {
    const std::string stored =
        "W1|2010-06-01 00:00:00|old logger|1500.5|2.5|old|old|old|old remarks|11|12|13|old lease|old lab|old project";
    struct Case {
        const char* version;
        HeaderLayout layout;
        std::vector<std::string> rows;
    } cases[] = {
        {"2016.0.2.0", HeaderLayout::Full,
         {"W1|2015-03-20 14:30:00|J. Smith|1500.5|1518.25|on depth|Y|N|Fractured limestone.|17.5|97.2|450|Lease 7|"
          "Core Lab North|ACC"}},
        {"9.0.0.9", HeaderLayout::WithDate,
         {"W1|2015-03-20 14:30:00|J. Smith|1500.5|1518.25|on depth|Y|N|Fractured limestone.|11|12|13|old lease|"
          "old lab|old project"}},
        {"6.0", HeaderLayout::Eight,
         {"W1|2010-06-01 00:00:00|J. Smith|1500.5|1518.25|on depth|Y|N|Fractured limestone.|11|12|13|old lease|"
          "old lab|old project"}},
        // Nothing read: nothing stored, and the stored row stays as it was.
        {"4.0", HeaderLayout::None, {stored}},
    };
    // Each case starts from one seeded W1 header dated 2010-06-01.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_CORE_HEADER");
        SeedHeader("W1", ExportWriter::MakeTimestamp(2010, 6, 1));
        ASSERT_TRUE(Merge<CCoreHeaderSet>(c.version, "UPDATE", 1, Header(HeaderRecord{}, c.layout))) << m_error;
        EXPECT_EQ(Lines<CCoreHeaderSet>(), c.rows);
    }
}

TEST_P(CoreTablesTest, HeaderDateThatNeedsCorrectionIsStoredAsNull) {
    HeaderRecord bad;
    bad.date = ExportWriter::MakeTimestamp(1850, 1, 1);
    for (const char* mode : {"INSERT", "UPDATE"}) {
        SCOPED_TRACE(mode);
        Db().ExecuteSQL("DELETE FROM TQ_CORE_HEADER");
        SeedHeader("W1", ExportWriter::MakeTimestamp(2010, 6, 1));
        ASSERT_TRUE(Merge<CCoreHeaderSet>("7.1.0.0", mode, 1, Header(bad, HeaderLayout::WithDate),
                                          "DELETE FROM TQ_CORE_HEADER WHERE UWI = 'W1'"))
            << m_error;
        EXPECT_EQ(Db().QueryColumn("SELECT CORE_DATE FROM TQ_CORE_HEADER"),
                  (std::vector<std::optional<std::string>>{std::nullopt}));
    }
}

// A box update is matched by well and top depth: 1500.50 reaches the box stored at 1500.5, and box
// number 5 replaces 2 at 1510. Records with no well or no depth are added. X9's box is untouched.
TEST_P(CoreTablesTest, UpdatedBoxesAreFoundByWellAndTopDepth) {
    SeedBox("W1", "1", "1500.5", "1503.25");
    SeedBox("W1", "2", "1510", "1513");
    SeedBox("X9", "7", "3", "4");
    ASSERT_TRUE(Merge<CCoreBoxSet>("7.0", "UPDATE", 5,
                                   Records({Fields({"W1", "1", "2", "1500.50", "1504", "4"}),  // the box at 1500.5
                                            // numbered afresh: still the box at its depth, none beside it
                                            Fields({"W1", "5", "1", "1510", "1513", "3"}),
                                            Fields({"W1", "3", "1", "1520", "1523", "3"}),  // a new depth
                                            // no well: never another well's box
                                            Fields({"", "8", "1", "3", "4", "2"}),
                                            // no depth: the box stored without one, of which there is none
                                            Fields({"W1", "9", "1", "", "", "1"})})))
        << m_error;
    // The well-less box is stored with a NULL UWI, and the depth-less one with NULL depths. Both
    // are new rows, not edits.
    EXPECT_EQ(Lines<CCoreBoxSet>(),
              (std::vector<std::string>{"<null>|8|1|3|4|2", "W1|1|2|1500.5|1504|4", "W1|3|1|1520|1523|3",
                                        "W1|5|1|1510|1513|3", "W1|9|1|<null>|<null>|1", "X9|7|1|3|4|3"}));
}

// A row is matched by well, core, box and row number. The record for row 1 of box 2 misses the
// seeded row 1 of box 1 and is added beside it. Row 2 of box 1 is edited. W2 is new.
TEST_P(CoreTablesTest, UpdatedRowsAreFoundByTheirWellCoreBoxAndRow) {
    SeedRow("W1", "1");
    SeedRow("W1", "2");
    SeedRow("X9", "1");
    ASSERT_TRUE(Merge<CCoreRowSet>("2016.0.2.0", "UPDATE", 3,
                                   Records({Fields({"W1", "2", "1", "1", "1500", "1510", "1500", "1501"}),
                                            Fields({"W1", "1", "2", "1", "1500", "1510", "1501", "1502"}),
                                            Fields({"W2", "1", "1", "1", "10", "20", "10", "11"})})))
        << m_error;
    // Seeded W1 row 1 keeps its 10/20/10/11 depths, so the box-2 record did not overwrite it.
    EXPECT_EQ(Lines<CCoreRowSet>(),
              (std::vector<std::string>{"W1|1|1|1|10|20|10|11", "W1|1|2|1|1500|1510|1501|1502",
                                        "W1|2|1|1|1500|1510|1500|1501", "W2|1|1|1|10|20|10|11",
                                        "X9|1|1|1|10|20|10|11"}));
}

// Binds every TEST_P of CoreTablesTest to each backend.
INSTANTIATE_TEST_SUITE_P(Backends, CoreTablesTest, FERRUND_BACKENDS, PrintBackend);

// ------------------------------------------------------------------ the sample files

class CoreSampleTest : public ReaderFixture, public TableTest {
protected:
    // TableTest::SetUp runs first so that Db() exists. The reader is then given that database, the
    // database kind, the units and the password before any import.
    void SetUp() override {
        TableTest::SetUp();
        m_reader.m_pDatabase = &Db();
        m_reader.m_strDbKind = "MICROSOFT JET";
        m_reader.m_strDbUnits = "M";
        m_reader.m_strPassword = kExportPassword;
    }
    // A single reader per test. Each sample import changes only its file path.
    CImportExport m_reader;
};

// Two sample files are imported into the same database. Their cores must all be present, each
// under its own UWI.
TEST_P(CoreSampleTest, SamplesStoreTheirCores) {
    struct Sample {
        const char* file;
        const char* uwi;
        // Each header string starts with the '|' that follows the UWI, so the UWI can be prefixed
        // to it.
        const char* header;  // after the UWI
    } samples[] = {
        {"well-core-2016.exp", "100/01-02-003-04W5/00",
         "|2015-03-20 14:00:00|J. Smith|1500.5|1518.25|on depth|Y|N|Core 1, fractured limestone.|17.5|97.2|450|"
         "Lease 7|Core Lab North|ACC"},
        // A 7.0 header has neither the date nor the recovery columns.
        {"well-core-7.0-zipcrypto.exp", "ACC-C-70",
         "|<null>|J. Smith|1500.5|1518.25|on depth|Y|N|Core 1, fractured limestone.|<null>|<null>|<null>|<null>|"
         "<null>|<null>"},
    };
    std::vector<std::string> headers, boxes, rows;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.file);
        // FERRUND_TEST_DATA_DIR gives the directory of the sample files.
        m_reader.m_strExpFile = std::string(FERRUND_TEST_DATA_DIR) + "/samples/" + s.file;
        CString error;
        // Any result other than kImported fails the test and prints the reader's error text.
        ASSERT_EQ(m_reader.ImportFile(false, true, &error), CImportExport::kImported) << error;
        const std::string u = s.uwi;
        headers.push_back(u + s.header);
        // Both samples hold two boxes and three rows with the same values, so only the UWI tells
        // them apart.
        for (const char* b : {"|1|1|1500.5|1503.25|3", "|2|1|1510|1513|3"}) boxes.push_back(u + b);
        for (const char* r : {"|1|1|1|1500.5|1503.25|1500.5|1501", "|2|1|1|1500.5|1503.25|1501|1502",
                              "|3|1|1|1500.5|1503.25|1502|1503"})
            rows.push_back(u + r);
    }
    // The expectations are sorted to match the ascending text order in which Lines returns rows
    // throughout this file.
    for (auto* v : {&headers, &boxes, &rows}) std::sort(v->begin(), v->end());
    EXPECT_EQ(Lines<CCoreHeaderSet>(), headers);
    EXPECT_EQ(Lines<CCoreBoxSet>(), boxes);
    EXPECT_EQ(Lines<CCoreRowSet>(), rows);
    // A clean import shows no message box.
    EXPECT_TRUE(m_boxes.Empty());
}

// Binds the sample test to each backend, so both samples are imported into every database.
INSTANTIATE_TEST_SUITE_P(Backends, CoreSampleTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
