// Steering curves, reference points, zones and segments.
#include "table_fixture.h"
#include "tables/core/steering.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// UWI, LAYER, ID, CLR, LINE_SIZE, LINE_TYPE, LSCALE, RSCALE, GRID_MIN, GRID_MAJ, NULL_VALUE, SKIP_NULL[, REF_UWI]
RecordWriter SteerCurve(const std::string& id, const std::string& nullValue, const std::string& skipNull,
                        const std::string* refUwi, const std::string& uwi = "W1", const std::string& layer = "Top") {
    // Fields in the order of the comment above; every value but the well, layer, ID and the two
    // null settings is fixed, and the expectations below repeat them.
    std::vector<std::string> f = {uwi, layer, id, "255", "2", "1", "0", "150", "10", "50", nullValue, skipNull};
    // With no reference well the record is one field shorter, as files before 2016.0.2.0 are.
    if (refUwi) f.push_back(*refUwi);
    return Fields(f);
}

// UWI, MD_DEPTH, VS_DEPTH, DIP_ANGLE, AZIMUTH, TYPE_OFFSET[, IN_ZONE, OUT_ZONE]
RecordWriter SteerRef(const std::string& md, bool withZones, const std::string& uwi = "W1") {
    std::vector<std::string> f = {uwi, md, "1200.5", "89.75", "271.25", "-3.5"};
    // The two zone fields are appended only for versions that read them.
    if (withZones) f.insert(f.end(), {"1.25", "2.5"});
    return Fields(f);
}

// One reference well shared by the curve records, passed by address so nullptr can mean no such
// field.
const std::string kRef = "REF-9";

class SteerCurveTest : public TableTest {};

// An empty NULL_VALUE becomes -999.25 and an empty SKIP_NULL becomes 0, while explicit values are
// kept, even a NULL_VALUE of "0", which the default must not replace.
TEST_P(SteerCurveTest, EmptyNullValueAndSkipNullGetTheirDefaults) {
    ASSERT_TRUE(Merge<CSteerCurveSet>("2016.0.2.0", "INSERT", 3,
                                      Records({SteerCurve("GR", "", "", &kRef), SteerCurve("RES", "0", "1", &kRef),
                                               SteerCurve("DEN", "-1.5", "0", &kRef)})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CSteerCurveSet>(), {"ID", "NULL_VALUE", "SKIP_NULL", "REF_UWI"}),
                ElementsAre("DEN|-1.5|0|REF-9", "GR|-999.25|0|REF-9", "RES|0|1|REF-9"));
    // The fixed display fields must land in their columns unchanged; the first row is checked, as
    // all three records carry the same values.
    auto all = Rows<CSteerCurveSet>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Pick(all[0], {"UWI", "LAYER", "CLR", "LINE_SIZE", "LINE_TYPE", "LSCALE", "RSCALE", "GRID_MIN", "GRID_MAJ"}),
              "W1|Top|255|2|1|0|150|10|50");
}

TEST_P(SteerCurveTest, FilesBefore2016_0_2_0CarryNoReferenceWell) {
    // A 2016.0.1.0 record carries no REF_UWI, which stays NULL; the NULL_VALUE default still
    // applies.
    ASSERT_TRUE(Merge<CSteerCurveSet>("2016.0.1.0", "INSERT", 1, SteerCurve("GR", "", "", nullptr))) << m_error;
    EXPECT_THAT(Pick(Rows<CSteerCurveSet>(), {"ID", "NULL_VALUE", "REF_UWI"}), ElementsAre("GR|-999.25|<null>"));
}

// Choice on the well-only key: layer and curve name the row too.
TEST_P(SteerCurveTest, UpdateModeEditsEachCurveOfTheWell) {
    ASSERT_TRUE(Merge<CSteerCurveSet>("2016.0.2.0", "INSERT", 2,
                                      Records({SteerCurve("GR", "", "", &kRef), SteerCurve("RES", "", "", &kRef)})))
        << m_error;
    // RES is found by well, layer and ID and edited to -1 and 1; DEN is not found and added with
    // the defaults; GR, absent from the file, stays as inserted.
    ASSERT_TRUE(Merge<CSteerCurveSet>("2016.0.2.0", "UPDATE", 2,
                                      Records({SteerCurve("RES", "-1", "1", &kRef), SteerCurve("DEN", "", "", &kRef)})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CSteerCurveSet>(), {"ID", "NULL_VALUE", "SKIP_NULL"}),
                ElementsAre("DEN|-999.25|0", "GR|-999.25|0", "RES|-1|1"));
}

// An empty layer is stored as NULL; the key still finds that row.
TEST_P(SteerCurveTest, CurveWithoutALayerIsUpdatedNotDuplicated) {
    // The layer is empty in both records: the insert stores NULL and the update must find that
    // row, ending with one edited row instead of two.
    ASSERT_TRUE(Merge<CSteerCurveSet>("2016.0.2.0", "INSERT", 1, SteerCurve("GR", "", "", &kRef, "W1", ""))) << m_error;
    ASSERT_TRUE(Merge<CSteerCurveSet>("2016.0.2.0", "UPDATE", 1, SteerCurve("GR", "-1", "1", &kRef, "W1", "")))
        << m_error;
    EXPECT_THAT(Pick(Rows<CSteerCurveSet>(), {"LAYER", "ID", "NULL_VALUE", "SKIP_NULL"}),
                ElementsAre("<null>|GR|-1|1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SteerCurveTest, FERRUND_BACKENDS, PrintBackend);

class SteerRefTest : public TableTest {};

// Before 2016.0.1.0 the record stops after TYPE_OFFSET and both zones are stored as 0; from
// 2016.0.1.0 on, the two extra fields fill them.
TEST_P(SteerRefTest, ZonesAreReadFrom2016_0_1_0AndZeroBefore) {
    struct Case {
        std::string version;
        bool withZones;
        std::string expected;
    } cases[] = {
        {"2016.0.0.0", false, "W1|1500|1200.5|89.75|271.25|-3.5|0|0"},
        {"2016.0.1.0", true, "W1|1500|1200.5|89.75|271.25|-3.5|1.25|2.5"},
        {"2018.0.0.0", true, "W1|1500|1200.5|89.75|271.25|-3.5|1.25|2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Each case starts from an empty table so ElementsAre sees one row.
        Db().ExecuteSQL("DELETE FROM TQ_STEER_REF");
        ASSERT_TRUE(Merge<CSteerRefSet>(c.version, "INSERT", 1, SteerRef("1500", c.withZones))) << m_error;
        EXPECT_THAT(Pick(Rows<CSteerRefSet>(), {"UWI", "MD_DEPTH", "VS_DEPTH", "DIP_ANGLE", "AZIMUTH", "TYPE_OFFSET",
                                                "IN_ZONE", "OUT_ZONE"}),
                    ElementsAre(c.expected));
    }
}

// A reference point is keyed by well and measured depth: the 1600 point is edited, including
// IN_ZONE from 1.25 to 0, and the 1500 point keeps its values.
TEST_P(SteerRefTest, UpdateModeEditsThePointAtItsDepth) {
    ASSERT_TRUE(Merge<CSteerRefSet>("2016.0.2.0", "INSERT", 2, Records({SteerRef("1500", true), SteerRef("1600", true)})))
        << m_error;
    ASSERT_TRUE(Merge<CSteerRefSet>("2016.0.2.0", "UPDATE", 1,
                                    Fields({"W1", "1600", "1300", "88", "270", "-1", "0", "0"})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CSteerRefSet>(), {"MD_DEPTH", "VS_DEPTH", "IN_ZONE"}),
                ElementsAre("1500|1200.5|1.25", "1600|1300|0"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SteerRefTest, FERRUND_BACKENDS, PrintBackend);

class SteerZoneSegmentTest : public TableTest {};

TEST_P(SteerZoneSegmentTest, ZonesAndSegmentsAreTheirColumnsInOrder) {
    // Zones and segments have no version gate in these tests; each field fills the column of the
    // same position.
    ASSERT_TRUE(Merge<CSteerZoneSet>("3.0", "INSERT", 1, Fields({"W1", "12.5", "65280", "1", "2", "Target", "1", "0"})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CSteerZoneSet>(), {"UWI", "RSD_DEPTH", "CLR", "LINE_SIZE", "LINE_TYPE", "LBLTXT",
                                             "TOP_OF_ZONE", "BASE_OF_ZONE"}),
                ElementsAre("W1|12.5|65280|1|2|Target|1|0"));

    ASSERT_TRUE(Merge<CSegmentSet>("3.0", "INSERT", 1,
                                   Fields({"W1", "1500", "1650.5", "10", "12.25", "1.5", "275", "-2.75", "255", "1"})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CSegmentSet>(), {"UWI", "MD_TOP_DEPTH", "MD_BASE_DEPTH", "RSD_TOP_DEPTH", "RSD_BASE_DEPTH",
                                           "SEG_ANGLE", "SEG_AZIMUTH", "SEG_THROW", "SEG_COLOR", "SEG_ON"}),
                ElementsAre("W1|1500|1650.5|10|12.25|1.5|275|-2.75|255|1"));
}

TEST_P(SteerZoneSegmentTest, UpdateModeEditsTheZoneAndSegmentAtTheirDepth) {
    // Only the depth, which is the key, and the label vary, so a second row shows whether the
    // update hit the right one.
    auto zone = [](const std::string& depth, const std::string& label) {
        return Fields({"W1", depth, "65280", "1", "2", label, "1", "0"});
    };
    // Only the top depth, which is the key, and the angle vary.
    auto segment = [](const std::string& top, const std::string& angle) {
        return Fields({"W1", top, "1650.5", "10", "12.25", angle, "275", "-2.75", "255", "1"});
    };
    ASSERT_TRUE(Merge<CSteerZoneSet>("3.0", "INSERT", 2, Records({zone("10", "a"), zone("20", "b")}))) << m_error;
    ASSERT_TRUE(Merge<CSteerZoneSet>("3.0", "UPDATE", 1, zone("20", "edited"))) << m_error;
    EXPECT_THAT(Pick(Rows<CSteerZoneSet>(), {"RSD_DEPTH", "LBLTXT"}), ElementsAre("10|a", "20|edited"));

    ASSERT_TRUE(Merge<CSegmentSet>("3.0", "INSERT", 2, Records({segment("1500", "1"), segment("1700", "2")})))
        << m_error;
    // MD_TOP_DEPTH finds the segment: 1500 takes angle 4.5 and 1700 keeps 2.
    ASSERT_TRUE(Merge<CSegmentSet>("3.0", "UPDATE", 1, segment("1500", "4.5"))) << m_error;
    EXPECT_THAT(Pick(Rows<CSegmentSet>(), {"MD_TOP_DEPTH", "SEG_ANGLE"}), ElementsAre("1500|4.5", "1700|2"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SteerZoneSegmentTest, FERRUND_BACKENDS, PrintBackend);

// Every steering key starts with the well and is empty without one.
TEST(SteeringKeys, NameTheWellThenTheRow) {
    CSteerCurveSet curve;
    ReadRecord(curve, "2016.0.2.0", SteerCurve("GR", "", "", &kRef));
    // Text key values are quoted, so the layer and ID appear as 'Top' and 'GR'.
    EXPECT_EQ(BuildKeyText(curve), "UWI = 'W1' AND LAYER = 'Top' AND ID = 'GR'");

    CSteerRefSet ref;
    ReadRecord(ref, "2016.0.2.0", SteerRef("1500.5", true));
    // Numeric key values are unquoted and keep the text read, here 1500.5.
    EXPECT_EQ(BuildKeyText(ref), "UWI = 'W1' AND MD_DEPTH = 1500.5");

    CSteerZoneSet zone;
    ReadRecord(zone, "2016.0.2.0", Fields({"W1", "12.5", "1", "1", "1", "x", "1", "0"}));
    EXPECT_EQ(BuildKeyText(zone), "UWI = 'W1' AND RSD_DEPTH = 12.5");

    CSegmentSet segment;
    ReadRecord(segment, "2016.0.2.0", Fields({"W1", "1500", "1650", "1", "2", "3", "4", "5", "6", "1"}));
    EXPECT_EQ(BuildKeyText(segment), "UWI = 'W1' AND MD_TOP_DEPTH = 1500");

    // The same sets are reused with an empty well; BuildKeyFilter is called directly, and an empty
    // m_strKeyFilter is how an unkeyable record shows.
    ReadRecord(curve, "2016.0.2.0", SteerCurve("GR", "", "", &kRef, ""));
    curve.BuildKeyFilter();
    EXPECT_TRUE(curve.m_strKeyFilter.IsEmpty());
    ReadRecord(ref, "2016.0.2.0", SteerRef("1500", true, ""));
    ref.BuildKeyFilter();
    EXPECT_TRUE(ref.m_strKeyFilter.IsEmpty());
    ReadRecord(zone, "2016.0.2.0", Fields({"", "12.5", "1", "1", "1", "x", "1", "0"}));
    zone.BuildKeyFilter();
    EXPECT_TRUE(zone.m_strKeyFilter.IsEmpty());
    ReadRecord(segment, "2016.0.2.0", Fields({"", "1500", "1650", "1", "2", "3", "4", "5", "6", "1"}));
    segment.BuildKeyFilter();
    EXPECT_TRUE(segment.m_strKeyFilter.IsEmpty());
}

}  // namespace
