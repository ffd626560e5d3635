// Curve scales: their record order, the ORACLE ties to the curves and the well, the key filter;
// and a whole ORACLE file of well, curves, curve data and scales through the archive reader.
#include "tables/well/digital_curve_scale.h"

#include "table_fixture.h"
#include "import/import_export.h"
#include "tables/core/digital_curve.h"
#include "tables/detail/digital_curve_data.h"
#include "tables/well/well.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Scale {
    std::string uwi, curve, top, bottom, right, left;
};

// The record puts the right scale before the left one.
void WriteScale(ExportWriter& w, const Scale& s) {
    w.Str(s.uwi).Str(s.curve).Num(s.top).Num(s.bottom).Str("LIN").Str("SS").Str("1:240").Str("NONE");
    w.Num(s.right).Num(s.left);
}

RecordWriter Scales(std::vector<Scale> scales) {
    return [scales = std::move(scales)](ExportWriter& w) {
        for (const Scale& s : scales) WriteScale(w, s);
    };
}

class DigitalCurveScaleTest : public TableTest {
protected:
    bool MergeScales(const std::string& kind, const std::string& mode, const std::vector<Scale>& scales,
                     const std::string& wellUwi = "") {
        CDigitalCurveScaleSet set(&Db());
        set.m_strDbKind = kind;
        set.m_strWellUWI = wellUwi;
        return Merge(set, "2016.0.2.0", mode, static_cast<uint16_t>(scales.size()), Scales(scales));
    }
    void SeedCurve(const std::string& uwi, const std::string& id) {
        Exec("INSERT INTO TQ_DIGITAL_CURVE (UWI, ID) VALUES (?, ?)", {SqlValue::MakeText(uwi), SqlValue::MakeText(id)});
    }
    // "UWI|CURVE_ID|TOP|BOTTOM|LEFT|RIGHT" per row, sorted.
    std::vector<std::string> ScaleRows() {
        std::vector<std::string> out;
        for (const std::string& row : Lines<CDigitalCurveScaleSet>()) {
            std::vector<std::string> f;
            size_t start = 0;
            for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1)
                f.push_back(row.substr(start, bar - start));
            f.push_back(row.substr(start));
            EXPECT_EQ(f[4] + f[5] + f[6] + f[7], "LINSS1:240NONE");
            out.push_back(f[0] + "|" + f[1] + "|" + f[2] + "|" + f[3] + "|" + f[8] + "|" + f[9]);
        }
        return out;
    }
};

TEST_P(DigitalCurveScaleTest, OtherKindsStoreEveryRecordAsRead) {
    for (const char* kind : {"MICROSOFT JET", "SYBASE"}) {
        SCOPED_TRACE(kind);
        Exec("DELETE FROM TQ_DIGITAL_CURVE_SCALE");
        // No curve rows at all, and a well row whose UWI differs.
        ASSERT_TRUE(MergeScales(kind, "INSERT",
                                {{"w1", "gr", "100", "250.5", "150", "0"}, {"w1", "nphi", "100", "250.5", "-0.15", "0.45"}},
                                "WELL-9"))
            << m_error;
        EXPECT_EQ(m_rest, 0u);
        // The ninth field is the right scale, the tenth the left.
        EXPECT_EQ(ScaleRows(), (std::vector<std::string>{"w1|gr|100|250.5|0|150", "w1|nphi|100|250.5|0.45|-0.15"}));
    }
}

// Each scale row is stored only when its curve is there; a missing curve keeps out its own row
// and no other.
TEST_P(DigitalCurveScaleTest, OracleStoresTheScalesOfCurvesThatExist) {
    SeedCurve("WELL-9", "GR");
    SeedCurve("OTHER", "RHOB");  // the lookup does not look at the well
    ASSERT_TRUE(MergeScales("ORACLE", "INSERT",
                            {{"w9", "gr", "100", "200", "150", "0"},
                             {"w9", "nphi", "100", "200", "-0.15", "0.45"},
                             {"w9", "rhob", "100", "200", "2.95", "1.95"}},
                            "WELL-9"))
        << m_error;
    EXPECT_EQ(ScaleRows(), (std::vector<std::string>{"WELL-9|GR|100|200|0|150", "WELL-9|RHOB|100|200|1.95|2.95"}));
}

TEST_P(DigitalCurveScaleTest, OracleWithoutAWellRowKeepsTheFilesUwi) {
    SeedCurve("W1", "GR");
    ASSERT_TRUE(MergeScales("ORACLE", "INSERT", {{"w1", "Gr", "1", "2", "3", "4"}})) << m_error;
    EXPECT_EQ(ScaleRows(), std::vector<std::string>{"w1|GR|1|2|4|3"});
}

// An update section edits the row its key finds whatever the curve; only new rows need the curve.
TEST_P(DigitalCurveScaleTest, OracleUpdateEditsFoundRowsWithoutTheCurve) {
    Exec("INSERT INTO TQ_DIGITAL_CURVE_SCALE (UWI, CURVE_ID, TOP_DEPTH, BOTTOM_DEPTH, LEFT_SCALE) "
         "VALUES ('W1', 'OLD', 100, 200, 9)");
    ASSERT_TRUE(MergeScales("ORACLE", "UPDATE",
                            {{"W1", "missing", "100", "200", "5", "1"}, {"W1", "missing", "300", "400", "5", "1"}},
                            "W1"))
        << m_error;
    EXPECT_EQ(ScaleRows(), std::vector<std::string>{"W1|MISSING|100|200|1|5"});
}

TEST(DigitalCurveScaleKeyFilter, NamesTheWellAndTheDepthRange) {
    struct Case {
        Scale scale;
        std::string filter;
    } cases[] = {
        {{"W1", "GR", "100", "250.5", "", ""}, "UWI = 'W1' AND TOP_DEPTH = 100 AND BOTTOM_DEPTH = 250.5"},
        // The curve takes no part: two curves over one range share the key.
        {{"W1", "NPHI", "100", "250.5", "", ""}, "UWI = 'W1' AND TOP_DEPTH = 100 AND BOTTOM_DEPTH = 250.5"},
        {{"O'Neil", "GR", "1", "2", "", ""}, "UWI = 'O'Neil' AND TOP_DEPTH = 1 AND BOTTOM_DEPTH = 2"},
        {{"W1", "GR", "", "250.5", "", ""}, ""},
        {{"W1", "GR", "100", "", "", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ExportWriter w;
        WriteScale(w, c.scale);
        CArchive ar(w.Bytes());
        CDigitalCurveScaleSet set;
        set.m_strDbKind = "SYBASE";
        set.Serialize(ar);
        EXPECT_EQ(ar.GetRemaining(), 0u);
        EXPECT_EQ(BuildKeyText(set), c.filter);
    }
}

// ------------------------------------------------------------------ one ORACLE file

// A well record: the set's columns in order, texts from the map, other texts and numbers empty.
void WriteWell(ExportWriter& w, const std::map<std::string, std::string>& values) {
    CWellSet well;
    for (const auto& c : well.DescribeColumns()) {
        auto it = values.find(c.name);
        const std::string v = it == values.end() ? "" : it->second;
        switch (c.kind) {
        case CFieldExchange::kTimestamp: w.Timestamp(ExportWriter::MakeTimestamp(2015, 6, 1)); break;
        case CFieldExchange::kLongBinary: w.LongBinary({}); break;
        default: w.Str(v); break;
        }
    }
}

TEST_P(DigitalCurveScaleTest, OracleFileTiesCurvesDataAndScalesToItsWell) {
    ExportWriter w;
    w.BeginTable("TQ_WELL", "DELETE FROM TQ_WELL WHERE UWI = 'WELL-9'", "INSERT", 1);
    WriteWell(w, {{"UWI", "WELL-9"}, {"WELL_NAME", "Nine"}});
    w.BeginTable("TQ_DIGITAL_CURVE", "DELETE FROM TQ_DIGITAL_CURVE WHERE UWI = 'w9'", "INSERT", 2);
    w.Str("w9").Str("gr").Str("API").Str("M").Num("-999.25").Str("").LongBinary(SampleBytes(64));
    w.Str("w9").Str("GR").Str("API").Str("M").Num("-999.25").Str("").LongBinary(SampleBytes(32));
    w.BeginTable("TQ_DIGITAL_CURVE_DATA", "DELETE", "INSERT", 1);
    w.Str("w9").Str("gr").Num("100").Num("1").Num("2").Num("3");
    w.BeginTable("TQ_DIGITAL_CURVE_SCALE", "DELETE", "INSERT", 1);
    WriteScale(w, {"w9", "gr", "100", "200", "150", "0"});
    w.End();

    CImportExport reader;
    reader.m_pDatabase = &Db();
    reader.m_strDbKind = "ORACLE";
    reader.m_strVersion = "2016.0.2.0";
    reader.m_strUwi = "w9";
    CArchive ar(w.Bytes());
    CString error;
    ASSERT_TRUE(reader.ReadTables(ar, true, &error)) << error;
    EXPECT_EQ(ar.GetRemaining(), 0u);

    EXPECT_EQ(Column("SELECT UWI || '/' || ID FROM TQ_DIGITAL_CURVE ORDER BY ID"),
              (std::vector<std::string>{"WELL-9/GR", "WELL-9/GR1"}));
    // Data and scale rows name the curve as exported, without the counter.
    EXPECT_EQ(Column("SELECT UWI || '/' || CURVE_ID FROM TQ_DIGITAL_CURVE_DATA"), std::vector<std::string>{"w9/GR"});
    EXPECT_EQ(ScaleRows(), std::vector<std::string>{"WELL-9|GR|100|200|0|150"});
}

INSTANTIATE_TEST_SUITE_P(Backends, DigitalCurveScaleTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
