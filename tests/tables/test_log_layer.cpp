// Log layers: the record's seventeen version gates and their defaults, the BITMASK that old files
// get from their layer type and their project, the colour fix of type 26, the key filter, and
// sections merged into both databases.
#include "tables/core/log_layer.h"

#include "table_fixture.h"
#include "platform/settings.h"
#include "tables/core/project.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The fields a test varies; the defaults build a layer in project P1.
struct Layer {
    std::string prj = "P1", config = "C1", track = "T1", id = "L1", objType = "1", fgColor = "255";
};

// Fields 1 to 41.
std::vector<std::string> BaseFields(const Layer& l) {
    // These 41 fields are written at every version. The sixth is the object type and the ninth the
    // foreground colour; the tests below read them back as OBJ_TYPE and FG_COLOR.
    return {l.prj,   l.config, l.track, l.id,      "remark", l.objType, "7",     "3",      l.fgColor, "0",
            "Y",     "1",      "1.25",  "Metric",  "solid",  "down",    "left",  "1",      "2",       "3",
            "lin",   "10",     "dash",  "up",      "right",  "0.5",     "150.25", "API",   "pat",     "1.5",
            "solid", "65280",  "Y",     "N",       "Y",      "GR",      "GR_PPDM", "LL1",  "AG1",     "DS1",
            "W1"};
}

// The later fields in record order, with the value each carries when it is present.
const std::vector<std::pair<std::string, std::string>> kLaterFields = {
    {"SCALE_CHANGES", "N"},      {"POINT_INDICATOR", "P"},  {"BACKUP_SCALE", "Y"},  {"SCALE_INTERVAL", "25"},
    {"SCALE_START", "5"},        {"BITMASK", "99"},         {"LITHO_FACIES_ID", "LF1"}, {"PERCENT_ID", "PC1"},
    {"GRAPHICS_ID", "GR1"},      {"CORE_PLUG_DATA_ID", "CP1"}, {"DIP_ID", "DP1"},   {"X_GRID_LEFT_SCALE2", "0.25"},
    {"X_GRID_RIGHT_SCALE2", "200"}, {"MDT_RUN_NO", "4"},    {"MULTI_ID", "MU1"},    {"VISUAL_GROUP_ID", "VG1"},
    {"GENERIC_SYMBOL_ID", "GS1"}, {"DISPLAY_SCALE_LINE", "N"}, {"CORE_ANALYSIS_GROUP_ID", "CA1"},
};

// What a layer of a file without the field gets (BITMASK aside, which is derived).
const std::map<std::string, std::string> kAbsentValue = {
    {"SCALE_CHANGES", "Y"}, {"BACKUP_SCALE", "N"}, {"SCALE_INTERVAL", "50"}, {"SCALE_START", "0"},
    {"DISPLAY_SCALE_LINE", "Y"},
};

using Present = std::set<std::string>;
// The sets of later fields a file carries are built up cumulatively, each from the one before.
const Present kUpTo33 = {"SCALE_CHANGES", "POINT_INDICATOR", "BACKUP_SCALE", "SCALE_INTERVAL", "SCALE_START"};
// Takes the base set by value, so the set passed in is left unchanged.
Present With(Present base, std::initializer_list<const char*> more) {
    base.insert(more.begin(), more.end());
    return base;
}
const Present kUpTo70 = With(kUpTo33, {"BITMASK", "LITHO_FACIES_ID", "PERCENT_ID", "GRAPHICS_ID"});
const Present kUpTo80 = With(kUpTo70, {"CORE_PLUG_DATA_ID"});
const Present kUpTo10013 = With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2", "MDT_RUN_NO",
                                          "MULTI_ID", "VISUAL_GROUP_ID", "GENERIC_SYMBOL_ID", "DISPLAY_SCALE_LINE"});
const Present kAll = With(kUpTo10013, {"CORE_ANALYSIS_GROUP_ID"});

// Writes the base fields, then only the present later fields in kLaterFields order. BITMASK gets
// the bitmask argument instead of its table value.
RecordWriter LayerRecord(const Layer& l, const Present& present, const std::string& bitmask = "99") {
    return [=](ExportWriter& w) {
        for (const auto& f : BaseFields(l)) w.Str(f);
        for (const auto& [name, value] : kLaterFields)
            if (present.count(name)) w.Str(name == "BITMASK" ? bitmask : value);
    };
}

// Settings of the test, put back afterwards.
class SettingsScope {
public:
    // Clears the profile path for the scope's lifetime; the destructor puts back the saved path.
    SettingsScope() : m_previous(AppProfile().GetPath()) { AppProfile().SetPath(""); }
    ~SettingsScope() { AppProfile().SetPath(m_previous); }

private:
    std::string m_previous;
};

// ------------------------------------------------------------------ records read without a database

TEST(LogLayerRecord, LaterFieldsFollowTheirVersionGates) {
    SettingsScope settings;
    struct Case {
        const char* version;
        Present present;
        const char* bitmask;
    } cases[] = {
        {"3.1", {}, "4"},
        {"3.2", {"SCALE_CHANGES"}, "4"},
        {"3.3", kUpTo33, "4"},
        {"5.0", With(kUpTo33, {"BITMASK"}), "1"},
        {"5.2", With(kUpTo33, {"BITMASK", "LITHO_FACIES_ID", "PERCENT_ID"}), "1"},
        {"6.0", kUpTo70, "1"},
        {"7.1", kUpTo80, "1"},
        {"9.0", With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2"}), "99"},
        {"9.0.0.5", With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2", "MDT_RUN_NO"}), "99"},
        {"9.0.0.8",
         With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2", "MDT_RUN_NO", "MULTI_ID"}), "99"},
        // The generic symbol (10.0.0.4) travels after the visual group (10.0.0.6).
        {"10.0.0.4",
         With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2", "MDT_RUN_NO", "MULTI_ID",
                        "GENERIC_SYMBOL_ID"}),
         "99"},
        {"10.0.0.5",
         With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2", "MDT_RUN_NO", "MULTI_ID",
                        "GENERIC_SYMBOL_ID"}),
         "99"},
        {"10.0.0.12",
         With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2", "MDT_RUN_NO", "MULTI_ID",
                        "VISUAL_GROUP_ID", "GENERIC_SYMBOL_ID"}),
         "99"},
        {"10.0.0.13", kUpTo10013, "99"},
        {"2015.0.0.0", kAll, "99"},
        {"2016.0.2.0", kAll, "99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CLogLayerSet set;
        // Stale values show that an absent field is emptied, not left alone.
        set.m_POINT_INDICATOR = set.m_VISUAL_GROUP_ID = "stale";
        // The set has no database, so no project lookup can happen here.
        ReadRecord(set, c.version, LayerRecord(Layer{}, c.present));
        Row m = Members(set);
        // The base fields land in the same members at every version.
        EXPECT_EQ(Pick(m, {"PRJ_ID", "ID", "OBJ_TYPE", "DATASET", "FG_COLOR", "DEPTH_OFFSET", "X_GRID_RIGHT_SCALE",
                           "LINE_COLOR", "TQ_DIGITAL_CURVE_ID", "DIR_SURVEY_ID", "UWI"}),
                  "P1|L1|1|7|255|1.25|150.25|65280|GR|DS1|W1");
        for (const auto& [name, value] : kLaterFields) {
            SCOPED_TRACE(name);
            if (name == "BITMASK") {
                EXPECT_EQ(m[name], c.bitmask);
            } else if (c.present.count(name)) {
                EXPECT_EQ(m[name], value);
            } else {
                // An absent field takes its kAbsentValue default, or empty when it has none.
                auto d = kAbsentValue.find(name);
                EXPECT_EQ(m[name], d == kAbsentValue.end() ? "" : d->second);
            }
        }
    }
}

// For a 3.2 file SCALE_INTERVAL is 200 when the Database Name setting is "IMPERIAL" or "Field
// imperial units". It is 50 when the setting is unset, METRIC or misspelt.
TEST(LogLayerRecord, OldScaleIntervalFollowsTheDataSourceUnits) {
    SettingsScope settings;
    struct Case {
        const char* databaseName;  // nullptr: not set
        const char* interval;
    } cases[] = {
        {nullptr, "50"}, {"METRIC", "50"}, {"Field imperial units", "200"}, {"IMPERIAL", "200"}, {"Imperal", "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.databaseName ? c.databaseName : "(not set)");
        // Resetting the path each round keeps the previous case's Database Name from carrying
        // over.
        AppProfile().SetPath("");
        if (c.databaseName) AppProfile().WriteProfileString("General", "Database Name", c.databaseName);
        CLogLayerSet set;
        ReadRecord(set, "3.2", LayerRecord(Layer{}, {"SCALE_CHANGES"}));
        EXPECT_EQ(Pick(Members(set), {"SCALE_CHANGES", "POINT_INDICATOR", "BACKUP_SCALE", "SCALE_INTERVAL",
                                      "SCALE_START"}),
                  std::string("N||N|") + c.interval + "|0");
    }
}

// FG_COLOR becomes 11 only when OBJ_TYPE is exactly the text "26" and the file is older than
// 11.0.0.0. "26.0" does not match, so the check is a text comparison.
TEST(LogLayerRecord, TypeTwentySixGetsColourElevenBeforeVersion11) {
    struct Case {
        const char* version;
        Present present;
        const char* objType;
        const char* fgColor;
    } cases[] = {
        {"10.0.0.13", kUpTo10013, "26", "11"},
        {"3.1", {}, "26", "11"},
        {"11.0.0.0", kUpTo10013, "26", "255"},
        {"10.0.0.13", kUpTo10013, "25", "255"},
        {"10.0.0.13", kUpTo10013, "26.0", "255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " type " + c.objType);
        Layer l;
        l.objType = c.objType;
        CLogLayerSet set;
        ReadRecord(set, c.version, LayerRecord(l, c.present));
        EXPECT_EQ(set.m_FG_COLOR.m_strText, c.fgColor);
    }
}

TEST(LogLayerRecord, KeyFilter) {
    CLogLayerSet set;
    set.m_PRJ_ID = "P1";
    set.m_LOG_CONFIG_ID = "C'1";
    set.m_TRACK_ID = "T1";
    // The key is empty while ID is unset. Once it is set, the quote in C'1 goes in as it stands.
    EXPECT_EQ(BuildKeyText(set), "");
    set.m_ID = "L1";
    EXPECT_EQ(BuildKeyText(set), "PRJ_ID = 'P1' AND LOG_CONFIG_ID = 'C'1' AND TRACK_ID = 'T1' AND ID = 'L1'");

    // The import method is 2 until m_nImportMethod is set.
    EXPECT_EQ(set.GetImportMethod(), 2);
    set.m_nImportMethod = 1;
    EXPECT_EQ(set.GetImportMethod(), 1);
    set.ClearFields();
    // ClearFields empties every member, not just the key.
    for (const auto& [column, value] : Members(set)) EXPECT_EQ(value, "") << column;
}

// ------------------------------------------------------------------ the project behind old masks

class LogLayerSectionTest : public TableTest {
protected:
    void SeedProjects() {
        // The project types cover upper, lower and mixed case and an empty type. O'Brien puts a
        // quote into the project lookup.
        for (auto [id, type] : std::vector<std::pair<const char*, const char*>>{
                 {"PH", "HORZ"}, {"PV", "vert"}, {"O'Brien", "Horz"}, {"PE", ""}})
            Db().ExecuteSQL("INSERT INTO TQ_PROJECT (ID, OBJ_TYPE) VALUES (?, ?)",
                            {SqlValue::MakeText(id), SqlValue::MakeText(type)});
    }
};

TEST_P(LogLayerSectionTest, OldMasksFollowTheTypeAndTheProject) {
    SeedProjects();
    struct Case {
        const char* version;
        Present present;
        const char* prj;
        const char* objType;
        const char* bitmask;
    } cases[] = {
        // Before 5.0 every layer asks its project.
        {"4.0", kUpTo33, "PH", "1", "5"},
        {"4.0", kUpTo33, "PV", "1", "4"},
        {"4.0", kUpTo33, "PE", "1", "4"},
        {"4.0", kUpTo33, "missing", "1", "4"},
        {"4.0", kUpTo33, "PH", "7", "6"},
        {"4.0", kUpTo33, "PV", "7", "5"},
        {"4.0", kUpTo33, "O'Brien", "1", "5"},  // found by its quoted ID
        {"", {}, "PH", "1", "5"},               // no version counts as old
        // From 5.0 to 8.0.0.0 the file's mask is replaced.
        {"7.0", kUpTo70, "PH", "2", "1"},
        {"7.0", kUpTo70, "PH", "31", "2"},
        {"7.0", kUpTo70, "PV", "31", "1"},
        {"7.0", kUpTo70, "PH", "031", "1"},
        {"7.0", kUpTo70, "PH", " 3", "1"},
        {"5.0", With(kUpTo33, {"BITMASK"}), "PH", "3", "2"},
        {"8.0.0.0", kUpTo80, "PH", "66", "2"},
        {"8.0.0.0", kUpTo80, "PH", "67", "1"},
        // Later files keep theirs.
        {"8.0.0.1", kUpTo80, "PH", "31", "99"},
        {"9.0", With(kUpTo80, {"DIP_ID", "X_GRID_LEFT_SCALE2", "X_GRID_RIGHT_SCALE2"}), "PV", "1", "99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.prj + " type '" + c.objType + "'");
        Layer l;
        l.prj = c.prj;
        l.objType = c.objType;
        // This set has a database, so old records can read TQ_PROJECT.
        CLogLayerSet set(&Db());
        ReadRecord(set, c.version, LayerRecord(l, c.present));
        EXPECT_EQ(set.m_BITMASK.m_strText, c.bitmask);
    }
}

TEST_P(LogLayerSectionTest, OnlyTheListedTypesReadTheProject) {
    // Dropping TQ_PROJECT makes any project read fail.
    Db().ExecuteSQL("DROP TABLE TQ_PROJECT");
    Layer l;
    l.objType = "2";
    CLogLayerSet set(&Db());
    ReadRecord(set, "7.0", LayerRecord(l, kUpTo70));  // no project read: nothing fails
    EXPECT_EQ(set.m_BITMASK.m_strText, "1");

    l.objType = "31";
    ExportWriter w;
    // The record is serialized directly, so the exception is seen instead of being caught by a
    // merge.
    LayerRecord(l, kUpTo70)(w);
    CArchive ar(w.Bytes());
    set.m_strVersion = "7.0";
    EXPECT_THROW(set.Serialize(ar), CDBException);
}

TEST_P(LogLayerSectionTest, ProjectReadErrorEndsTheSection) {
    Db().ExecuteSQL("DROP TABLE TQ_PROJECT");
    // At 4.0 every layer reads its project, so the failure stops the merge and reports an error.
    // No row is stored.
    EXPECT_FALSE(Merge<CLogLayerSet>("4.0", "INSERT", 1, LayerRecord(Layer{}, kUpTo33)));
    EXPECT_FALSE(m_error.empty());
    EXPECT_TRUE(Rows<CLogLayerSet>().empty());
}

TEST_P(LogLayerSectionTest, OldLayersReadTheProjectStoredEarlierFromTheSameFile) {
    // Fourteen strings, three timestamps and a unit string make up this project record. Its type
    // "horz" is what the layers below will read.
    ASSERT_TRUE(Merge<CProjectSet>("4.0", "INSERT", 1, [](ExportWriter& w) {
        for (const char* f : {"P1", "horz", "", "", "", "", "", "", "", "", "", "", "", ""}) w.Str(f);
        TIMESTAMP_STRUCT d = ExportWriter::MakeTimestamp(2004, 5, 6);
        w.Timestamp(d).Timestamp(d).Timestamp(d).Str("UTM");
    })) << m_error;
    Layer second;
    second.id = "L2";
    second.objType = "26";
    second.fgColor = "7";
    // The project stored by the first merge is found: L1 of type 1 gets mask 5, and L2 of type 26
    // gets 6 and colour 11 instead of 7. GENERIC_SYMBOL_ID is absent from 4.0 files and is stored
    // as NULL.
    ASSERT_TRUE(Merge<CLogLayerSet>("4.0", "INSERT", 2,
                                    Records({LayerRecord(Layer{}, kUpTo33), LayerRecord(second, kUpTo33)})))
        << m_error;
    EXPECT_EQ(Pick(Rows<CLogLayerSet>(), {"ID", "OBJ_TYPE", "BITMASK", "FG_COLOR", "SCALE_CHANGES", "POINT_INDICATOR",
                                          "SCALE_INTERVAL", "DISPLAY_SCALE_LINE", "GENERIC_SYMBOL_ID"}),
              (std::vector<std::string>{"L1|1|5|255|N|P|25|Y|<null>", "L2|26|6|11|N|P|25|Y|<null>"}));
}

TEST_P(LogLayerSectionTest, CurrentLayersAreStoredAndUpdatedByTheirKey) {
    Layer other;
    other.track = "T2";
    // The two layers differ only in TRACK_ID, which is part of the key, so both are stored.
    ASSERT_TRUE(Merge<CLogLayerSet>("2016.0.2.0", "INSERT", 2,
                                    Records({LayerRecord(Layer{}, kAll), LayerRecord(other, kAll)})))
        << m_error;
    auto rows = Rows<CLogLayerSet>();
    ASSERT_EQ(rows.size(), 2u);
    // At 2016.0.2.0 every later field is kept as written, BITMASK 99 included.
    for (const auto& [name, value] : kLaterFields) EXPECT_EQ(rows[0][name], value) << name;
    EXPECT_EQ(Pick(rows[0], {"DATASET", "DEPTH_OFFSET", "X_GRID_LEFT_SCALE", "LINE_WIDTH", "LITH_LOG_ID", "UWI"}),
              "7|1.25|0.5|1.5|LL1|W1");

    Layer edited;
    edited.fgColor = "128";
    // The update's key matches only track T1, so T2 keeps colour 255.
    ASSERT_TRUE(Merge<CLogLayerSet>("2016.0.2.0", "UPDATE", 1, LayerRecord(edited, kAll))) << m_error;
    EXPECT_EQ(Pick(Rows<CLogLayerSet>(), {"TRACK_ID", "ID", "FG_COLOR"}),
              (std::vector<std::string>{"T1|L1|128", "T2|L1|255"}));
}

// Each LogLayerSectionTest case runs once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, LogLayerSectionTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
