// Casing strings, abandonment plugs and well cores: layouts by version, date repair and keys.
#include "table_fixture.h"
#include "tables/well/well_casing_plug_core.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The display fields 13 to 19 (from 10.0.0.9) and VIEW_SCALE (from 12).
struct CasingLayout {
    // Each flag says whether WriteCasing appends that group of trailing fields; a case pairs it
    // with the export version whose record layout it matches.
    bool display, viewScale;
};

// Writes one casing record in export field order: eight leading fields, two timestamps, cement
// remark and remark, then the optional display group and VIEW_SCALE last. The casingDate parameter
// lets a test pass an impossible date.
void WriteCasing(ExportWriter& w, const CasingLayout& l, const std::string& id, const std::string& remark,
                 const TIMESTAMP_STRUCT& casingDate = Ts(2019, 3, 4)) {
    Fields(w, {"W1", id, "surface", "9.63", "12.25", "joint list", "42", "612.5"});
    // CASING_DATE comes before PLUG_DOWN_DATE; the dates tests expect 2019-03-04 00:00:00 and
    // 2019-03-05 14:30:00 for these two.
    w.Timestamp(casingDate).Timestamp(Ts(2019, 3, 5, 14, 30));
    Fields(w, {"class G", remark});
    // The first of these seven values is the display depth, 610.25, which is stored only from
    // version 12.
    if (l.display) Fields(w, {"610.25", "Y", "left", "Y", "N", "SC", "0.5"});
    if (l.viewScale) w.Num("250");
}

// Writes one abandonment plug in column order from base depth through blend, plug-down date,
// logging company and rep, felt depth and felt date, with the remark last.
void WritePlug(ExportWriter& w, const std::string& id, const TIMESTAMP_STRUCT& felt) {
    Fields(w, {"W1", id, "850.5", "800.25", "12.5", "3.75", "1900", "neat"});
    w.Timestamp(Ts(2020, 6, 1, 8));
    Fields(w, {"Loggers Inc", "J. Doe", "805"});
    w.Timestamp(felt);
    w.Str("plug tagged");
}

// Writes one core record; FILL_RGB is appended only when fillRgb is true, matching layouts from
// version 12.
void WriteCore(ExportWriter& w, bool fillRgb, const std::string& id, const TIMESTAMP_STRUCT& date = Ts(2018, 11, 2)) {
    Fields(w, {"W1", id});
    w.Timestamp(date);
    Fields(w, {"Cardium", "1500.5", "1518.25", "17.5", "0.102", "CoreCo", "A. Smith", "Hughes", "PDC", "SN-1",
               "0.222", "0.311", "good recovery", "CRV-1"});
    if (fillRgb) w.Num("16711680");
}

class CasingPlugCoreTest : public TableTest {};

// Runs each version against an emptied W1 table and checks both the version-dependent display
// columns and the columns every layout shares.
TEST_P(CasingPlugCoreTest, CasingDisplayFieldsFollowTheVersion) {
    struct Case {
        const char* version;
        CasingLayout layout;
        // DISPLAY_DEPTH, SHOW_TEXT, TEXT_ALIGN, SHOW_LEFT, SHOW_RIGHT, ABRV, POSX, VIEW_SCALE
        const char* stored;
    } cases[] = {
        {"10.0.0.8", {false, false}, "<null>|<null>|<null>|<null>|<null>|<null>|<null>|100"},
        // Display fields are read but a display depth from before 12 is not kept.
        {"10.0.0.9", {true, false}, "<null>|Y|left|Y|N|SC|0.5|100"},
        {"11.9", {true, false}, "<null>|Y|left|Y|N|SC|0.5|100"},
        {"12.0.0.0", {true, true}, "610.25|Y|left|Y|N|SC|0.5|250"},
        {"2016.0.2.0", {true, true}, "610.25|Y|left|Y|N|SC|0.5|250"},
    };
    // Fields absent from a layout come back null, except VIEW_SCALE, which reads 100 when the
    // record has none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The trailing DELETE statement clears the W1 casing rows, so the one-row check below
        // holds for every case in the loop.
        ASSERT_TRUE(Merge<CCasingStringSet>(c.version, "INSERT", 1,
                                            [&](ExportWriter& w) { WriteCasing(w, c.layout, "3", "r"); },
                                            "DELETE FROM TQ_WELL_CASING_STRING WHERE UWI = 'W1'"))
            << m_error;
        auto rows = Rows<CCasingStringSet>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Pick(rows[0], {"DISPLAY_DEPTH", "SHOW_TEXT", "TEXT_ALIGN", "SHOW_LEFT", "SHOW_RIGHT", "ABRV", "POSX",
                                 "VIEW_SCALE"}),
                  c.stored);
        EXPECT_EQ(Pick(rows[0], {"UWI", "ID", "CASING_SIZE", "JOINTS", "JOINT_TOTAL", "CASING_DATE", "PLUG_DOWN_DATE",
                                 "CEMENT_REMARK", "REMARK"}),
                  "W1|3|9.63|joint list|42|2019-03-04 00:00:00|2019-03-05 14:30:00|class G|r");
    }
}

TEST_P(CasingPlugCoreTest, OldCasingRecordKeepsTheStoredDisplayFieldsOfAnUpdatedRow) {
    ASSERT_TRUE(Merge<CCasingStringSet>("12.0.0.0", "INSERT", 1,
                                        [](ExportWriter& w) { WriteCasing(w, {true, true}, "3", "first"); }));
    ASSERT_TRUE(Merge<CCasingStringSet>("10.0.0.8", "UPDATE", 2, [](ExportWriter& w) {
        WriteCasing(w, {false, false}, "3", "second");
        // Id 4 is not stored yet, so this UPDATE merge adds it with null display fields.
        WriteCasing(w, {false, false}, "4", "new row");
    })) << m_error;
    auto rows = Rows<CCasingStringSet>();
    EXPECT_THAT(Pick(rows, {"ID", "REMARK", "DISPLAY_DEPTH", "SHOW_TEXT", "ABRV", "POSX", "VIEW_SCALE"}),
                ElementsAre("3|second|<null>|Y|SC|0.5|100", "4|new row|<null>|<null>|<null>|<null>|100"));
}

// Hour 25, day 40 and year 1850 are dates that get repaired. Only the bad column becomes null, and
// the other dates in the same record stay as written.
TEST_P(CasingPlugCoreTest, RepairedDatesAreStoredAsNull) {
    ASSERT_TRUE(Merge<CCasingStringSet>("12.0.0.0", "INSERT", 1, [](ExportWriter& w) {
        WriteCasing(w, {true, true}, "1", "r", Ts(2019, 3, 4, 25));
    })) << m_error;
    ASSERT_TRUE(Merge<CAbandonmentPlugSet>("12.0.0.0", "INSERT", 1,
                                           [](ExportWriter& w) { WritePlug(w, "P1", Ts(2020, 6, 40)); }))
        << m_error;
    ASSERT_TRUE(Merge<CWellCoreSet>("12.0.0.0", "INSERT", 1,
                                    [](ExportWriter& w) { WriteCore(w, true, "C1", Ts(1850, 1, 1)); }))
        << m_error;

    auto casing = Rows<CCasingStringSet>();
    ASSERT_EQ(casing.size(), 1u);
    // PLUG_DOWN_DATE was valid, so it survives while CASING_DATE, written with hour 25, is null.
    EXPECT_EQ(Pick(casing[0], {"CASING_DATE", "PLUG_DOWN_DATE"}), "<null>|2019-03-05 14:30:00");

    auto plugs = Rows<CAbandonmentPlugSet>();
    ASSERT_EQ(plugs.size(), 1u);
    EXPECT_EQ(Pick(plugs[0], {"UWI", "ID", "BASE_DEPTH", "TOP_DEPTH", "CEMENT_AMOUNT", "CEMENT_VOLUME",
                              "CEMENT_DENSITY", "CEMENT_BLEND", "PLUG_DOWN_DATE", "LOGGING_COMPANY", "LOGGING_REP",
                              "PLUG_FELT_DEPTH", "PLUG_FELT_DATE", "REMARK"}),
              "W1|P1|850.5|800.25|12.5|3.75|1900|neat|2020-06-01 08:00:00|Loggers Inc|J. Doe|805|<null>|plug tagged");

    auto cores = Rows<CWellCoreSet>();
    ASSERT_EQ(cores.size(), 1u);
    // The 1850 coring date is nulled, yet FILL_RGB 16711680 and the other fields of the record are
    // kept.
    EXPECT_EQ(Pick(cores[0], {"CORING_DATE", "FORMATION", "DIAMETER", "HOLE_SIZE", "REMARK", "TQ_DIGITAL_CURVE_ID",
                              "FILL_RGB"}),
              "<null>|Cardium|0.102|0.311|good recovery|CRV-1|16711680");
}

// Before version 12 the record has no fill colour and the stored FILL_RGB is 0. From 12 on, the
// written value is stored.
TEST_P(CasingPlugCoreTest, CoreFillColourArrivedWithVersion12) {
    ASSERT_TRUE(Merge<CWellCoreSet>("11.0.0.5", "INSERT", 1, [](ExportWriter& w) { WriteCore(w, false, "C1"); }));
    ASSERT_TRUE(Merge<CWellCoreSet>("12.0.0.0", "INSERT", 1, [](ExportWriter& w) { WriteCore(w, true, "C2"); }));
    EXPECT_THAT(Pick(Rows<CWellCoreSet>(), {"ID", "CORING_DATE", "FILL_RGB"}),
                ElementsAre("C1|2018-11-02 00:00:00|0", "C2|2018-11-02 00:00:00|16711680"));
}

// Only P2 is in the UPDATE merge, so P1 keeps its felt date of 2020-06-02 while P2 takes
// 2020-07-09.
TEST_P(CasingPlugCoreTest, UpdateFindsPlugsAndCoresByTheirTextId) {
    ASSERT_TRUE(Merge<CAbandonmentPlugSet>("12.0.0.0", "INSERT", 2, [](ExportWriter& w) {
        WritePlug(w, "P1", Ts(2020, 6, 2));
        WritePlug(w, "P2", Ts(2020, 6, 3));
    }));
    ASSERT_TRUE(Merge<CAbandonmentPlugSet>("12.0.0.0", "UPDATE", 1,
                                           [](ExportWriter& w) { WritePlug(w, "P2", Ts(2020, 7, 9)); }))
        << m_error;
    EXPECT_THAT(Pick(Rows<CAbandonmentPlugSet>(), {"ID", "PLUG_FELT_DATE"}),
                ElementsAre("P1|2020-06-02 00:00:00", "P2|2020-07-09 00:00:00"));

    ASSERT_TRUE(Merge<CWellCoreSet>("12.0.0.0", "INSERT", 1, [](ExportWriter& w) { WriteCore(w, true, "07"); }));
    ASSERT_TRUE(Merge<CWellCoreSet>("12.0.0.0", "UPDATE", 1,
                                    [](ExportWriter& w) { WriteCore(w, true, "07", Ts(2018, 12, 24)); }));
    // "07" is a text: the update finds it as written.
    EXPECT_THAT(Pick(Rows<CWellCoreSet>(), {"ID", "CORING_DATE"}), ElementsAre("07|2018-12-24 00:00:00"));
}

// Every TEST_P above runs once for each backend in FERRUND_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, CasingPlugCoreTest, FERRUND_BACKENDS, PrintBackend);

// Casing ids go into the key unquoted as numbers, and plug and core ids go in quoted as text. The
// UWI is copied between quotes as written, so W'1 appears as 'W'1'.
TEST(CasingPlugCoreKeys, CasingIdIsBareAndPlugOrCoreIdQuoted) {
    CCasingStringSet casing(nullptr);
    CAbandonmentPlugSet plug(nullptr);
    CWellCoreSet core(nullptr);
    casing.m_UWI = plug.m_UWI = core.m_UWI = "W'1";
    casing.m_ID.SetText("3");
    plug.m_ID = "P1";
    core.m_ID = "07";
    EXPECT_EQ(BuildKeyText(casing), "UWI = 'W'1' AND ID = 3");
    EXPECT_EQ(BuildKeyText(plug), "UWI = 'W'1' AND ID = 'P1'");
    EXPECT_EQ(BuildKeyText(core), "UWI = 'W'1' AND ID = '07'");

    // With an empty ID each key filter stays empty, even though UWI is still set.
    casing.m_ID.SetText("");
    plug.m_ID.clear();
    core.m_ID.clear();
    casing.BuildKeyFilter();
    plug.BuildKeyFilter();
    core.BuildKeyFilter();
    EXPECT_TRUE(casing.m_strKeyFilter.IsEmpty());
    EXPECT_TRUE(plug.m_strKeyFilter.IsEmpty());
    EXPECT_TRUE(core.m_strKeyFilter.IsEmpty());
}

// Checks that reading a record at each layout lands fields where the writer put them. A wrong
// field count would shift the remark or fill colour.
TEST(CasingPlugCoreKeys, RecordsAreReadToTheirEndAtEveryLayout) {
    struct Case {
        const char* version;
        CasingLayout layout;
    } cases[] = {{"10.0.0.8", {false, false}}, {"10.0.0.10", {true, false}}, {"12.0.0.0", {true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CCasingStringSet casing(nullptr);
        ReadRecord(casing, c.version, [&](ExportWriter& w) { WriteCasing(w, c.layout, "3", "r"); });
        EXPECT_EQ(casing.m_REMARK, "r");
    }
    CWellCoreSet core(nullptr);
    // Version 11.9 has no FILL_RGB field, so the read leaves its text at 0.
    ReadRecord(core, "11.9", [](ExportWriter& w) { WriteCore(w, false, "C1"); });
    EXPECT_EQ(core.m_FILL_RGB.m_strText, "0");
    CAbandonmentPlugSet plug(nullptr);
    // Version 1.0 still reads the full plug layout, with the remark as the last field.
    ReadRecord(plug, "1.0", [](ExportWriter& w) { WritePlug(w, "P1", Ts(2020, 6, 2)); });
    EXPECT_EQ(plug.m_REMARK, "plug tagged");
}

}  // namespace
