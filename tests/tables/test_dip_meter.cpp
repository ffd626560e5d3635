// Dipmeter groups and readings: records of files older than the tables carry no fields.
#include "table_fixture.h"
#include "tables/well/dip_meter.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

void WriteGroup(ExportWriter& w, const std::string& group) { Fields(w, {"W1", group}); }

void WriteReading(ExportWriter& w, const std::string& group, const std::string& depth, const std::string& type = "B") {
    Fields(w, {"W1", group, depth, "12.5", "245.25", "0.8", "1.75", "310.5", type});
}

// Every TEST_P of this fixture runs once for each backend listed at the INSTANTIATE_TEST_SUITE_P
// line below.
class DipMeterTest : public TableTest {};

TEST_P(DipMeterTest, OldFilesCarryNoFieldsAndTheNextSectionFollowsTheCount) {
    struct Case {
        const char* version;
        bool groups, readings;
    } cases[] = {
        {"8.9.9.9", false, false},
        {"9.0.0.0", true, false},
        {"9.0.0.1", true, true},
        {"2016.0.2.0", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The loop reuses one database for every version, so both tables are emptied first;
        // otherwise rows left by an earlier case would satisfy or break the checks of a later one.
        Db().ExecuteSQL("DELETE FROM TQ_DIP_METER_GROUP");
        Db().ExecuteSQL("DELETE FROM TQ_DIP_METER");

        // Each section is followed by the next one's marker.
        ExportWriter groupSection = SectionOf(CDipMeterGroupSet::kTableName, "INSERT", 2, [&](ExportWriter& w) {
            // The section still declares two records when this returns early. The merge must then
            // get through the count without reading any bytes for them.
            if (!c.groups) return;
            WriteGroup(w, "G1");
            WriteGroup(w, "G2");
        });
        // The marker written after the records is what m_rest measures. If a merge read too much
        // or too little, the check below would catch it.
        groupSection.Str("[TABLE]");
        CDipMeterGroupSet groups(&Db());
        ASSERT_TRUE(MergeSection(groups, c.version, groupSection)) << m_error;
        // The same 8 is expected whether or not the records carried fields. This shows that a
        // fieldless record consumes nothing of the following data.
        EXPECT_EQ(m_rest, 8u);  // only the next section's marker is left
        ExportWriter readingSection = SectionOf(CDipMeterSet::kTableName, "INSERT", 2, [&](ExportWriter& w) {
            if (!c.readings) return;
            WriteReading(w, "G1", "1500.25");
            WriteReading(w, "G1", "1500.5");
        });
        readingSection.Str("[TABLE]");
        CDipMeterSet readings(&Db());
        ASSERT_TRUE(MergeSection(readings, c.version, readingSection)) << m_error;
        EXPECT_EQ(m_rest, 8u);

        // Pick joins the chosen columns of each stored row with "|", so a row reads as, for
        // example, "W1|G1".
        auto storedGroups = Pick(Rows<CDipMeterGroupSet>(), {"UWI", "GROUP_ID"});
        auto storedReadings = Pick(Rows<CDipMeterSet>(), {"UWI", "GROUP_ID", "DEPTH", "DIP", "AZIM", "QUAL", "DEVI",
                                                          "HAZI", "TYPE"});
        // A record without fields stores nothing.
        if (c.groups) {
            EXPECT_THAT(storedGroups, ElementsAre("W1|G1", "W1|G2"));
        } else {
            EXPECT_THAT(storedGroups, IsEmpty());
        }
        if (c.readings) {
            EXPECT_THAT(storedReadings, ElementsAre("W1|G1|1500.25|12.5|245.25|0.8|1.75|310.5|B",
                                                    "W1|G1|1500.5|12.5|245.25|0.8|1.75|310.5|B"));
        } else {
            EXPECT_THAT(storedReadings, IsEmpty());
        }
    }
}

// The insert stores G1 at 1500.25 and at 1600. The update matches G1/1600 and changes its type
// from B to C. G2/1700 matches nothing, so it is added, which gives three rows.
TEST_P(DipMeterTest, UpdateEditsEachReadingAtItsGroupAndDepth) {
    ASSERT_TRUE(Merge<CDipMeterSet>("2016.0.2.0", "INSERT", 2, [](ExportWriter& w) {
        WriteReading(w, "G1", "1500.25");
        WriteReading(w, "G1", "1600");
    }));
    ASSERT_TRUE(Merge<CDipMeterSet>("2016.0.2.0", "UPDATE", 2, [](ExportWriter& w) {
        WriteReading(w, "G1", "1600", "C");
        WriteReading(w, "G2", "1700", "D");
    })) << m_error;
    EXPECT_THAT(Pick(Rows<CDipMeterSet>(), {"GROUP_ID", "DEPTH", "TYPE"}),
                ElementsAre("G1|1500.25|B", "G1|1600|C", "G2|1700|D"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DipMeterTest, FERRUND_BACKENDS, PrintBackend);

TEST(DipMeterKeys, KeysNameTheWellGroupAndDepth) {
    // These sets get no database. Reading a record and building its key text work here without a
    // connection.
    CDipMeterGroupSet group(nullptr);
    CDipMeterSet reading(nullptr);
    ReadRecord(group, "9.0.0.0", [](ExportWriter& w) { WriteGroup(w, "G1"); });
    ReadRecord(reading, "9.0.0.1", [](ExportWriter& w) { WriteReading(w, "G1", "1500"); });
    // The group key is the well and the group id. The reading key adds the depth, written unquoted
    // as a number.
    EXPECT_EQ(BuildKeyText(group), "UWI = 'W1' AND GROUP_ID = 'G1'");
    EXPECT_EQ(BuildKeyText(reading), "UWI = 'W1' AND GROUP_ID = 'G1' AND DEPTH = 1500");

    // Nothing is read from an older record, and what the set held is emptied.
    EXPECT_EQ(ReadRecordRest(reading, "9.0.0.0", [](ExportWriter& w) { w.Str("next"); }), 5u);
    // All four members come back empty after the older read, including TYPE. A type of "B" read
    // earlier does not survive.
    EXPECT_EQ(Pick(Members(reading), {"UWI", "GROUP_ID", "DEPTH", "TYPE"}), "|||");
    // With empty members the key is still built, not dropped: strings become '' and the depth term
    // has nothing after "=".
    EXPECT_EQ(BuildKeyText(reading), "UWI = '' AND GROUP_ID = '' AND DEPTH = ");
}

}  // namespace
