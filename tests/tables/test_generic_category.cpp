// Generic categories and their groups: version gates, the fill identifier rules and the keys.
#include "empty_key_term.h"
#include "tables/detail/generic_category.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Returns a writer for one category record with twelve fixed fields. SYSTEM_INFO follows only when
// systemInfo is set, and the number and note follow only when data is set, so callers must match
// the flags to the version they merge with.
RecordWriter Category(const std::string& fill, bool systemInfo, bool data, const std::string& group = "G1",
                      const std::string& note = "note") {
    return [=](ExportWriter& w) {
        w.Str("W1").Str(group).Str(fill).Num("100.50").Num("120").Str("top").Str("left").Str("horz");
        w.Str("y").Str("y").Str("n").Str("n");
        if (systemInfo) w.Str("sys");
        if (data) w.Num("3.25").Str(note);
    };
}

// Adds nothing to EmptyKeyTermTest; it exists so these tests are instantiated per backend.
class GenericTest : public EmptyKeyTermTest {};

// TOP_DEPTH is written as 100.50 and read back as 100.5.
TEST_P(GenericTest, CurrentRecordStoresEveryColumn) {
    ASSERT_TRUE(Merge<CGenericSet>("2016.0.2.0", "INSERT", 1, Category("ss", true, true))) << m_error;
    EXPECT_THAT(Pick(Rows<CGenericSet>(), {"UWI", "GROUP_ID", "FILL_ID", "TOP_DEPTH", "BASE_DEPTH",
                                           "TEXT_VERT_ALIGNMENT", "TEXT_HORZ_ALIGNMENT", "TEXT_ORIENTATION",
                                           "DISPLAY_FILL", "DISPLAY_TEXT", "DISPLAY_LONGFORM", "DISPLAY_TEXT_OPAQUE",
                                           "SYSTEM_INFO", "NUM_DATA1", "TEXT_DATA1"}),
                ElementsAre("W1|G1|ss|100.5|120|top|left|horz|y|y|n|n|sys|3.25|note"));
}

// Files up to 7.0.0.0 mark their fill identifiers; an empty one becomes "missing" only when unmarked.
TEST_P(GenericTest, FillIdentifierAndLaterFieldsByVersion) {
    struct Case {
        const char* version;
        const char* fill;
        bool systemInfo, data;
        const char* stored;  // FILL_ID|SYSTEM_INFO|NUM_DATA1|TEXT_DATA1
    } cases[] = {
        {"6.5", "ss", false, false, "ss   []|<null>|<null>|<null>"},
        {"7.0.0.0", "ss", false, false, "ss   []|<null>|<null>|<null>"},
        {"7.0.0.0", "", false, false, "   []|<null>|<null>|<null>"},
        {"7.0.1.0", "", false, false, "missing|<null>|<null>|<null>"},
        {"7.1.0.0", "ss", true, false, "ss|sys|<null>|<null>"},
        {"11.0.0.0", "ss", true, false, "ss|sys|<null>|<null>"},
        {"12.0.0.0", "", true, true, "missing|sys|3.25|note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " '" + c.fill + "'");
        // The table is emptied before each case so that Rows returns only the single row just
        // merged.
        Db().ExecuteSQL("DELETE FROM TQ_GENERIC_CATEGORY");
        ASSERT_TRUE(Merge<CGenericSet>(c.version, "INSERT", 1, Category(c.fill, c.systemInfo, c.data))) << m_error;
        EXPECT_THAT(Pick(Rows<CGenericSet>(), {"FILL_ID", "SYSTEM_INFO", "NUM_DATA1", "TEXT_DATA1"}),
                    ElementsAre(c.stored));
    }
}

// A record of a file between the gates leaves the later columns of an edited row as they were.
TEST_P(GenericTest, UpdateFromAnOlderFileKeepsTheLaterColumns) {
    Db().ExecuteSQL("INSERT INTO TQ_GENERIC_CATEGORY (UWI, GROUP_ID, FILL_ID, TOP_DEPTH, SYSTEM_INFO, NUM_DATA1, "
                    "TEXT_DATA1) VALUES ('W1', 'G1', 'ss', 100.5, 'kept', 9, 'kept too')");
    // The update finds the row by UWI, group, fill and top depth, and leaves untouched the columns
    // the record does not read.
    ASSERT_TRUE(Merge<CGenericSet>("7.0.1.0", "UPDATE", 1, Category("ss", false, false))) << m_error;
    EXPECT_THAT(Pick(Rows<CGenericSet>(), {"FILL_ID", "TOP_DEPTH", "SYSTEM_INFO", "NUM_DATA1", "TEXT_DATA1"}),
                ElementsAre("ss|100.5|kept|9|kept too"));
}

// The key is UWI, group, fill and top depth. An empty fill becomes 'missing' in the key, while an
// empty group stays ''; a group record's key is its UWI and ID.
TEST(GenericKeys, KeyFilters) {
    struct Case {
        std::string group, fill;
        const char* key;
    } cases[] = {
        {"G1", "ss", "UWI = 'W1' AND GROUP_ID = 'G1' AND FILL_ID = 'ss' AND TOP_DEPTH = 100.50"},
        {"", "ss", "UWI = 'W1' AND GROUP_ID = '' AND FILL_ID = 'ss' AND TOP_DEPTH = 100.50"},
        {"G1", "", "UWI = 'W1' AND GROUP_ID = 'G1' AND FILL_ID = 'missing' AND TOP_DEPTH = 100.50"},
    };
    for (const auto& c : cases) {
        CGenericSet set;
        ReadRecord(set, "2016.0.2.0", Category(c.fill, true, true, c.group));
        EXPECT_EQ(BuildKeyText(set), c.key);
    }
    // The same group set is read twice, which shows that the second read replaces the first key.
    CGenericGroupSet group;
    ReadRecord(group, "2016.0.2.0", Fields({"W1", "G1", "lith"}));
    EXPECT_EQ(BuildKeyText(group), "UWI = 'W1' AND ID = 'G1'");
    ReadRecord(group, "2016.0.2.0", Fields({"W1", "", "lith"}));
    EXPECT_EQ(BuildKeyText(group), "UWI = 'W1' AND ID = ''");
}

// A category or a group without its group ID is not any of the well's groups.
TEST_P(GenericTest, ARecordWithoutAGroupLeavesTheWellsGroupsAlone) {
    {
        SCOPED_TRACE("category");
        ExpectEmptyTermKeepsFilledRow<CGenericSet>(
            "GROUP_ID", "TEXT_DATA1",
            [](const std::string& group, const std::string& note) { return Category("ss", true, true, group, note); });
    }
    {
        SCOPED_TRACE("group");
        ExpectEmptyTermKeepsFilledRow<CGenericGroupSet>("ID", "TYPE",
                                                        [](const std::string& id, const std::string& type) {
                                                            return Fields({"W1", id, type});
                                                        });
    }
}

// A 2014.9.9.9 record has no TYPE field, so TYPE is stored as NULL; from 2015.0.0.0 on, the third
// field is read as TYPE.
TEST_P(GenericTest, GroupTypeCameWith2015) {
    ASSERT_TRUE(Merge<CGenericGroupSet>("2014.9.9.9", "INSERT", 1, Fields({"W1", "G1"}))) << m_error;
    ASSERT_TRUE(Merge<CGenericGroupSet>("2015.0.0.0", "INSERT", 1, Fields({"W1", "G2", "facies"}))) << m_error;
    EXPECT_THAT(Pick(Rows<CGenericGroupSet>(), {"UWI", "ID", "TYPE"}), ElementsAre("W1|G1|<null>", "W1|G2|facies"));
}

// Runs each GenericTest case once for every backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, GenericTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
