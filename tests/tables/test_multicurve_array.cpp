// Multicurve array groups and their member curves: the group record's MID_RGB gate, the shared
// key filter, and both sections merged.
#include "tables/detail/multicurve_array.h"

#include "empty_key_term.h"

#include <gtest/gtest.h>

namespace {

// The members follow the record's field order. `mid` is written only when the version carries it.
struct Group {
    std::string uwi, groupId, right, left, units, id, from, to, remark, mid;
};

// The two ranges, the two values after the id and `mid` are written as number fields, the rest as
// strings. Leaving out `mid` shortens the record by exactly one field.
void WriteGroup(ExportWriter& w, const Group& g, bool withMid) {
    w.Str(g.uwi).Str(g.groupId).Num(g.right).Num(g.left).Str(g.units).Str(g.id).Num(g.from).Num(g.to).Str(g.remark);
    if (withMid) w.Num(g.mid);
}

// EmptyKeyTermTest supplies ExpectEmptyTermKeepsFilledRow, used below for both tables.
class MultiArrayTest : public EmptyKeyTermTest {};

TEST_P(MultiArrayTest, GroupRecordCarriesMidRgbFrom2015_0_0_1) {
    struct Case {
        const char* version;
        bool withMid;
        std::string stored;
    } cases[] = {
        {"2015.0.0.0", false, "W1|PORO|0.3|0|V/V|Porosity|255|16711680|band|<null>"},
        {"2015.0.0.1", true, "W1|PORO|0.3|0|V/V|Porosity|255|16711680|band|65280"},
        {"2016.0.2.0", true, "W1|PORO|0.3|0|V/V|Porosity|255|16711680|band|65280"},
        {"9.0.0.4", false, "W1|PORO|0.3|0|V/V|Porosity|255|16711680|band|<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The table is emptied for each case, so Lines sees exactly one row.
        Exec("DELETE FROM TQ_MULTICURVE_ARRAY_GROUP");
        CMultiArrayGroupSet set(&Db());
        ASSERT_TRUE(Merge(set, c.version, "INSERT", 1, [&](ExportWriter& w) {
            WriteGroup(w, {"W1", "PORO", "0.3", "0", "V/V", "Porosity", "255", "16711680", "band", "65280"}, c.withMid);
        })) << m_error;
        // The next section's marker would follow: the record must end exactly here.
        EXPECT_EQ(m_rest, 0u);
        EXPECT_EQ(Lines<CMultiArrayGroupSet>(), std::vector<std::string>{c.stored});
    }
}

// Each member record is UWI, GROUP_ID, CURVE_ID, then SEQ as a number field. The third record
// leaves the group and SEQ empty.
TEST_P(MultiArrayTest, MemberCurvesAreStoredInTheirOrder) {
    CMultiArraySet set(&Db());
    ASSERT_TRUE(Merge(set, "2016.0.2.0", "INSERT", 3, [](ExportWriter& w) {
        w.Str("W1").Str("PORO").Str("NPHI").Num("1");
        w.Str("W1").Str("PORO").Str("DPHI").Num("2");
        w.Str("W1").Str("").Str("GR").Num("");
    })) << m_error;
    EXPECT_EQ(m_rest, 0u);
    // The empty group and SEQ of the GR record are stored as nulls, not as empty texts or zero.
    EXPECT_EQ(Lines<CMultiArraySet>(),
              (std::vector<std::string>{"W1|<null>|GR|<null>", "W1|PORO|DPHI|2", "W1|PORO|NPHI|1"}));
}

// Two groups are seeded with only a remark. The update's W1/PORO record must edit the first group
// and leave W1/SAT alone.
TEST_P(MultiArrayTest, UpdateSectionEditsTheGroupItsKeyFinds) {
    Exec("INSERT INTO TQ_MULTICURVE_ARRAY_GROUP (UWI, GROUP_ID, REMARK) VALUES ('W1', 'PORO', 'old')");
    Exec("INSERT INTO TQ_MULTICURVE_ARRAY_GROUP (UWI, GROUP_ID, REMARK) VALUES ('W1', 'SAT', 'other group')");
    CMultiArrayGroupSet set(&Db());
    ASSERT_TRUE(Merge(set, "2016.0.2.0", "UPDATE", 2, [](ExportWriter& w) {
        WriteGroup(w, {"W1", "PORO", "1", "0", "", "", "", "", "new", "7"}, true);
        WriteGroup(w, {"W2", "PORO", "1", "0", "", "", "", "", "added", ""}, true);
    })) << m_error;
    // W1/PORO now holds the update's values, and its empty texts and empty MID are stored as null.
    // W2/PORO found no row and was added.
    EXPECT_EQ(Lines<CMultiArrayGroupSet>(),
              (std::vector<std::string>{"W1|PORO|1|0|<null>|<null>|<null>|<null>|new|7",
                                        "W1|SAT|<null>|<null>|<null>|<null>|<null>|<null>|other group|<null>",
                                        "W2|PORO|1|0|<null>|<null>|<null>|<null>|added|<null>"}));
}

// The helper takes the key column to leave empty, a second column to fill, and a function that
// builds a record from those two values.
TEST_P(MultiArrayTest, ARecordWithoutAGroupLeavesTheGroupsOfTheWellAlone) {
    {
        SCOPED_TRACE("group");
        ExpectEmptyTermKeepsFilledRow<CMultiArrayGroupSet>(
            "GROUP_ID", "REMARK", [](const std::string& group, const std::string& remark) {
                return [=](ExportWriter& w) {
                    WriteGroup(w, {"W1", group, "1", "0", "", "", "", "", remark, ""}, true);
                };
            });
    }
    // The group rows are removed before the member check.
    Exec("DELETE FROM TQ_MULTICURVE_ARRAY_GROUP");
    {
        SCOPED_TRACE("member");
        ExpectEmptyTermKeepsFilledRow<CMultiArraySet>(
            "GROUP_ID", "CURVE_ID", [](const std::string& group, const std::string& curve) {
                return [=](ExportWriter& w) { w.Str("W1").Str(group).Str(curve).Num("1"); };
            });
    }
}

// Both records are read straight from an archive. The group filter is well plus group, and the
// member filter adds its SEQ. An empty group still appears as ''.
TEST(MultiArrayKeyFilter, BothTablesNameTheWellAndTheGroupAndMembersTheirPlace) {
    struct Case {
        std::string uwi, groupId, filter;
    } cases[] = {
        {"W1", "PORO", "UWI = 'W1' AND GROUP_ID = 'PORO'"},
        {"W1", "", "UWI = 'W1' AND GROUP_ID = ''"},
        {"O'Neil", "P'S", "UWI = 'O'Neil' AND GROUP_ID = 'P'S'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        ExportWriter g;
        WriteGroup(g, {c.uwi, c.groupId, "", "", "", "", "", "", "", ""}, false);
        CArchive groupAr(g.Bytes());
        CMultiArrayGroupSet group;
        // With 2015.0.0.0 the group record has no MID, which matches WriteGroup called with false;
        // a remaining count of 0 shows that every byte was read.
        group.m_strVersion = "2015.0.0.0";
        group.Serialize(groupAr);
        EXPECT_EQ(groupAr.GetRemaining(), 0u);
        EXPECT_EQ(BuildKeyText(group), c.filter);

        ExportWriter m;
        m.Str(c.uwi).Str(c.groupId).Str("GR").Num("1");
        CArchive memberAr(m.Bytes());
        CMultiArraySet member;
        // The member set is given no version: its four fields are read whatever the version.
        member.Serialize(memberAr);
        EXPECT_EQ(memberAr.GetRemaining(), 0u);
        EXPECT_EQ(BuildKeyText(member), c.filter + " AND SEQ = 1");
    }
}

// Runs MultiArrayTest once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, MultiArrayTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
