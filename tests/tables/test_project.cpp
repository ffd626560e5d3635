// The frame of a log layout: projects, log configurations, tracks and layer display values.
// Record layouts by export version, date checks, defaults, key filters, and sections merged
// into both databases.
#include "tables/core/project.h"

#include "table_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// Defaults for one project record. A test changes only the fields it checks and leaves the rest at
// these values, which the expected strings below repeat.
struct ProjectRecord {
    std::string id = "P1", objType = "horz", remark = "Main project", creator = "jk", client = "Client Co",
                clientContact1 = "Ann", clientContact2 = "Bob", contractor = "Drill Co", contractorContact1 = "Cid",
                contractorContact2 = "Dee", primaryUwi = "W1", units = "Metric", inputTp = "TP-IN",
                outputTp = "TP-OUT";
    // Only the creation date has a full time. Start gets midnight from the date-only call, so it
    // reads back as "2014-03-01 00:00:00". End sits two seconds before the next day, to show that
    // seconds survive.
    TIMESTAMP_STRUCT created = ExportWriter::MakeTimestamp(2014, 2, 3, 4, 5, 6);
    TIMESTAMP_STRUCT start = ExportWriter::MakeTimestamp(2014, 3, 1);
    TIMESTAMP_STRUCT end = ExportWriter::MakeTimestamp(2015, 12, 31, 23, 59, 58);
    std::string surveySys = "UTM 12N", tpName = "Standard";
};

// The project record as each generation wrote it: the dates after the templates, then the
// survey system (3.2) and the template name (12.0.0.0).
RecordWriter ProjectFields(const ProjectRecord& r, bool surveySys, bool tpName) {
    return [=](ExportWriter& w) {
        // Writes the fourteen texts in the fixed order a record carries them. The column checks
        // that follow map that order onto ID, OBJ_TYPE … OUTPUT_LITH_TP_ID.
        for (const std::string* s : {&r.id, &r.objType, &r.remark, &r.creator, &r.client, &r.clientContact1,
                                     &r.clientContact2, &r.contractor, &r.contractorContact1, &r.contractorContact2,
                                     &r.primaryUwi, &r.units, &r.inputTp, &r.outputTp})
            w.Str(*s);
        w.Timestamp(r.created).Timestamp(r.start).Timestamp(r.end);
        // The optional fields come only after the three dates. Writing them out of order would
        // shift every later field.
        if (surveySys) w.Str(r.surveySys);
        if (tpName) w.Str(r.tpName);
    };
}

// The newest track record has 23 fields; count cuts it to an older layout's length. With 20 it
// ends at "u" (FMT_HEADER_LINE_3) and drops the last three "N" values, which are the border flags.
// With 22 it drops only SHOW_HEADER_BORDER.
std::vector<std::string> TrackFields(int count) {
    std::vector<std::string> all = {"P1",    "C1",     "T1",     "Track one", "2",      "10",   "20",    "5.25",
                                    "40.50", "1.5",    "255",    "16777215",  "Y",      "L7",   "Depth", "b",
                                    "Gamma", "i",      "API",    "u",         "N",      "N",    "N"};
    all.resize(static_cast<size_t>(count));
    return all;
}

// ------------------------------------------------------------------ records read without a database

TEST(ProjectRecord, LaterFieldsFollowTheExportVersion) {
    struct Case {
        const char* version;
        bool surveySys, tpName;
    } cases[] = {
        {"3.1", false, false}, {"3.2", true, false},       {"11.0", true, false},
        {"12.0.0.0", true, true}, {"2016.0.2.0", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CProjectSet set;
        // Presetting "stale" shows that reading an older layout empties the fields it lacks,
        // rather than keeping earlier values.
        set.m_SURVEY_SYS = set.m_TP_NAME = "stale";
        ProjectRecord r;
        ReadRecord(set, c.version, ProjectFields(r, c.surveySys, c.tpName));
        Row m = Members(set);
        EXPECT_EQ(Pick(m, {"ID", "OBJ_TYPE", "REMARK", "CREATOR", "CLIENT", "CLIENT_CONTACT_1", "CLIENT_CONTACT_2"}),
                  "P1|horz|Main project|jk|Client Co|Ann|Bob");
        EXPECT_EQ(Pick(m, {"CONTRACTOR", "CONTRACTOR_CONTACT_1", "CONTRACTOR_CONTACT_2", "PRIMARY_UWI",
                           "MEASURE_UNITS", "INPUT_LITH_TP_ID", "OUTPUT_LITH_TP_ID"}),
                  "Drill Co|Cid|Dee|W1|Metric|TP-IN|TP-OUT");
        // Dates read back as "YYYY-MM-DD hh:mm:ss". Start was given without a time and shows
        // 00:00:00.
        EXPECT_EQ(Pick(m, {"CREATION_DATE", "START_DATE", "END_DATE"}),
                  "2014-02-03 04:05:06|2014-03-01 00:00:00|2015-12-31 23:59:58");
        EXPECT_EQ(m["SURVEY_SYS"], c.surveySys ? "UTM 12N" : "");
        EXPECT_EQ(m["TP_NAME"], c.tpName ? "Standard" : "");
    }
}

TEST(ProjectSet, StartsWithTodaysDateAndCopiesEveryColumn) {
    // Takes today's local date to compare with the constructor's dates. tm_year counts from 1900
    // and tm_mon from 0, hence the +1900 and +1 below.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CProjectSet set;
    for (const TIMESTAMP_STRUCT* ts : {&set.m_CREATION_DATE, &set.m_START_DATE, &set.m_END_DATE}) {
        EXPECT_EQ(ts->year, local.tm_year + 1900);
        EXPECT_EQ(ts->month, local.tm_mon + 1);
        EXPECT_EQ(ts->day, local.tm_mday);
        // TIMESTAMP_STRUCT keeps hour, minute and second unsigned, so a zero sum means all three
        // are zero: the defaults are at midnight.
        EXPECT_EQ(ts->hour + ts->minute + ts->second, 0);
    }

    // Reading the newest layout fills every column, so the copy is checked against values that are
    // not empty.
    ReadRecord(set, "2016.0.2.0", ProjectFields(ProjectRecord{}, true, true));
    CProjectSet copy;
    set.CopyTo(copy);
    EXPECT_EQ(Members(copy), Members(set));
    // Checked on its own because Members equality would also hold if both sets had left TP_NAME
    // empty.
    EXPECT_EQ(copy.m_TP_NAME, "Standard");
}

TEST(LogTrackRecord, BordersDefaultToYesUntilTheirVersion) {
    struct Case {
        const char* version;
        int fields;
        const char* borders;  // LEFT|RIGHT|SHOW_HEADER
    } cases[] = {
        {"3.2", 20, "Y|Y|Y"},
        {"3.3", 22, "N|N|Y"},
        {"10.0.0.10", 22, "N|N|Y"},
        {"10.0.0.11", 23, "N|N|N"},
        {"2016.0.2.0", 23, "N|N|N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CLogTrackSet set;
        set.m_LEFT_BORDER = set.m_RIGHT_BORDER = set.m_SHOW_HEADER_BORDER = "stale";
        ReadRecord(set, c.version, Fields(TrackFields(c.fields)));
        Row m = Members(set);
        EXPECT_EQ(Pick(m, {"PRJ_ID", "LOG_CONFIG_ID", "ID", "SEQ_NO", "WIDTH", "BG_COLOR", "FMT_HEADER_LINE_3"}),
                  "P1|C1|T1|2|5.25|16777215|u");
        EXPECT_EQ(Pick(m, {"LEFT_BORDER", "RIGHT_BORDER", "SHOW_HEADER_BORDER"}), c.borders);
    }
}

TEST(LayerDisplayRecord, NumbersTravelBeforeTextsFrom9006) {
    CLayerDisplaySet set;
    ReadRecord(set, "9.0.0.6",
               Fields({"P1", "C1", "T1", "L1", "12", "R1", "1.5", "2.5", "3.5", "4.5", "5.5", "a", "b", "c", "d",
                       "e"}));
    EXPECT_EQ(Pick(Members(set), {"PRJ_ID", "LOG_CONFIG_ID", "TRACK_ID", "ID", "OBJ_TYPE", "REF_ID"}),
              "P1|C1|T1|L1|12|R1");
    EXPECT_EQ(Pick(Members(set), {"NUM1", "NUM2", "NUM3", "NUM4", "NUM5", "TXT1", "TXT2", "TXT3", "TXT4", "TXT5"}),
              "1.5|2.5|3.5|4.5|5.5|a|b|c|d|e");

    // An older record carries nothing, and every column is emptied.
    ReadRecord(set, "9.0.0.5", Fields({}));
    // The same set is reused. The values of the first read are gone too, so reading an empty
    // record clears rather than leaves them.
    for (const auto& [column, value] : Members(set)) EXPECT_EQ(value, "") << column;
}

// BuildKeyText joins the key columns with AND in a fixed order and quotes every value. A set
// without its own ID gives an empty text even when its other keys are set.
TEST(LogLayoutSets, KeyFilters) {
    struct Case {
        const char* name;
        std::function<std::string()> build;
        std::string expected;
    } cases[] = {
        {"project",
         [] {
             CProjectSet s;
             s.m_ID = "P1";
             return BuildKeyText(s);
         },
         "ID = 'P1'"},
        {"project without ID",
         [] {
             CProjectSet s;
             s.m_OBJ_TYPE = "horz";
             return BuildKeyText(s);
         },
         ""},
        {"configuration",
         [] {
             CLogConfigSet s;
             s.m_PRJ_ID = "P1";
             s.m_ID = "C1";
             return BuildKeyText(s);
         },
         "PRJ_ID = 'P1' AND ID = 'C1'"},
        {"configuration without ID",
         [] {
             CLogConfigSet s;
             s.m_PRJ_ID = "P1";
             return BuildKeyText(s);
         },
         ""},
        {"track",
         [] {
             CLogTrackSet s;
             s.m_PRJ_ID = "P1";
             s.m_LOG_CONFIG_ID = "C1";
             s.m_ID = "T1";
             return BuildKeyText(s);
         },
         "PRJ_ID = 'P1' AND LOG_CONFIG_ID = 'C1' AND ID = 'T1'"},
        {"track without ID",
         [] {
             CLogTrackSet s;
             s.m_PRJ_ID = "P1";
             s.m_LOG_CONFIG_ID = "C1";
             return BuildKeyText(s);
         },
         ""},
        {"layer display, values as they stand",
         [] {
             CLayerDisplaySet s;
             s.m_PRJ_ID = "O'Neil";
             s.m_LOG_CONFIG_ID = "C1";
             s.m_TRACK_ID = "T1";
             s.m_ID = "L1";
             // The type is set through its text member. The key quotes it like a text, '12'.
             s.m_OBJ_TYPE.m_strText = "12";
             return BuildKeyText(s);
         },
         "PRJ_ID = 'O'Neil' AND LOG_CONFIG_ID = 'C1' AND TRACK_ID = 'T1' AND ID = 'L1' AND OBJ_TYPE = '12'"},
        {"layer display without ID",
         [] {
             CLayerDisplaySet s;
             s.m_PRJ_ID = "P1";
             s.m_OBJ_TYPE.m_strText = "12";
             return BuildKeyText(s);
         },
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.build(), c.expected) << c.name;
}

TEST(LogLayoutSets, ClearFieldsAndImportMethod) {
    CLogConfigSet config;
    // The 27 fields of the newest configuration layout. ClearFields must then empty all of them,
    // numbers included.
    ReadRecord(config, "2016.0.2.0",
               Fields({"P1", "C1", "r", "1", "21.5", "29.7", "500", "0.00125", "3000", "solid", "1", "dash", "1",
                       "dot", "2", "1", "5", "10", "linear", "10", "0", "16777215", "T1", "Y", "3.5", "100", "900"}));
    config.ClearFields();
    for (const auto& [column, value] : Members(config)) EXPECT_EQ(value, "") << column;

    CLogTrackSet track;
    ReadRecord(track, "2016.0.2.0", Fields(TrackFields(23)));
    track.ClearFields();
    for (const auto& [column, value] : Members(track)) EXPECT_EQ(value, "") << column;

    // GetImportMethod maps the reader's -1 to 2. Values set by hand, 1 and 3, come back unchanged.
    EXPECT_EQ(track.GetImportMethod(), 2);  // the reader's -1: not set
    track.m_nImportMethod = 1;
    EXPECT_EQ(track.GetImportMethod(), 1);
    track.m_nImportMethod = 3;
    EXPECT_EQ(track.GetImportMethod(), 3);
}

// ------------------------------------------------------------------ sections in the database

class ProjectSectionTest : public TableTest {};

// A start year of 1850 is judged implausible. Merging stores NULL for that date alone and keeps
// both other dates and the trailing texts.
TEST_P(ProjectSectionTest, ImplausibleDateIsStoredAsNull) {
    ProjectRecord r;
    r.start = ExportWriter::MakeTimestamp(1850, 6, 1);
    ASSERT_TRUE(Merge<CProjectSet>("2016.0.2.0", "INSERT", 1, ProjectFields(r, true, true))) << m_error;
    auto rows = Rows<CProjectSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Pick(rows[0], {"ID", "OBJ_TYPE", "CREATION_DATE", "START_DATE", "END_DATE", "SURVEY_SYS", "TP_NAME"}),
              "P1|horz|2014-02-03 04:05:06|<null>|2015-12-31 23:59:58|UTM 12N|Standard");
}

// The first insert uses the 3.1 layout, without SURVEY_SYS. The 11.0 update rewrites P1 whole,
// filling SURVEY_SYS, and adds P2 because no row has its ID. TP_NAME stays NULL since 11.0 does
// not carry it.
TEST_P(ProjectSectionTest, UpdateModeEditsTheProjectWithTheSameId) {
    ProjectRecord old;
    old.remark = "old";
    ASSERT_TRUE(Merge<CProjectSet>("3.1", "INSERT", 1, ProjectFields(old, false, false))) << m_error;
    // other keeps the default remark, which shows in P2's expected row.
    ProjectRecord edited, other;
    edited.remark = "edited";
    other.id = "P2";
    other.objType = "vert";
    ASSERT_TRUE(Merge<CProjectSet>("11.0", "UPDATE", 2,
                                   Records({ProjectFields(edited, true, false), ProjectFields(other, true, false)})))
        << m_error;
    EXPECT_EQ(Pick(Rows<CProjectSet>(), {"ID", "OBJ_TYPE", "REMARK", "SURVEY_SYS", "TP_NAME"}),
              (std::vector<std::string>{"P1|horz|edited|UTM 12N|<null>", "P2|vert|Main project|UTM 12N|<null>"}));
}

// Numbers are stored as numbers, not as their text. "21.50" reads back as 21.5, and updating C2
// leaves C1 as inserted.
TEST_P(ProjectSectionTest, ConfigurationsAndTracksAreStoredAndUpdatedByTheirKeys) {
    auto config = [](const std::string& id, const std::string& remark) {
        return Fields({"P1", id, remark, "1", "21.50", "29.7", "500", "0.00125", "3000", "solid", "1", "dash", "1",
                       "dot", "2", "1", "5", "10", "linear", "10", "0", "16777215", "T1", "Y", "3.5", "100", "900"});
    };
    ASSERT_TRUE(Merge<CLogConfigSet>("2016.0.2.0", "INSERT", 2, Records({config("C1", "a"), config("C2", "b")})))
        << m_error;
    ASSERT_TRUE(Merge<CLogConfigSet>("2016.0.2.0", "UPDATE", 1, config("C2", "b2"))) << m_error;
    EXPECT_EQ(Pick(Rows<CLogConfigSet>(), {"PRJ_ID", "ID", "REMARK", "WORKSPACE_WIDTH", "LOG_INC", "BASE_DEPTH"}),
              (std::vector<std::string>{"P1|C1|a|21.5|0.00125|900", "P1|C2|b2|21.5|0.00125|900"}));

    ASSERT_TRUE(Merge<CLogTrackSet>("3.2", "INSERT", 1, Fields(TrackFields(20)))) << m_error;
    auto tracks = Rows<CLogTrackSet>();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(Pick(tracks[0], {"ID", "LENGTH", "DEPTH_OFFSET", "LEFT_BORDER", "RIGHT_BORDER", "SHOW_HEADER_BORDER"}),
              "T1|40.5|1.5|Y|Y|Y");
    ASSERT_TRUE(Merge<CLogTrackSet>("10.0.0.11", "UPDATE", 1, Fields(TrackFields(23)))) << m_error;
    tracks = Rows<CLogTrackSet>();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(Pick(tracks[0], {"ID", "LEFT_BORDER", "RIGHT_BORDER", "SHOW_HEADER_BORDER"}), "T1|N|N|N");
}

TEST_P(ProjectSectionTest, LayerDisplayRowsAreFoundByTheirQuotedType) {
    auto display = [](const std::string& type, const std::string& txt1) {
        return Fields({"P1", "C1", "T1", "L1", type, "R1", "1.50", "2", "3", "4", "5", txt1, "b", "c", "d", "e"});
    };
    ASSERT_TRUE(Merge<CLayerDisplaySet>("9.0.0.6", "INSERT", 2, Records({display("12", "a"), display("13", "a")})))
        << m_error;
    // The key names the type as text; the row of type 13 is edited, the other stays.
    ASSERT_TRUE(Merge<CLayerDisplaySet>("2016.0.2.0", "UPDATE", 1, display("13", "edited"))) << m_error;
    EXPECT_EQ(Pick(Rows<CLayerDisplaySet>(), {"ID", "OBJ_TYPE", "REF_ID", "NUM1", "TXT1", "TXT5"}),
              (std::vector<std::string>{"L1|12|R1|1.5|a|e", "L1|13|R1|1.5|edited|e"}));
}

// An empty type is stored as NULL in the number column; its key must find that row on every
// database, and never hand PostgreSQL an empty text as a number.
TEST_P(ProjectSectionTest, LayerDisplayWithoutATypeIsUpdatedNotDuplicated) {
    // Only TXT1 differs between insert and update, so a second row would mean the key missed the
    // NULL type.
    auto display = [](const std::string& txt1) {
        return Fields({"P1", "C1", "T1", "L1", "", "R1", "1.50", "2", "3", "4", "5", txt1, "b", "c", "d", "e"});
    };
    ASSERT_TRUE(Merge<CLayerDisplaySet>("2016.0.2.0", "INSERT", 1, display("a"))) << m_error;
    ASSERT_TRUE(Merge<CLayerDisplaySet>("2016.0.2.0", "UPDATE", 1, display("edited"))) << m_error;
    EXPECT_EQ(Pick(Rows<CLayerDisplaySet>(), {"ID", "OBJ_TYPE", "TXT1"}),
              (std::vector<std::string>{"L1|<null>|edited"}));
}

// Runs every ProjectSectionTest once for each backend in FERRUND_BACKENDS, with PrintBackend
// naming each run.
INSTANTIATE_TEST_SUITE_P(Backends, ProjectSectionTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
