// Curve summary rows and the digit rows that hold a curve's samples on SYBASE.
#include "tables/detail/digital_curve_data.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

namespace {

// DataRecord holds one summary record in file order: the UWI and curve as texts, then depth,
// minimum, average and maximum as numbers.
struct DataRecord {
    std::string uwi, curve, depth, min, ave, max;
};

void WriteData(ExportWriter& w, const DataRecord& r) {
    w.Str(r.uwi).Str(r.curve).Num(r.depth).Num(r.min).Num(r.ave).Num(r.max);
}

class DigitalCurveDataTest : public TableTest {};

// The kind match is case-sensitive. Only "ORACLE" upper-cases CURVE_ID, and "oracle" stores the
// curve as read.
TEST_P(DigitalCurveDataTest, OnlyExactlyOracleUpperCasesTheCurve) {
    struct Case {
        const char* kind;
        const char* stored;
    } cases[] = {
        {"ORACLE", "GR_DEEP"},
        {"oracle", "gr_Deep"},
        {"SYBASE", "gr_Deep"},
        {"MICROSOFT JET", "gr_Deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Exec("DELETE FROM TQ_DIGITAL_CURVE_DATA");
        CDigitalCurveDataSet set(&Db());
        set.m_strDbKind = c.kind;
        ASSERT_TRUE(Merge(set, "2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
            WriteData(w, {"W1", "gr_Deep", "1500.25", "12.5", "40.125", "98.00001"});
            // Empty min and max numbers are stored as <null>, and the first record's decimals come
            // back exactly as written.
            WriteData(w, {"W1", "gr_Deep", "1500.5", "", "-3", ""});
        })) << m_error;
        EXPECT_EQ(m_rest, 0u);
        const std::string id = c.stored;
        EXPECT_EQ(Lines<CDigitalCurveDataSet>(),
                  (std::vector<std::string>{"W1|" + id + "|1500.25|12.5|40.125|98.00001",
                                            "W1|" + id + "|1500.5|<null>|-3|<null>"}));
    }
}

// A sample is named by its curve and depth.
TEST_P(DigitalCurveDataTest, UpdateSectionEditsTheSampleAtItsDepth) {
    // Two samples of one curve are seeded at depths 100 and 101, so the key must hold the depth to
    // tell them apart.
    Exec("INSERT INTO TQ_DIGITAL_CURVE_DATA (UWI, CURVE_ID, DEPTH, MIN_VALUE) VALUES ('W1', 'GR', 100, 1), "
         "('W1', 'GR', 101, 1)");
    CDigitalCurveDataSet set(&Db());
    set.m_strDbKind = "MICROSOFT JET";
    ASSERT_TRUE(Merge(set, "2016.0.2.0", "UPDATE", 1,
                      [](ExportWriter& w) { WriteData(w, {"W1", "GR", "100", "2", "", ""}); }))
        << m_error;
    // After the merge, m_strKeyFilter holds the key built for the section's record. The 100 row
    // gets MIN_VALUE 2, and the 101 row keeps 1.
    EXPECT_EQ(set.m_strKeyFilter.ToString(), "UWI = 'W1' AND CURVE_ID = 'GR' AND DEPTH = 100");
    EXPECT_EQ(Lines<CDigitalCurveDataSet>(),
              (std::vector<std::string>{"W1|GR|100|2|<null>|<null>", "W1|GR|101|1|<null>|<null>"}));
}

class DigitalCurveDigitTest : public TableTest {
protected:
    void AddDigitRow(const std::string& uwi, const std::string& curve, int seq, const std::vector<unsigned char>& bytes) {
        CDigitalCurveDigitSet set(&Db());
        // With no filter, the opened set covers all rows, which is enough for adding a new one.
        set.m_strFilter = CFilter::None();
        ASSERT_TRUE(set.Open(CRecordset::snapshot));
        set.AddNew();
        set.m_UWI = uwi;
        set.m_CURVE_ID = curve;
        set.m_SEQ_NO.SetValue(seq);
        set.m_DIGITS.SetData(bytes.data(), bytes.size());
        // An empty piece is marked null, so it is stored as <null> rather than as a zero-length
        // block.
        set.SetFieldNull(&set.m_DIGITS, bytes.empty());
        ASSERT_TRUE(set.Update());
    }
};

TEST_P(DigitalCurveDigitTest, RowsCarryTheirPiecesThroughTheSet) {
    const auto piece = SampleBytes(30000);
    AddDigitRow("W1", "GR", 1, piece);
    AddDigitRow("W1", "GR", 2, {});
    EXPECT_EQ(Lines<CDigitalCurveDigitSet>(),
              (std::vector<std::string>{"W1|GR|1|<30000 bytes>", "W1|GR|2|<null>"}));

    CDigitalCurveDigitSet set(&Db());
    // SEQ_NO is added as a number, so only the first of the two GR rows matches.
    set.m_strFilter.Clear().AddText("UWI", "W1").AddText("CURVE_ID", "GR").AddNumber("SEQ_NO", "1");
    ASSERT_TRUE(set.Open(CRecordset::snapshot));
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(BytesOfBinary(set.m_DIGITS), piece);
}

// With the flag cleared a fetch reads the row but leaves the samples member as it was.
TEST_P(DigitalCurveDigitTest, ClearedBindFlagKeepsFetchedSamplesOut) {
    AddDigitRow("W1", "GR", 7, SampleBytes(500));
    // The same 500-byte row is opened once with the long-binary flag set and once with it cleared.
    for (bool bind : {true, false}) {
        SCOPED_TRACE(bind);
        CDigitalCurveDigitSet set(&Db());
        set.m_bBindLongBinary = bind;
        ASSERT_TRUE(set.Open(CRecordset::snapshot));
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ(set.m_UWI, "W1");
        EXPECT_EQ(set.m_SEQ_NO.m_strText, "7");
        // The text columns are fetched either way; only the DIGITS bytes depend on the flag.
        EXPECT_EQ(BytesOfBinary(set.m_DIGITS).size(), bind ? 500u : 0u);
        // The fetch left the constructor's empty block in place.
        if (!bind) {
            EXPECT_TRUE(set.m_DIGITS.HasBlock());
        }
    }
}

// No section carries digit rows, but the set reads one in its column order.
TEST(DigitalCurveDigitRecord, ReadsItsColumnsInOrder) {
    ExportWriter w;
    // The record order is UWI and CURVE_ID as texts, SEQ_NO as a number, then DIGITS as a long
    // binary.
    w.Str("W1").Str("GR").Num("3").LongBinary(SampleBytes(40));
    CArchive ar(w.Bytes());
    CDigitalCurveDigitSet set;
    set.Serialize(ar);
    EXPECT_EQ(ar.GetRemaining(), 0u);
    EXPECT_EQ(set.m_UWI, "W1");
    EXPECT_EQ(set.m_CURVE_ID, "GR");
    EXPECT_EQ(set.m_SEQ_NO.m_strText, "3");
    EXPECT_EQ(BytesOfBinary(set.m_DIGITS), SampleBytes(40));
}

// Both fixtures run once per backend in FERRUND_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, DigitalCurveDataTest, FERRUND_BACKENDS, PrintBackend);
INSTANTIATE_TEST_SUITE_P(Backends, DigitalCurveDigitTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
