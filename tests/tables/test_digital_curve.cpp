// Digital curves: samples in the row (MICROSOFT JET, ORACLE) or in digit rows (SYBASE), the
// ORACLE curve IDs and UWI, and the key filter.
#include "tables/core/digital_curve.h"

#include "table_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Curve holds one curve record's values in file order. Its defaults let a brace list with only UWI
// and ID write units API, depth units M, null value -999.25, an empty remark and no samples.
struct Curve {
    Curve(std::string uwi_, std::string id_, std::string units_ = "API", std::string depthUnits_ = "M",
          std::string nullValue_ = "-999.25", std::string remark_ = "", std::vector<unsigned char> samples_ = {})
        : uwi(std::move(uwi_)), id(std::move(id_)), units(std::move(units_)), depthUnits(std::move(depthUnits_)),
          nullValue(std::move(nullValue_)), remark(std::move(remark_)), samples(std::move(samples_)) {}
    std::string uwi, id, units, depthUnits, nullValue, remark;
    std::vector<unsigned char> samples;
};

// Fields are written in the order the set reads them: five texts and the null value as a number,
// then the samples as a long binary. An empty null value, remark or sample block is stored as
// <null>.
void WriteCurve(ExportWriter& w, const Curve& c) {
    w.Str(c.uwi).Str(c.id).Str(c.units).Str(c.depthUnits).Num(c.nullValue).Str(c.remark).LongBinary(c.samples);
}

// The lambda takes the vector by move, so the RecordWriter owns its curves after the caller's
// vector has gone.
RecordWriter Curves(std::vector<Curve> curves) {
    return [curves = std::move(curves)](ExportWriter& w) {
        for (const Curve& c : curves) WriteCurve(w, c);
    };
}

class DigitalCurveTest : public TableTest {
protected:
    // The kind is set before the merge. The section's record count is the number of curves passed,
    // so every curve in the list is read.
    bool MergeCurves(CDigitalCurveSet& set, const std::string& kind, const std::string& mode,
                     const std::vector<Curve>& curves) {
        set.m_strDbKind = kind;
        return Merge(set, "2016.0.2.0", mode, static_cast<uint16_t>(curves.size()), Curves(curves));
    }

    // The curve rows as "UWI|ID|UNITS|...|<n bytes>", sorted.
    std::vector<std::string> CurveRows() { return Lines<CDigitalCurveSet>(); }

    // The digit rows of a curve as "SEQ_NO:<bytes>", in SEQ_NO order.
    std::vector<std::string> DigitRows(const std::string& uwi, const std::string& curve) {
        // Only the digit rows of the given well and curve are opened. Each row is collected as its
        // SEQ_NO and the length of its DIGITS bytes.
        CDigitalCurveDigitSet set(&Db());
        set.m_strFilter.Clear().AddText("UWI", uwi).AddText("CURVE_ID", curve);
        std::vector<std::pair<int, std::string>> rows;
        EXPECT_TRUE(set.Open(CRecordset::snapshot));
        for (; !set.IsEOF(); set.MoveNext())
            rows.emplace_back(static_cast<int>(set.m_SEQ_NO.GetValue(0)),
                              set.m_SEQ_NO.m_strText + ":" + std::to_string(BytesOfBinary(set.m_DIGITS).size()));
        // The pairs sort by the numeric SEQ_NO, so sequence 10 would come after 9 rather than
        // after 1.
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> out;
        for (auto& r : rows) out.push_back(r.second);
        return out;
    }

    void SeedDigitRow(const std::string& uwi, const std::string& curve, int seq, size_t bytes) {
        // The row is written directly by SQL, not through the set. It can therefore stand for rows
        // left by an earlier import that a merge must remove or keep.
        Exec("INSERT INTO TQ_DIGITAL_CURVE_DIGIT (UWI, CURVE_ID, SEQ_NO, DIGITS) VALUES (?, ?, ?, ?)",
             {SqlValue::MakeText(uwi), SqlValue::MakeText(curve), SqlValue::MakeNumber(std::to_string(seq)),
              SqlValue::MakeBinary(SampleBytes(bytes, 9))});
    }

    // The samples stored in the DIGITS column of one curve row.
    std::vector<unsigned char> RowSamples(const std::string& uwi, const std::string& id) {
        CDigitalCurveSet set(&Db());
        set.m_strFilter.Clear().AddText("UWI", uwi).AddText("ID", id);
        EXPECT_TRUE(set.Open(CRecordset::snapshot));
        // With no matching row an empty vector is returned, the same as for a curve stored without
        // samples.
        if (set.IsEOF()) return {};
        return BytesOfBinary(set.m_DIGITS);
    }
};

TEST_P(DigitalCurveTest, JetAndOracleKeepTheSamplesInTheRow) {
    // 70000 bytes is more than two 30000-byte digit pieces, yet these kinds keep the whole block
    // in the curve row.
    const auto gr = SampleBytes(70000, 2);
    for (const char* kind : {"MICROSOFT JET", "ORACLE"}) {
        SCOPED_TRACE(kind);
        Exec("DELETE FROM TQ_DIGITAL_CURVE");
        CDigitalCurveSet set(&Db());
        // The well UWI equals the file's, so ORACLE's UWI substitution leaves the rows unchanged
        // here.
        set.m_strWellUWI = "W1";
        ASSERT_TRUE(MergeCurves(set, kind, "INSERT",
                                {{"W1", "GR", "API", "M", "-999.25", "gamma", gr}, {"W1", "SP", "MV", "FT", "", "", {}}}))
            << m_error;
        EXPECT_EQ(m_rest, 0u);
        // SP's empty null value, remark and samples are each stored as <null>.
        EXPECT_EQ(CurveRows(), (std::vector<std::string>{"W1|GR|API|M|-999.25|gamma|<70000 bytes>",
                                                         "W1|SP|MV|FT|<null>|<null>|<null>"}));
        EXPECT_EQ(RowSamples("W1", "GR"), gr);
        EXPECT_EQ(Count("TQ_DIGITAL_CURVE_DIGIT"), 0u);
    }
}

// IDs are upper-cased, and each clash appends the next counter to the current candidate. For the
// third record, GR clashes, GR1 clashes, and GR12 is free. For the fifth, GR1 clashes and GR11 is
// free. The list keeps the records' order.
TEST_P(DigitalCurveTest, OracleMakesCurveIdsUniqueWithinTheSection) {
    CDigitalCurveSet set(&Db());
    set.m_strWellUWI = "W1";
    ASSERT_TRUE(MergeCurves(set, "ORACLE", "INSERT",
                            {{"W1", "GR"}, {"W1", "gr"}, {"W1", "GR"}, {"W1", "sp"}, {"W1", "GR1"}}))
        << m_error;
    // The fifth curve was already GR1 and now clashes with the second.
    EXPECT_EQ(set.m_arrCurveIds, (std::vector<CString>{"GR", "GR1", "GR12", "SP", "GR11"}));
    // The table rows carry the changed IDs, not the IDs as read.
    EXPECT_EQ(Column("SELECT ID FROM TQ_DIGITAL_CURVE ORDER BY ID"),
              (std::vector<std::string>{"GR", "GR1", "GR11", "GR12", "SP"}));

    // A new section starts with an empty list.
    CDigitalCurveSet next(&Db());
    next.m_strWellUWI = "W2";
    // gr becomes plain GR even though the table already holds GR from the previous section. Only
    // the set's own list counts as a clash.
    ASSERT_TRUE(MergeCurves(next, "ORACLE", "INSERT", {{"W2", "gr"}})) << m_error;
    EXPECT_EQ(next.m_arrCurveIds, std::vector<CString>{"GR"});
}

TEST_P(DigitalCurveTest, OracleCurvesTakeTheUwiOfTheFilesWellRow) {
    struct Case {
        const char* name;
        std::string wellUwi;
        std::string stored;
    } cases[] = {
        {"well row imported", "WELL-9", "WELL-9"},
        // No well row before the curves: the file's UWI is all there is.
        {"no well row", "", "w-9 as written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM TQ_DIGITAL_CURVE");
        CDigitalCurveSet set(&Db());
        // An empty well UWI stands for a file in which no well row came before the curves.
        set.m_strWellUWI = c.wellUwi;
        ASSERT_TRUE(MergeCurves(set, "ORACLE", "INSERT", {{"w-9 as written", "GR"}})) << m_error;
        EXPECT_EQ(Column("SELECT UWI FROM TQ_DIGITAL_CURVE"), std::vector<std::string>{c.stored});
    }
    // Other kinds store the UWI as read.
    Exec("DELETE FROM TQ_DIGITAL_CURVE");
    CDigitalCurveSet jet(&Db());
    jet.m_strWellUWI = "WELL-9";
    // With a well UWI set, MICROSOFT JET still keeps both the file's UWI and the lower-case ID.
    ASSERT_TRUE(MergeCurves(jet, "MICROSOFT JET", "INSERT", {{"w-9", "gr"}})) << m_error;
    EXPECT_EQ(Column("SELECT UWI || '/' || ID FROM TQ_DIGITAL_CURVE"), std::vector<std::string>{"w-9/gr"});
}

// The update mode reads each record twice; the second reading must not count the first one's
// ID as a repeat, or every curve would be stored with a counter.
TEST_P(DigitalCurveTest, OracleUpdateSectionEditsAndAddsUnderTheFirstReadsId) {
    Exec("INSERT INTO TQ_DIGITAL_CURVE (UWI, ID, UNITS) VALUES ('W1', 'GR', 'old')");
    CDigitalCurveSet set(&Db());
    set.m_strWellUWI = "W1";
    // The first gr finds the existing GR row and edits its units to new. NEW is added. The third
    // record's gr clashes with the first's GR, so it is added as GR1 with units third.
    ASSERT_TRUE(MergeCurves(set, "ORACLE", "UPDATE",
                            {{"W1", "gr", "new"}, {"W1", "NEW", "n"}, {"W1", "gr", "third"}}))
        << m_error;
    EXPECT_EQ(set.m_arrCurveIds, (std::vector<CString>{"GR", "NEW", "GR1"}));
    EXPECT_EQ(Column("SELECT ID || '/' || UNITS FROM TQ_DIGITAL_CURVE ORDER BY ID"),
              (std::vector<std::string>{"GR/new", "GR1/third", "NEW/n"}));
}

TEST_P(DigitalCurveTest, JetUpdateSectionFindsItsRowByUwiAndId) {
    // Both wells have a curve G'R, so only a key holding the UWI as well as the ID edits O'Neil 1
    // alone.
    Exec("INSERT INTO TQ_DIGITAL_CURVE (UWI, ID, UNITS) VALUES ('O''Neil 1', 'G''R', 'old')");
    Exec("INSERT INTO TQ_DIGITAL_CURVE (UWI, ID, UNITS) VALUES ('O''Neil 2', 'G''R', 'other well')");
    CDigitalCurveSet set(&Db());
    ASSERT_TRUE(MergeCurves(set, "MICROSOFT JET", "UPDATE",
                            {{"O'Neil 1", "G'R", "new", "M", "", "", SampleBytes(10)}, {"O'Neil 1", "", "no key"}}))
        << m_error;
    // A record without an ID has no key and is added.
    EXPECT_EQ(CurveRows(), (std::vector<std::string>{"O'Neil 1|<null>|no key|M|-999.25|<null>|<null>",
                                                     "O'Neil 1|G'R|new|M|<null>|<null>|<10 bytes>",
                                                     "O'Neil 2|G'R|other well|<null>|<null>|<null>|<null>"}));
}

TEST_P(DigitalCurveTest, SybaseCutsTheSamplesIntoDigitRows) {
    SeedDigitRow("W1", "GR", 4, 100);   // left from an earlier import of GR
    SeedDigitRow("W1", "SP", 1, 100);   // SP comes without samples this time
    SeedDigitRow("W2", "GR", 1, 100);   // another well's curve of the same name
    const auto gr = SampleBytes(65000, 3);
    CDigitalCurveSet set(&Db());
    // The old GR row at SEQ_NO 4 and the old SP row are expected to be gone, while W2's GR row
    // stays. GR's 65000 bytes become pieces of 30000, 30000 and 5000. RHOB's 30000 bytes make
    // exactly one piece.
    ASSERT_TRUE(MergeCurves(set, "SYBASE", "INSERT",
                            {{"W1", "GR", "API", "M", "-999.25", "", gr},
                             {"W1", "SP", "MV", "M", "", "", {}},
                             {"W1", "RHOB", "G/C3", "M", "", "", SampleBytes(30000)}}))
        << m_error;
    EXPECT_EQ(m_rest, 0u);
    // The row itself never holds samples, and ID and UWI are kept as read.
    EXPECT_EQ(CurveRows(), (std::vector<std::string>{"W1|GR|API|M|-999.25|<null>|<null>",
                                                     "W1|RHOB|G/C3|M|<null>|<null>|<null>",
                                                     "W1|SP|MV|M|<null>|<null>|<null>"}));
    EXPECT_EQ(DigitRows("W1", "GR"), (std::vector<std::string>{"1:30000", "2:30000", "3:5000"}));
    EXPECT_EQ(DigitRows("W1", "RHOB"), std::vector<std::string>{"1:30000"});
    EXPECT_TRUE(DigitRows("W1", "SP").empty());
    EXPECT_EQ(DigitRows("W2", "GR"), std::vector<std::string>{"1:100"});

    // The pieces give back the samples in order.
    CDigitalCurveSet reader(&Db());
    reader.m_strFilter.Clear().AddText("UWI", "W1").AddText("ID", "GR");
    ASSERT_TRUE(reader.Open(CRecordset::snapshot));
    // LoadDigitRows joins the digit rows into m_digitBuffer. The equality with gr shows the pieces
    // are read back in SEQ_NO order with no bytes lost.
    ASSERT_TRUE(reader.LoadDigitRows());
    EXPECT_EQ(BytesOfBinary(reader.m_digitBuffer), gr);
    // No message box was shown during the whole merge.
    EXPECT_TRUE(m_boxes.Empty());
}

// An edited curve takes the file's samples too, not only an added one.
TEST_P(DigitalCurveTest, SybaseUpdateSectionRewritesTheDigitRowsOfAnEditedCurve) {
    Exec("INSERT INTO TQ_DIGITAL_CURVE (UWI, ID, UNITS) VALUES ('W1', 'GR', 'old')");
    SeedDigitRow("W1", "GR", 1, 100);
    const auto gr = SampleBytes(40000, 5);
    CDigitalCurveSet set(&Db());
    // The GR row exists, so it is edited, and its 40000 samples replace the seeded 100-byte piece
    // with pieces of 30000 and 10000. SP is new and gets a single 5-byte piece.
    ASSERT_TRUE(MergeCurves(set, "SYBASE", "UPDATE",
                            {{"W1", "GR", "new", "M", "", "", gr}, {"W1", "SP", "MV", "M", "", "", SampleBytes(5)}}))
        << m_error;
    EXPECT_EQ(Column("SELECT ID || '/' || UNITS FROM TQ_DIGITAL_CURVE ORDER BY ID"),
              (std::vector<std::string>{"GR/new", "SP/MV"}));
    EXPECT_EQ(DigitRows("W1", "GR"), (std::vector<std::string>{"1:30000", "2:10000"}));
    EXPECT_EQ(DigitRows("W1", "SP"), std::vector<std::string>{"1:5"});
    CDigitalCurveSet reader(&Db());
    reader.m_strFilter.Clear().AddText("UWI", "W1").AddText("ID", "GR");
    ASSERT_TRUE(reader.Open(CRecordset::snapshot));
    ASSERT_TRUE(reader.LoadDigitRows());
    EXPECT_EQ(BytesOfBinary(reader.m_digitBuffer), gr);
}

TEST_P(DigitalCurveTest, SybaseDigitRowErrorIsShownAndTheSectionGoesOn) {
    // With the digit table gone, every digit-row write fails, but the curve rows themselves can
    // still be stored.
    Exec("DROP TABLE TQ_DIGITAL_CURVE_DIGIT");
    CDigitalCurveSet set(&Db());
    ASSERT_TRUE(MergeCurves(set, "SYBASE", "INSERT",
                            {{"W1", "GR", "API", "M", "", "", SampleBytes(100)},
                             {"W1", "SP", "MV", "M", "", "", SampleBytes(100)}}))
        << m_error;
    EXPECT_EQ(Column("SELECT ID FROM TQ_DIGITAL_CURVE ORDER BY ID"), (std::vector<std::string>{"GR", "SP"}));
    // Each of the two curves shows one error box, with an empty caption, the error icon and
    // task-modal style.
    ASSERT_EQ(m_boxes.Count(), 2u);
    for (const RecordedBox& box : m_boxes.Boxes()) {
        EXPECT_FALSE(box.text.empty());
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONERROR));
        EXPECT_TRUE(box.IsTaskModal());
    }
    // The table is still missing, so a further SaveDigitRows call reports failure.
    EXPECT_FALSE(set.SaveDigitRows());
}

// An empty ID gives an empty filter even though the UWI is present.
TEST(DigitalCurveKeyFilter, NamesTheWellAndTheCurveWhenThereIsAnId) {
    struct Case {
        std::string uwi, id, filter;
    } cases[] = {
        {"W1", "GR", "UWI = 'W1' AND ID = 'GR'"},
        {"O'Neil", "G'R", "UWI = 'O'Neil' AND ID = 'G'R'"},
        {"W1", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ExportWriter w;
        WriteCurve(w, {c.uwi, c.id});
        CArchive ar(w.Bytes());
        CDigitalCurveSet set;
        set.m_strDbKind = "MICROSOFT JET";
        // Serialize reads one record. A remaining count of zero shows it read exactly the bytes
        // WriteCurve wrote.
        set.Serialize(ar);
        EXPECT_EQ(ar.GetRemaining(), 0u);
        EXPECT_EQ(BuildKeyText(set), c.filter);
    }
}

// A SYBASE record keeps its samples and names aside for the digit rows.
TEST(DigitalCurveRecord, SybaseKeepsTheSamplesOutOfTheRow) {
    ExportWriter w;
    WriteCurve(w, {"W1", "gr", "API", "M", "-1", "r", SampleBytes(300)});
    CArchive ar(w.Bytes());
    CDigitalCurveSet set;
    set.m_strDbKind = "SYBASE";
    set.Serialize(ar);
    EXPECT_EQ(ar.GetRemaining(), 0u);
    // On SYBASE the ID stays lower case as read. The UWI and ID are also copied into the digit
    // names used for the digit rows.
    EXPECT_EQ(set.m_ID, "gr");
    EXPECT_EQ(set.m_strDigitUWI, "W1");
    EXPECT_EQ(set.m_strDigitCurveID, "gr");
    EXPECT_EQ(BytesOfBinary(set.m_digitBuffer), SampleBytes(300));
    // The samples go only to m_digitBuffer. m_DIGITS is left empty and marked null, so the curve
    // row stores no samples.
    EXPECT_TRUE(BytesOfBinary(set.m_DIGITS).empty());
    EXPECT_TRUE(set.IsFieldNull(&set.m_DIGITS));
    // Reading alone adds nothing to the curve ID list, which only ORACLE merges fill.
    EXPECT_TRUE(set.m_arrCurveIds.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DigitalCurveTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
