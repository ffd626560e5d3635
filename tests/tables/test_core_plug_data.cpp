// Core plug results, core tests and Dean-Stark intervals, merged on both databases.
#include "tables/core/core_plug_data.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

namespace {

// Parameterised by backend, like the other table fixtures, through the instantiation at the end of
// the file.
class CorePlugDataTest : public TableTest {};

// The plug record's field order: the three bulk mass fractions run total, fluids, solids.
const char* const kPlugFieldOrder[] = {
    "UWI",                   "GROUP_ID",              "TOP_DEPTH",           "BASE_DEPTH",
    "SAMPLE_NO",             "REP_LENGTH",            "ACTUAL_LENGTH",       "ST_BLK_MASS_FRC_OIL",
    "ST_BLK_MASS_FRC_WTR",   "ST_BLK_MASS_FRC_TOTAL", "ST_BLK_MASS_FRC_FLUIDS", "ST_BLK_MASS_FRC_SOLIDS",
    "ST_GRAIN_MASS_FRC_OIL", "ST_GRAIN_MASS_FRC_WTR", "SAMPLE_CODE",         "ST_PORE_VOL_OIL",
    "ST_PORE_VOL_WTR",       "ST_FRC_PORE_VOL_OIL",   "ST_FRC_PORE_VOL_WTR", "GAS_PERM_KAIR",
    "GAS_PERM_KMAX",         "GAS_PERM_K90",          "GAS_PERM_KV",         "DEN_GRAIN",
    "DEN_BULK",              "POR_MEAS",              "POR_CALC",            "POR_HE",
    "REMARKS"};

// The record is written in kPlugFieldOrder. A name absent from the map becomes an empty field, so
// every plug record has the same length and every value keeps its position.
RecordWriter PlugRecord(const FieldValues& values) {
    std::vector<std::string> fields;
    for (const char* name : kPlugFieldOrder) {
        auto it = values.find(name);
        fields.push_back(it == values.end() ? std::string() : it->second);
    }
    return Fields(std::move(fields));
}

// Distinct non-zero values surround the three bulk fractions, so a read shifted by one field shows
// up as a wrong value. ACTUAL_LENGTH, POR_CALC and the other missing names are written empty.
FieldValues Plug(const std::string& group, const std::string& sample) {
    return {{"UWI", "W1"},
            {"GROUP_ID", group},
            {"TOP_DEPTH", "1500.25"},
            {"BASE_DEPTH", "1500.5"},
            {"SAMPLE_NO", sample},
            {"REP_LENGTH", "0.25"},
            {"ST_BLK_MASS_FRC_OIL", "0.1234"},
            {"ST_BLK_MASS_FRC_WTR", "0.05"},
            {"ST_BLK_MASS_FRC_TOTAL", "0.9"},
            {"ST_BLK_MASS_FRC_FLUIDS", "0.2"},
            {"ST_BLK_MASS_FRC_SOLIDS", "0.7"},
            {"ST_GRAIN_MASS_FRC_WTR", "0.0001"},
            {"SAMPLE_CODE", "HZ"},
            {"ST_FRC_PORE_VOL_WTR", "0.45"},
            {"GAS_PERM_KAIR", "125.5"},
            {"GAS_PERM_KV", "12"},
            {"DEN_BULK", "2.35"},
            {"POR_HE", "0.2175"},
            {"REMARKS", "fractured"}};
}

TEST_P(CorePlugDataTest, PlugBulkFractionsArriveInTheirOwnColumns) {
    FieldValues v = Plug("G1", "P1");
    v["REMARKS"] = std::string(300, 'x');  // an ordinary column: cut to 255
    // No version gate is involved: the full 29-field record is read at 2016.0.2.0.
    ASSERT_TRUE(Merge<CCorePlugDataSet>("2016.0.2.0", "INSERT", 1, PlugRecord(v))) << m_error;

    // SAMPLE_NO is not part of the plug key, but it does identify the single row inserted here.
    auto p = Fetch<CCorePlugDataSet>(CFilter().AddText("SAMPLE_NO", "P1"));
    ASSERT_FALSE(p->IsEOF());
    EXPECT_EQ(p->m_ST_BLK_MASS_FRC_TOTAL.m_strText, "0.9");
    EXPECT_EQ(p->m_ST_BLK_MASS_FRC_FLUIDS.m_strText, "0.2");
    EXPECT_EQ(p->m_ST_BLK_MASS_FRC_SOLIDS.m_strText, "0.7");
    // The fields on either side keep their places.
    EXPECT_EQ(p->m_ST_BLK_MASS_FRC_WTR.m_strText, "0.05");
    // These checks come after the fractions in field order: ST_GRAIN_MASS_FRC_WTR, SAMPLE_CODE and
    // the rest. They confirm that the later fields did not move.
    EXPECT_EQ(p->m_ST_GRAIN_MASS_FRC_WTR.m_strText, "0.0001");
    EXPECT_EQ(p->m_SAMPLE_CODE, "HZ");
    EXPECT_EQ(p->m_ST_FRC_PORE_VOL_WTR.m_strText, "0.45");
    EXPECT_EQ(p->m_GAS_PERM_KAIR.m_strText, "125.5");
    EXPECT_EQ(p->m_DEN_BULK.m_strText, "2.35");
    EXPECT_EQ(p->m_POR_HE.m_strText, "0.2175");
    // An empty field from the record is stored as NULL, not as zero.
    EXPECT_TRUE(p->IsFieldNull(&p->m_ACTUAL_LENGTH));
    EXPECT_TRUE(p->IsFieldNull(&p->m_POR_CALC));
    // Unlike the core header's REMARKS, which keeps 5000 characters in the header tests, this
    // REMARKS is held to 255.
    EXPECT_EQ(p->m_REMARKS, std::string(255, 'x'));
}

// A 3.1 file is read with the same 29 fields as a current one.
TEST_P(CorePlugDataTest, PlugRecordsHaveNoVersionGates) {
    // An old file's plug record has every field too.
    ASSERT_TRUE(Merge<CCorePlugDataSet>("3.1", "INSERT", 2,
                                        Records({PlugRecord(Plug("G1", "P1")), PlugRecord(Plug("G1", "P2"))})))
        << m_error;
    // Both plugs of group G1 are stored, one per sample number.
    EXPECT_EQ(Column("SELECT SAMPLE_NO FROM TQ_CORE_PLUG_DATA ORDER BY SAMPLE_NO"),
              (std::vector<std::string>{"P1", "P2"}));
}

// Core tests and Dean-Stark intervals are read field by field in their column order. Each check
// picks a value near the end of its record to show that every field before it was taken in turn.
TEST_P(CorePlugDataTest, TestsAndDeanStarkReadTheirColumnsInOrder) {
    // TEST_ID is numeric, so its text comes back from a numeric member.
    const FieldValues test = {{"UWI", "W1"},  {"TEST_ID", "4"}, {"TEST_TYPE", "Perm"},     {"SINGLE_POINT", "Y"},
                              {"TOP_ID", "T"}, {"BASE_ID", "B"}, {"TOP_DEPTH", "1500.5"}, {"BASE_DEPTH", "1502"}};
    ASSERT_TRUE(Merge<CCoreTestSet>("2016.0.2.0", "INSERT", 1, ColumnRecord<CCoreTestSet>(test))) << m_error;
    // Filtering by UWI alone finds this row because it is the only core test in the table.
    auto t = Fetch<CCoreTestSet>(CFilter().AddText("UWI", "W1"));
    ASSERT_FALSE(t->IsEOF());
    EXPECT_EQ(t->m_TEST_ID.m_strText, "4");
    EXPECT_EQ(t->m_SINGLE_POINT, "Y");
    EXPECT_EQ(t->m_BASE_ID, "B");
    EXPECT_EQ(t->m_TOP_DEPTH.m_strText, "1500.5");
    EXPECT_EQ(t->m_BASE_DEPTH.m_strText, "1502");

    // DSCRIP comes last, so a correct value there shows that the whole interval record was read.
    const FieldValues interval = {
        {"UWI", "W1"}, {"DS_ID", "D1"}, {"TOP_DEPTH", "10"}, {"BASE_DEPTH", "10.75"}, {"DSCRIP", "oil-stained sand"}};
    ASSERT_TRUE(Merge<CDeanStarkDataSet>("2016.0.2.0", "INSERT", 1, ColumnRecord<CDeanStarkDataSet>(interval)))
        << m_error;
    auto d = Fetch<CDeanStarkDataSet>(CFilter().AddText("UWI", "W1"));
    ASSERT_FALSE(d->IsEOF());
    EXPECT_EQ(d->m_DS_ID, "D1");
    EXPECT_EQ(d->m_BASE_DEPTH.m_strText, "10.75");
    EXPECT_EQ(d->m_DSCRIP, "oil-stained sand");
}

// Text keys are quoted and numeric keys are not. A missing text key becomes '', while a missing
// number leaves nothing after "=". Without a UWI there is no key at all. The plug key is UWI,
// GROUP_ID and TOP_DEPTH, and the plug's SAMPLE_NO is left out of it.
TEST(CorePlugDataKeys, Keys) {
    // Each key is computed when the table is built. The loop only compares the results and labels
    // each failure with its name.
    struct Case {
        const char* name;
        std::string key;
        const char* text;
    } cases[] = {
        {"plug", KeyOf<CCorePlugDataSet>({{"UWI", "W1"}, {"GROUP_ID", "G1"}, {"TOP_DEPTH", "1500.5"}, {"SAMPLE_NO", "P1"}}),
         "UWI = 'W1' AND GROUP_ID = 'G1' AND TOP_DEPTH = 1500.5"},
        {"plug without group", KeyOf<CCorePlugDataSet>({{"UWI", "W1"}}), "UWI = 'W1' AND GROUP_ID = '' AND TOP_DEPTH = "},
        {"plug without well", KeyOf<CCorePlugDataSet>({{"GROUP_ID", "G1"}}), ""},
        {"test", KeyOf<CCoreTestSet>({{"UWI", "W1"}, {"TEST_ID", "4"}}), "UWI = 'W1' AND TEST_ID = 4"},
        // Without an ID a record names the rows stored without one.
        {"test without ID", KeyOf<CCoreTestSet>({{"UWI", "W1"}}), "UWI = 'W1' AND TEST_ID = "},
        {"test without well", KeyOf<CCoreTestSet>({{"TEST_ID", "4"}}), ""},
        {"Dean-Stark", KeyOf<CDeanStarkDataSet>({{"UWI", "W1"}, {"DS_ID", "D1"}}), "UWI = 'W1' AND DS_ID = 'D1'"},
        {"Dean-Stark without ID", KeyOf<CDeanStarkDataSet>({{"UWI", "W1"}}), "UWI = 'W1' AND DS_ID = ''"},
        {"Dean-Stark without well", KeyOf<CDeanStarkDataSet>({{"DS_ID", "D1"}}), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, c.text) << c.name;
}

// Several tests and intervals of one well: each record of an update finds its own row, not
// the well's first one.
TEST_P(CorePlugDataTest, UpdateModeKeepsEachTestAndIntervalApart) {
    // A core test record that carries only the UWI, the ID and the type. Its other columns are
    // written empty.
    auto test = [](const std::string& id, const std::string& type) {
        return ColumnRecord<CCoreTestSet>({{"UWI", "W1"}, {"TEST_ID", id}, {"TEST_TYPE", type}});
    };
    // Stored tests 1 and 2 are what the update below must tell apart.
    ASSERT_TRUE(Merge<CCoreTestSet>("2016.0.2.0", "INSERT", 2, Records({test("1", "Perm"), test("2", "Porosity")})))
        << m_error;
    // The two IDs come in the opposite order to the insert, so a match on the well alone would put
    // both types on the same row. The record without an ID finds no row stored without one, and is
    // added.
    ASSERT_TRUE(Merge<CCoreTestSet>(
        "2016.0.2.0", "UPDATE", 3,
        Records({test("2", "Porosity (He)"), test("1", "Perm (air)"), test("", "Unnumbered")})))
        << m_error;
    // A NULL TEST_ID would make the concatenation NULL, so COALESCE shows it as '-'. The CAST
    // turns the number into text before it is joined.
    EXPECT_EQ(Column("SELECT COALESCE(CAST(TEST_ID AS VARCHAR(20)), '-') || ':' || TEST_TYPE FROM TQ_CORE_TEST "
                     "ORDER BY TEST_TYPE"),
              (std::vector<std::string>{"1:Perm (air)", "2:Porosity (He)", "-:Unnumbered"}));
    // The test without an ID is edited the next time, not added again.
    ASSERT_TRUE(Merge<CCoreTestSet>("2016.0.2.0", "UPDATE", 1, test("", "Unnumbered again"))) << m_error;
    // "Unnumbered again" still sorts after the two "P" types, so the row keeps its place in this
    // ordering.
    EXPECT_EQ(Column("SELECT COALESCE(CAST(TEST_ID AS VARCHAR(20)), '-') || ':' || TEST_TYPE FROM TQ_CORE_TEST "
                     "ORDER BY TEST_TYPE"),
              (std::vector<std::string>{"1:Perm (air)", "2:Porosity (He)", "-:Unnumbered again"}));

    // Dean-Stark records carry only UWI, DS_ID and DSCRIP, which is enough to check the key.
    auto interval = [](const std::string& id, const std::string& text) {
        return ColumnRecord<CDeanStarkDataSet>({{"UWI", "W1"}, {"DS_ID", id}, {"DSCRIP", text}});
    };
    ASSERT_TRUE(
        Merge<CDeanStarkDataSet>("2016.0.2.0", "INSERT", 2, Records({interval("D1", "a"), interval("D2", "b")})))
        << m_error;
    // Only D2 is updated. D1, in the same well, keeps "a", which shows the key goes beyond the
    // well.
    ASSERT_TRUE(Merge<CDeanStarkDataSet>("2016.0.2.0", "UPDATE", 1, interval("D2", "b2"))) << m_error;
    EXPECT_EQ(Column("SELECT DS_ID || ':' || DSCRIP FROM TQ_DEAN_STARK ORDER BY DS_ID"),
              (std::vector<std::string>{"D1:a", "D2:b2"}));
}

// A file that carries one plug of a group edits that plug at its depth; the group's plug at
// another depth stays as it was.
TEST_P(CorePlugDataTest, PlugUpdateMatchesWellGroupAndDepth) {
    // P1 and P3 are both in G1 but at depths 1500.25 and 1510. P2 is in G2 at P1's depth, so depth
    // alone cannot tell P1 from P2.
    ASSERT_TRUE(Merge<CCorePlugDataSet>(
        "2016.0.2.0", "INSERT", 3,
        Records({PlugRecord(Plug("G1", "P1")), PlugRecord(With(Plug("G1", "P3"), "TOP_DEPTH", "1510")),
                 PlugRecord(Plug("G2", "P2"))})))
        << m_error;
    // Each update record changes only the sample number, so the surviving SAMPLE_NO shows which
    // row was matched. G1 at 1510 reaches P3, and G2 at 1500.25 reaches P2 but not G1's P1.
    ASSERT_TRUE(Merge<CCorePlugDataSet>("2016.0.2.0", "UPDATE", 2,
                                        Records({PlugRecord(With(Plug("G1", "P3b"), "TOP_DEPTH", "1510")),
                                                 PlugRecord(Plug("G2", "P2b"))})))
        << m_error;
    // P1 is unchanged, and no row was added, so both updates found existing rows.
    EXPECT_EQ(Column("SELECT GROUP_ID || ':' || SAMPLE_NO FROM TQ_CORE_PLUG_DATA ORDER BY GROUP_ID, SAMPLE_NO"),
              (std::vector<std::string>{"G1:P1", "G1:P3b", "G2:P2b"}));
}

// Binds every TEST_P of CorePlugDataTest to each backend.
INSTANTIATE_TEST_SUITE_P(Backends, CorePlugDataTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
