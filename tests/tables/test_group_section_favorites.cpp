// Plug and visual range groups, survey groups, well sections, favourites and the access list.
#include "import/import_export.h"
#include "empty_key_term.h"
#include "tables/detail/group_section_favorites.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Adds nothing to EmptyKeyTermTest; it exists so these tests are instantiated per backend.
class GroupsTest : public EmptyKeyTermTest {};

// A group is found by well and group.
TEST_P(GroupsTest, PlugAndVisualRangeGroups) {
    // In the second merge, W1/G2 matches by UWI and group and is edited, W2/G1 matches nothing and
    // is added, and W1/G1 is left as it was.
    ASSERT_TRUE(Merge<CCorePlugGroupSet>("2016.0.2.0", "INSERT", 2,
                                         Records({Fields({"W1", "G1", "first"}), Fields({"W1", "G2", "second"})})))
        << m_error;
    ASSERT_TRUE(Merge<CCorePlugGroupSet>("2016.0.2.0", "UPDATE", 2,
                                         Records({Fields({"W1", "G2", "edited"}), Fields({"W2", "G1", "other well"})})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CCorePlugGroupSet>(), {"UWI", "GROUP_ID", "REMARKS"}),
                ElementsAre("W1|G1|first", "W1|G2|edited", "W2|G1|other well"));

    // Visual range groups read only the UWI and group, and do so already at 1.92.
    ASSERT_TRUE(Merge<CVisualRangeGroupSet>("1.92", "INSERT", 2, Records({Fields({"W1", "V1"}), Fields({"W1", "V2"})})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CVisualRangeGroupSet>(), {"UWI", "GROUP_ID"}), ElementsAre("W1|V1", "W1|V2"));
}

// A record without a group ID is the well's group without one, not any of the well's groups.
TEST_P(GroupsTest, AGroupWithoutAnIdLeavesTheNamedGroupsAlone) {
    {
        SCOPED_TRACE("core plug group");
        ExpectEmptyTermKeepsFilledRow<CCorePlugGroupSet>("GROUP_ID", "REMARKS",
                                                         [](const std::string& group, const std::string& remark) {
                                                             return Fields({"W1", group, remark});
                                                         });
    }
    {
        SCOPED_TRACE("visual range group");
        ExpectEmptyTermKeepsFilledRow<CVisualRangeGroupSet>("GROUP_ID", nullptr,
                                                            [](const std::string& group, const std::string&) {
                                                                return Fields({"W1", group});
                                                            });
    }
}

// Both group sets use UWI and GROUP_ID as the key, and an empty group still yields GROUP_ID = ''
// rather than no filter. For a visual range group, GetNameText returns the group ID.
TEST(GroupKeys, KeyFilters) {
    struct Case {
        std::string uwi, group;
        const char* key;
    } cases[] = {
        {"W1", "G1", "UWI = 'W1' AND GROUP_ID = 'G1'"},
        {"W'1", "G'1", "UWI = 'W'1' AND GROUP_ID = 'G'1'"},
        {"W1", "", "UWI = 'W1' AND GROUP_ID = ''"},
    };
    for (const auto& c : cases) {
        CCorePlugGroupSet plug;
        ReadRecord(plug, "2016.0.2.0", Fields({c.uwi, c.group, "remarks"}));
        EXPECT_EQ(BuildKeyText(plug), c.key);

        CVisualRangeGroupSet visual;
        ReadRecord(visual, "2016.0.2.0", Fields({c.uwi, c.group}));
        EXPECT_EQ(BuildKeyText(visual), c.key);
        EXPECT_EQ(visual.GetNameText(), c.group);
    }

    CFavoritesSet favorites;
    ReadRecord(favorites, "2016.0.2.0", Fields({"Sandstone", "ss", "lithology"}));
    // A term left over from earlier is dropped, so the rebuilt key holds only SHORT_FORM and
    // CATEGORY.
    favorites.m_strKeyFilter.AddText("CATEGORY", "left over");
    EXPECT_EQ(BuildKeyText(favorites), "SHORT_FORM = 'ss' AND CATEGORY = 'lithology'");
    // With an empty short form, BuildKeyFilter leaves the filter empty.
    ReadRecord(favorites, "2016.0.2.0", Fields({"Sandstone", "", "lithology"}));
    favorites.BuildKeyFilter();
    EXPECT_TRUE(favorites.m_strKeyFilter.IsEmpty());
}

// At 3.2.4 nothing is written or stored. From 3.2.5, also given as 3.25, four fields are read and
// WELL_PATH_CURVE_ID is stored as NULL; from 3.3 the fifth field is read too.
TEST_P(GroupsTest, SurveyGroupsBy325And33) {
    struct Case {
        const char* version;
        RecordWriter record;
        std::vector<std::string> stored;
    } cases[] = {
        {"3.2.4", [](ExportWriter&) {}, {}},
        {"3.2.5", Fields({"W1", "1500.5", "2", "S1"}), {"W1|1500.5|2|S1|<null>"}},
        {"3.25", Fields({"W1", "1500.5", "2", "S1"}), {"W1|1500.5|2|S1|<null>"}},
        {"3.3", Fields({"W1", "1500.5", "2", "S1", "C1"}), {"W1|1500.5|2|S1|C1"}},
        {"2016.0.2.0", Fields({"W1", "1500.5", "2", "S1", "C1"}), {"W1|1500.5|2|S1|C1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_MASTER_DIR_SURVEY_GROUP");
        ASSERT_TRUE(Merge<CMasterDirSurveyGroupSet>(c.version, "INSERT", 1, c.record)) << m_error;
        EXPECT_EQ(Pick(Rows<CMasterDirSurveyGroupSet>(),
                       {"UWI", "TOP_DEPTH", "GROUP_ID", "DIR_SURVEY_ID", "WELL_PATH_CURVE_ID"}),
                  c.stored);
    }

    CMasterDirSurveyGroupSet set;
    ReadRecord(set, "3.3", Fields({"W1", "1500.5", "2", "S1", "C1"}));
    // After ClearFields the string members and the text of the numeric members are all empty.
    set.ClearFields();
    EXPECT_EQ(set.m_UWI + set.m_TOP_DEPTH.m_strText + set.m_GROUP_ID.m_strText + set.m_DIR_SURVEY_ID +
                  set.m_WELL_PATH_CURVE_ID,
              "");
}

// The empty seventh depth is stored as NULL in TODAY_PRINT_TOP_DEPTH.
TEST_P(GroupsTest, WellSectionsAndFavorites) {
    ASSERT_TRUE(Merge<CWellSectionSet>("2016.0.2.0", "INSERT", 1,
                                       Fields({"W1", "0", "1000", "1000", "1500.25", "1500.25", "3000", "", "3100"})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CWellSectionSet>(),
                     {"UWI", "VERT_PRINT_TOP_DEPTH", "VERT_PRINT_BASE_DEPTH", "BUILD_PRINT_TOP_DEPTH",
                      "BUILD_PRINT_BASE_DEPTH", "HORZ_PRINT_TOP_DEPTH", "HORZ_PRINT_BASE_DEPTH",
                      "TODAY_PRINT_TOP_DEPTH", "TODAY_PRINT_BASE_DEPTH"}),
                ElementsAre("W1|0|1000|1000|1500.25|1500.25|3000|<null>|3100"));

    // Favourites have no key: an update adds its records as well.
    ASSERT_TRUE(Merge<CFavoritesSet>("2016.0.2.0", "INSERT", 1, Fields({"Sandstone", "ss", "lithology"}))) << m_error;
    ASSERT_TRUE(Merge<CFavoritesSet>("2016.0.2.0", "UPDATE", 1, Fields({"Shale", "sh", "lithology"}))) << m_error;
    EXPECT_THAT(Pick(Rows<CFavoritesSet>(), {"LONG_FORM", "SHORT_FORM", "CATEGORY"}),
                ElementsAre("Sandstone|ss|lithology", "Shale|sh|lithology"));
}

// The access list is a table of the database, but no export section is merged into it.
TEST(AccessList, NoSectionReachesIt) {
    // The set has three fields and uses TQ_ACCESS_CONTROL_LIST. ClassOfSection returns an empty
    // name for that table but a non-empty one for each of the other tables listed.
    CAccessCtlListSet set;
    EXPECT_EQ(set.GetDefaultSQL(), "TQ_ACCESS_CONTROL_LIST");
    EXPECT_EQ(set.m_nFields, 3);
    EXPECT_EQ(CImportExport::ClassOfSection("TQ_ACCESS_CONTROL_LIST"), "");
    for (const char* name : {"TQ_CORE_PLUG_DATA_GROUP", "TQ_VISUAL_RANGE_GROUP", "TQ_MASTER_DIR_SURVEY_GROUP",
                             "TQ_WELL_SECTION", "TQ_FAVORITES"})
        EXPECT_NE(CImportExport::ClassOfSection(name), "") << name;
}

// Runs each GroupsTest case once for every backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, GroupsTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
