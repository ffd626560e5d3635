// Oil shows and rock classifications: full records whatever the version, keyed by sub-interval.
#include "table_fixture.h"
#include "tables/detail/lith_oil_show.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// A distinct value for every column of a set; the interval and sub-interval fixed.
template <class Set>
FieldValues EveryColumn(const std::string& subTop = "101") {
    // DistinctValues gives each column its own value. The key columns are then set to fixed
    // numbers so the interval and sub-interval are known.
    FieldValues values = DistinctValues<Set>();
    values["UWI"] = "W1";
    values["TOP_DEPTH"] = "100.5";
    values["BASE_DEPTH"] = "110";
    values["SUB_TOP_DEPTH"] = subTop;
    values["SUB_BASE_DEPTH"] = "102.25";
    return values;
}

class LithOilShowTest : public TableTest {
protected:
    template <class Set>
    void ExpectStoredWhole(size_t width) {
        // The three versions are far apart, and the same full record must be stored in each, so no
        // field depends on the version.
        for (const std::string version : {"1.0", "5.0", "2016.0.2.0"}) {
            SCOPED_TRACE(version);
            // Set::kTableName names the table of the set under test, so each version starts from
            // an empty table.
            Db().ExecuteSQL(std::string("DELETE FROM ") + Set::kTableName);
            const auto values = EveryColumn<Set>();
            // width checks the number of columns the set has.
            ASSERT_EQ(values.size(), width);
            ASSERT_TRUE(Merge<Set>(version, "INSERT", 1, ColumnRecord<Set>(values))) << m_error;
            auto rows = Rows<Set>();
            ASSERT_EQ(rows.size(), 1u);
            // Every column, key and descriptor alike, comes back exactly as written.
            for (const auto& [column, value] : values) EXPECT_EQ(rows[0][column], value) << column;
        }
    }

    // Two records of the same sub-interval: the second of an update section edits the first.
    template <class Set>
    void ExpectUpdateBySubInterval(const char* descriptor) {
        auto first = EveryColumn<Set>();
        // A second record that differs only in SUB_TOP_DEPTH 105.
        auto other = EveryColumn<Set>("105");
        ASSERT_TRUE(Merge<Set>("2016.0.2.0", "INSERT", 2,
                               Records({ColumnRecord<Set>(first), ColumnRecord<Set>(other)})))
            << m_error;
        auto edited = first;
        edited[descriptor] = "edited";
        // Although written as "101.00", the depth still names the stored 101.
        edited["SUB_TOP_DEPTH"] = "101.00";
        ASSERT_TRUE(Merge<Set>("2016.0.2.0", "UPDATE", 1, ColumnRecord<Set>(edited))) << m_error;
        // The 105 row keeps its own descriptor value, so the update touched only the matching
        // sub-interval.
        EXPECT_THAT(Pick(Rows<Set>(), {"SUB_TOP_DEPTH", descriptor}),
                    ElementsAre("101|edited", "105|" + other[descriptor]));
    }
};

TEST_P(LithOilShowTest, OilShowsCarryAll48FieldsInEveryVersion) { ExpectStoredWhole<CLithOilShowSet>(48); }

TEST_P(LithOilShowTest, ClassificationsCarryAll13FieldsInEveryVersion) { ExpectStoredWhole<CLithRockClassSet>(13); }

TEST_P(LithOilShowTest, UpdateModeFindsTheOilShowOfTheSubInterval) {
    ExpectUpdateBySubInterval<CLithOilShowSet>("MINFL_SUFFIX_CMT");
}

TEST_P(LithOilShowTest, UpdateModeFindsTheClassificationOfTheSubInterval) {
    ExpectUpdateBySubInterval<CLithRockClassSet>("CLASS");
}

INSTANTIATE_TEST_SUITE_P(Backends, LithOilShowTest, FERRUND_BACKENDS, PrintBackend);

TEST(LithOilShowKey, IgnoresEveryDescriptor) {
    auto a = EveryColumn<CLithOilShowSet>();
    auto b = a;
    b["STAIN_TYPE"] = "other";
    b["DEAD_FROM"] = "99";
    // Changing descriptors leaves the key text unchanged.
    EXPECT_EQ(KeyText<CLithOilShowSet>(ColumnRecord<CLithOilShowSet>(a)),
              KeyText<CLithOilShowSet>(ColumnRecord<CLithOilShowSet>(b)));
    auto c = EveryColumn<CLithRockClassSet>();
    auto d = c;
    d["CLASS"] = "other";
    EXPECT_EQ(KeyText<CLithRockClassSet>(ColumnRecord<CLithRockClassSet>(c)),
              KeyText<CLithRockClassSet>(ColumnRecord<CLithRockClassSet>(d)));
    // The classification key has eight parts, from the well through both sub-interval depths.
    EXPECT_EQ(KeyText<CLithRockClassSet>(ColumnRecord<CLithRockClassSet>(c)),
              "UWI = 'W1' AND LITH_LOG_ID = 't2' AND TOP_DEPTH = 100.5 AND BASE_DEPTH = 110 AND MAJOR_ROCK_TYPE = 't5' "
              "AND BEDDING_TYPE = 't6' AND SUB_TOP_DEPTH = 101 AND SUB_BASE_DEPTH = 102.25");
}

}  // namespace
