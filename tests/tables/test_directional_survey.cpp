// Directional surveys, their stations and the well's survey coordinates, merged on both databases.
#include "tables/core/directional_survey.h"
#include "tables/core/survey_coords.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

namespace {

// Formats only the date part with zero padding, so {2019, 7, 8} gives "2019-07-08". Any time of
// day in the struct is ignored.
std::string DateText(const TIMESTAMP_STRUCT& ts) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", ts.year, ts.month, ts.day);
    return buf;
}

// A survey with every field of the newest layout filled.
FieldValues FullSurvey(const std::string& id, const std::string& company = "Acme Surveys") {
    // Every field of the 41-field layout is set. The 1000-character REMARK checks that a long text
    // survives the round trip. Tests vary the company to tell which stored row an update reached.
    return {{"UWI", "W1"},
            {"ID", id},
            {"SURVEY_COMPANY", company},
            {"DIRECTIONAL_DRILLER", "J. Bell"},
            {"SURVEY_TYPE", "MWD"},
            {"SURVEY_DATE", "2019-07-08"},
            {"CALCULATION_METHOD", "Minimum curvature"},
            {"VERT_SECTION_PLANE", "45.5"},
            {"KICK_OFF_DEPTH", "1200.25"},
            {"KICK_OFF_NS", "N"},
            {"TIE_IN_TVD", "980.5"},
            {"TIE_IN_EW", "W"},
            {"REMARK", std::string(1000, 'r')},
            {"KICKOFF_INC", "12.34567"},
            {"TIEIN_AZ", "270.5"},
            {"DLSC", "3"},
            {"TVD_ID", "T1"},
            {"USER_CALC", "Y"},
            {"USER_CALC_METHOD", "Tangential"},
            {"USER_CALC_FROM", "Tie-in"},
            {"PROGNOSIS", "Y"}};
}

class DirectionalSurveyTest : public TableTest {};

TEST_P(DirectionalSurveyTest, SurveyRecordLayoutsByVersion) {
    struct Case {
        std::string version;
        size_t fields;  // what a record of that version carries
        bool kickoff, userCalc, prognosis;
    } cases[] = {
        {"3.1", 23, false, false, false},
        {"3.2", 37, true, false, false},
        {"3.2.5", 40, true, true, false},
        {"3.25", 40, true, true, false},  // 25 hundredths beat 2.5
        {"9.0.0.4", 40, true, true, false},
        {"12.0.0.0", 41, true, true, true},
        {"2016.0.2.0", 41, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_DIRECTIONAL_SURVEY");
        // The record is written with only as many fields as that version's layout carries, so
        // fields past the count never reach the reader.
        ASSERT_TRUE(
            Merge<CDirSurveySet>(c.version, "INSERT", 1, ColumnRecord<CDirSurveySet>(FullSurvey("S1"), c.fields)))
            << m_error;

        auto s = Fetch<CDirSurveySet>(CFilter().AddText("ID", "S1"));
        ASSERT_FALSE(s->IsEOF());
        EXPECT_EQ(s->m_SURVEY_COMPANY, "Acme Surveys");
        EXPECT_EQ(DateText(s->m_SURVEY_DATE), "2019-07-08");
        EXPECT_EQ(s->m_VERT_SECTION_PLANE.m_strText, "45.5");
        EXPECT_EQ(s->m_KICK_OFF_DEPTH.m_strText, "1200.25");
        EXPECT_EQ(s->m_TIE_IN_EW, "W");
        EXPECT_EQ(s->m_REMARK, std::string(1000, 'r'));
        // Shown gives "<null>" for a NULL column, so these checks tell a field the older layout
        // lacks (stored NULL) from one stored empty.
        EXPECT_EQ(Shown(*s, s->m_KICKOFF_INC.m_strText, &s->m_KICKOFF_INC), c.kickoff ? "12.34567" : "<null>");
        EXPECT_EQ(Shown(*s, s->m_TIEIN_AZ.m_strText, &s->m_TIEIN_AZ), c.kickoff ? "270.5" : "<null>");
        EXPECT_EQ(Shown(*s, s->m_TVD_ID, &s->m_TVD_ID), c.kickoff ? "T1" : "<null>");
        EXPECT_EQ(Shown(*s, s->m_USER_CALC, &s->m_USER_CALC), c.userCalc ? "Y" : "<null>");
        EXPECT_EQ(Shown(*s, s->m_USER_CALC_FROM, &s->m_USER_CALC_FROM), c.userCalc ? "Tie-in" : "<null>");
        // Surveys of files before the prognosis flag are actual surveys.
        EXPECT_EQ(s->m_PROGNOSIS, c.prognosis ? "Y" : "N");
    }
}

TEST_P(DirectionalSurveyTest, RepairedSurveyDatesAreStoredAsNull) {
    struct Case {
        const char* id;
        std::string date;
        const char* stored;
    } cases[] = {
        {"S1", "2019-07-08", "2019-07-08"},
        {"S2", "1899-05-01", "<null>"},   // year repaired to 1900
        {"S3", "2019-07-40", "<null>"},   // day repaired to 1
        {"S4", "", "<null>"},             // all zeros
    };
    // All four cases go into one section, so a single merge covers every kind of date repair.
    std::vector<RecordWriter> records;
    for (const auto& c : cases)
        records.push_back(ColumnRecord<CDirSurveySet>(With(FullSurvey(c.id), "SURVEY_DATE", c.date)));
    // The record count is passed as a 16-bit number, so the vector size is narrowed explicitly.
    ASSERT_TRUE(Merge<CDirSurveySet>("2016.0.2.0", "INSERT", static_cast<uint16_t>(records.size()), Records(records)))
        << m_error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto s = Fetch<CDirSurveySet>(CFilter().AddText("ID", c.id));
        ASSERT_FALSE(s->IsEOF());
        // The null flag is checked before the date is formatted, because a NULL date's struct
        // contents are not part of the expectation.
        EXPECT_EQ(s->IsFieldNull(&s->m_SURVEY_DATE) ? std::string("<null>") : DateText(s->m_SURVEY_DATE), c.stored);
    }
}

TEST(DirectionalSurveyKeys, SurveyKeyNeedsTheId) {
    // An empty UWI still yields a key term of ''. An empty ID yields no key at all, so the record
    // matches no stored row.
    EXPECT_EQ(KeyOf<CDirSurveySet>({{"UWI", "W1"}, {"ID", "S1"}}), "UWI = 'W1' AND ID = 'S1'");
    EXPECT_EQ(KeyOf<CDirSurveySet>({{"UWI", ""}, {"ID", "S1"}}), "UWI = '' AND ID = 'S1'");
    EXPECT_EQ(KeyOf<CDirSurveySet>({{"UWI", "W1"}, {"ID", ""}}), "");
    // Values go in as they stand; they travel as parameters, so a quote needs no doubling.
    EXPECT_EQ(KeyOf<CDirSurveySet>({{"UWI", "O'Hara 1"}, {"ID", "S'1"}}), "UWI = 'O'Hara 1' AND ID = 'S'1'");
}

// In update mode, a keyed record edits the row with the same UWI and ID, and an unkeyed record is
// added as a new row.
TEST_P(DirectionalSurveyTest, UpdateModeEditsTheSurveyOfTheSameIdAndAddsTheRest) {
    FieldValues quoted = FullSurvey("S1", "Quoted Old");
    // A UWI with an apostrophe checks that the update still finds its row. It pairs with the key
    // test, where values stay unescaped.
    quoted["UWI"] = "O'Hara 1";
    ASSERT_TRUE(Merge<CDirSurveySet>("2016.0.2.0", "INSERT", 3,
                                     Records({ColumnRecord<CDirSurveySet>(FullSurvey("S1", "Old Co")),
                                              ColumnRecord<CDirSurveySet>(FullSurvey("S2", "Other Co")),
                                              ColumnRecord<CDirSurveySet>(quoted)})))
        << m_error;

    // A 3.2 file: the user-calculation columns and the prognosis flag are not in its records.
    quoted["SURVEY_COMPANY"] = "Quoted New";
    ASSERT_TRUE(Merge<CDirSurveySet>(
        "3.2", "UPDATE", 3,
        Records({ColumnRecord<CDirSurveySet>(FullSurvey("S1", "New Co"), 37), ColumnRecord<CDirSurveySet>(quoted, 37),
                 // no key: added, not written over S1
                 ColumnRecord<CDirSurveySet>(FullSurvey("", "No Id Co"), 37)})))
        << m_error;

    // S1 and the quoted row take their new companies and S2 keeps "Other Co". The id-less record
    // becomes a fourth row; the query sorts by company, so order does not depend on insertion.
    EXPECT_EQ(Column("SELECT SURVEY_COMPANY FROM TQ_DIRECTIONAL_SURVEY ORDER BY SURVEY_COMPANY"),
              (std::vector<std::string>{"New Co", "No Id Co", "Other Co", "Quoted New"}));
    auto s1 = Fetch<CDirSurveySet>(CFilter().AddText("UWI", "W1").AddText("ID", "S1"));
    ASSERT_FALSE(s1->IsEOF());
    EXPECT_TRUE(s1->IsFieldNull(&s1->m_USER_CALC_METHOD));  // emptied by the older layout
    // The 3.2 record has no PROGNOSIS, and the update stores "N" over the earlier "Y", as for any
    // survey read from an older file.
    EXPECT_EQ(s1->m_PROGNOSIS, "N");
    // KICKOFF_INC keeps its value because a 37-field record still carries the kickoff fields.
    EXPECT_EQ(s1->m_KICKOFF_INC.m_strText, "12.34567");
}

// ---------------------------------------------------------------- stations

FieldValues Station(const std::string& surveyId, const std::string& md, const std::string& tvd) {
    // DISPLAY_DEPTH repeats the measured depth. MISRUN and POSX come last, which is why shorter
    // layouts drop them first.
    return {{"UWI", "W1"},
            {"DIR_SURVEY_ID", surveyId},
            {"MEASURED_DEPTH", md},
            {"TV_DEPTH", tvd},
            {"DERIVED_IND", "N"},
            {"DEVIATION_N", "-12.25"},
            {"DEVIATION_E", "3.5"},
            {"DEVIATION_ANGLE", "12.345678"},
            {"DEVIATION_AZIMUTH", "271.000001"},
            {"DOG_LEG_SERVERITY", "1.75"},
            {"N_S_DIR", "S"},
            {"VERTICAL_SECTION", "8.5"},
            {"E_W_DIR", "E"},
            {"DISPLAY_DEPTH", md},
            {"ALIGNMENT", "L"},
            {"MISRUN", "Y"},
            {"POSX", "0.5"}};
}

TEST_P(DirectionalSurveyTest, StationRecordLayoutsByVersion) {
    struct Case {
        std::string version;
        size_t fields;
        const char* misrun;
        const char* posx;
    } cases[] = {
        {"3.1", 15, "<null>", "<null>"},
        {"3.2", 16, "Y", "<null>"},
        {"10.0.0.1", 16, "Y", "<null>"},
        {"10.0.0.2", 17, "Y", "0.5"},
        {"2016.0.2.0", 17, "Y", "0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_DIRECTIONAL_SURVEY_POINT");
        ASSERT_TRUE(Merge<CDirSurveyPointSet>(
            c.version, "INSERT", 1, ColumnRecord<CDirSurveyPointSet>(Station("S1", "1500.5", "1499.25"), c.fields)))
            << m_error;

        auto p = Fetch<CDirSurveyPointSet>(CFilter().AddText("DIR_SURVEY_ID", "S1"));
        ASSERT_FALSE(p->IsEOF());
        EXPECT_EQ(p->m_MEASURED_DEPTH.m_strText, "1500.5");
        EXPECT_EQ(p->m_TV_DEPTH.m_strText, "1499.25");
        EXPECT_EQ(p->m_DEVIATION_N.m_strText, "-12.25");
        EXPECT_EQ(p->m_DEVIATION_ANGLE.m_strText, "12.345678");
        // The six decimals of the angle and azimuth check that a point's precision of 6 keeps them
        // unrounded.
        EXPECT_EQ(p->m_DEVIATION_AZIMUTH.m_strText, "271.000001");
        EXPECT_EQ(p->m_DOG_LEG_SERVERITY.m_strText, "1.75");
        EXPECT_EQ(p->m_E_W_DIR, "E");
        EXPECT_EQ(p->m_ALIGNMENT, "L");
        EXPECT_EQ(Shown(*p, p->m_MISRUN, &p->m_MISRUN), c.misrun);
        EXPECT_EQ(Shown(*p, p->m_POSX.m_strText, &p->m_POSX), c.posx);
    }
}

TEST(DirectionalSurveyKeys, StationKeyNeedsSurveyAndDepth) {
    // A station key needs a survey id and a depth, but not a UWI. A depth of "0" counts as given;
    // only an empty depth or an empty survey id drops the key.
    EXPECT_EQ(KeyOf<CDirSurveyPointSet>({{"UWI", "W1"}, {"DIR_SURVEY_ID", "S1"}, {"MEASURED_DEPTH", "1500.5"}}),
              "UWI = 'W1' AND DIR_SURVEY_ID = 'S1' AND MEASURED_DEPTH = 1500.5");
    EXPECT_EQ(KeyOf<CDirSurveyPointSet>({{"UWI", ""}, {"DIR_SURVEY_ID", "S1"}, {"MEASURED_DEPTH", "0"}}),
              "UWI = '' AND DIR_SURVEY_ID = 'S1' AND MEASURED_DEPTH = 0");
    EXPECT_EQ(KeyOf<CDirSurveyPointSet>({{"UWI", "W1"}, {"DIR_SURVEY_ID", "S1"}, {"MEASURED_DEPTH", ""}}), "");
    EXPECT_EQ(KeyOf<CDirSurveyPointSet>({{"UWI", "W1"}, {"DIR_SURVEY_ID", ""}, {"MEASURED_DEPTH", "1500.5"}}), "");
}

TEST(DirectionalSurveyKeys, StationImportMethodIsTwoUnlessOneOrMoreWasHandedIn) {
    CDirSurveyPointSet set;
    // Zero and negative handed-in values give 2, and any positive value is returned as it stands.
    for (auto [handed, answer] : {std::pair{-1, 2}, {0, 2}, {1, 1}, {3, 3}}) {
        set.m_nImportMethod = handed;
        EXPECT_EQ(set.GetImportMethod(), answer) << handed;
    }
    CDirSurveySet survey;
    survey.m_nImportMethod = 3;
    EXPECT_EQ(survey.GetImportMethod(), 1);  // the base answer: only the stations share the override
}

TEST_P(DirectionalSurveyTest, UpdateModeMatchesStationsBySurveyAndDepth) {
    auto station = [](const std::string& surveyId, const std::string& md, const std::string& tvd) {
        return ColumnRecord<CDirSurveyPointSet>(Station(surveyId, md, tvd));
    };
    ASSERT_TRUE(Merge<CDirSurveyPointSet>(
        "2016.0.2.0", "INSERT", 3,
        Records({station("S1", "100", "99"), station("S1", "200", "198"), station("S2", "100", "97")})))
        << m_error;

    // Expected outcome: one edit plus two additions. S1 at 100 is matched and its TVD becomes
    // 99.5. S1 at 300 is new. The depthless record has no key, so it is added, not matched.
    ASSERT_TRUE(Merge<CDirSurveyPointSet>("2016.0.2.0", "UPDATE", 3,
                                          Records({station("S1", "100", "99.5"),  // edits S1 at 100 only
                                                   station("S1", "300", "295"),   // new station
                                                   station("S1", "", "1")})))     // no depth, no key: added
        << m_error;

    // Three stored stations plus the two added ones make 5. The edit adds no row.
    EXPECT_EQ(Count("TQ_DIRECTIONAL_SURVEY_POINT"), 5u);
    auto p = Fetch<CDirSurveyPointSet>(CFilter().AddText("DIR_SURVEY_ID", "S1").AddNumber("MEASURED_DEPTH", "100"));
    ASSERT_FALSE(p->IsEOF());
    EXPECT_EQ(p->m_TV_DEPTH.m_strText, "99.5");
    auto other = Fetch<CDirSurveyPointSet>(CFilter().AddText("DIR_SURVEY_ID", "S2"));
    ASSERT_FALSE(other->IsEOF());
    EXPECT_EQ(other->m_TV_DEPTH.m_strText, "97");
    for (auto [md, tvd] : {std::pair{"200", "198"}, {"300", "295"}}) {
        auto q = Fetch<CDirSurveyPointSet>(CFilter().AddText("DIR_SURVEY_ID", "S1").AddNumber("MEASURED_DEPTH", md));
        ASSERT_FALSE(q->IsEOF()) << md;
        EXPECT_EQ(q->m_TV_DEPTH.m_strText, tvd);
    }
    // The depthless station can only be found by its TV_DEPTH of 1, since its measured depth is
    // NULL.
    auto noDepth = Fetch<CDirSurveyPointSet>(CFilter().AddNumber("TV_DEPTH", "1"));
    ASSERT_FALSE(noDepth->IsEOF());
    EXPECT_TRUE(noDepth->IsFieldNull(&noDepth->m_MEASURED_DEPTH));
}

// ---------------------------------------------------------------- survey coordinates

FieldValues Coords(const std::string& uwi, const std::string& coordType) {
    // COORD_TYPE is the 24th and last field, so a 23-field record leaves it out.
    return {{"UWI", uwi},      {"EAST", "512345.75"}, {"NORTH", "6123456.5"}, {"UNIT", "7"},
            {"CORNER", "NE"},  {"BLOCK", "B"},        {"QRT_UNIT", "SW"},     {"ROAD", "1.5"},
            {"TWN", "52"},     {"SEC", "12"},         {"SERIES", "94"},       {"SHEET", "3"},
            {"AREA", "Tarn"},  {"DEG_N", "54"},       {"MIN_N", "30.5"},      {"SEC_N", "12.123456"},
            {"DEG_W", "114"},  {"MERIDIAN", "5"},     {"RANGE", "24"},        {"COORD_TYPE", coordType}};
}

// Below 2016.0.2.0 (even 2016.0.1.9) a record has 23 fields. The "3" in the values is never
// written, and the stored type is 1. From 2016.0.2.0 the 24th field is read and 3 is kept.
TEST_P(DirectionalSurveyTest, CoordinatesOfOlderFilesAreOfTypeOne) {
    struct Case {
        std::string version;
        size_t fields;
        const char* coordType;
    } cases[] = {
        {"2016.0.1.9", 23, "1"},
        {"12.0.0.0", 23, "1"},
        {"2016.0.2.0", 24, "3"},
        {"2018.1.0.0", 24, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_SURVEY_COORDS");
        const auto record = ColumnRecord<CSurveyCoordsSet>(Coords("W1", "3"), c.fields);
        ASSERT_TRUE(Merge<CSurveyCoordsSet>(c.version, "INSERT", 1, record)) << m_error;

        auto s = Fetch<CSurveyCoordsSet>(CFilter().AddText("UWI", "W1"));
        ASSERT_FALSE(s->IsEOF());
        EXPECT_EQ(s->m_EAST.m_strText, "512345.75");
        EXPECT_EQ(s->m_TWN.m_strText, "52");
        EXPECT_EQ(s->m_SEC_N.m_strText, "12.123456");
        EXPECT_EQ(s->m_MERIDIAN.m_strText, "5");
        EXPECT_EQ(s->m_RANGE.m_strText, "24");
        // EW_CORNER is not among the written fields, so it stays NULL in every layout.
        EXPECT_TRUE(s->IsFieldNull(&s->m_EW_CORNER));
        EXPECT_EQ(s->m_COORD_TYPE.m_strText, c.coordType);
    }
}

// A well's coordinates in one survey system leave those in another alone; an older file's
// coordinates are of type 1.
TEST_P(DirectionalSurveyTest, CoordinatesUpdateTheWellsRowOfTheirType) {
    // The setup gives W1 rows of type 1 and type 2, and a W2 row of type 1, so the update can be
    // seen to reach one row only.
    ASSERT_TRUE(Merge<CSurveyCoordsSet>("2016.0.2.0", "INSERT", 3,
                                        Records({ColumnRecord<CSurveyCoordsSet>(Coords("W1", "1")),
                                                 ColumnRecord<CSurveyCoordsSet>(Coords("W1", "2")),
                                                 ColumnRecord<CSurveyCoordsSet>(Coords("W2", "1"))})))
        << m_error;

    // The empty COORD_TYPE is never read, since a 23-field 2016.0.1.0 record ends before it. The
    // key then takes type 1, and only W1's type-1 row gets EAST 1.
    FieldValues moved = Coords("W1", "");
    moved["EAST"] = "1";
    ASSERT_TRUE(Merge<CSurveyCoordsSet>("2016.0.1.0", "UPDATE", 1, ColumnRecord<CSurveyCoordsSet>(moved, 23)))
        << m_error;
    EXPECT_EQ(Pick(Rows<CSurveyCoordsSet>(), {"UWI", "COORD_TYPE", "EAST"}),
              (std::vector<std::string>{"W1|1|1", "W1|2|512345.75", "W2|1|512345.75"}));
}

TEST(DirectionalSurveyKeys, CoordinatesKeyIsTheWellAndTheCoordinateType) {
    EXPECT_EQ(KeyOf<CSurveyCoordsSet>({{"UWI", "W1"}, {"EAST", "5"}, {"COORD_TYPE", "2"}}),
              "UWI = 'W1' AND COORD_TYPE = 2");
    // A set without a read type leaves the type term empty after "=" rather than dropping the key.
    // An empty UWI drops the whole key.
    EXPECT_EQ(KeyOf<CSurveyCoordsSet>({{"UWI", "W1"}, {"EAST", "5"}}), "UWI = 'W1' AND COORD_TYPE = ");
    // A 23-field record read as 2016.0.1.0 keys on type 1, the same rule as in the layout test.
    EXPECT_EQ(KeyText<CSurveyCoordsSet>(ColumnRecord<CSurveyCoordsSet>({{"UWI", "W1"}}, 23), "2016.0.1.0"),
              "UWI = 'W1' AND COORD_TYPE = 1");
    EXPECT_EQ(KeyOf<CSurveyCoordsSet>({{"UWI", ""}, {"EAST", "5"}}), "");
}

// These are the values a freshly built set starts with. The field counts 17 and 24 equal the
// newest station and coordinate layouts in the tests above.
TEST(DirectionalSurveyKeys, InitialValues) {
    CDirSurveySet survey;
    EXPECT_EQ(survey.m_PROGNOSIS, "N");
    EXPECT_DOUBLE_EQ(survey.m_VERT_SECTION_PLANE.GetValue(0), 6.0);
    EXPECT_EQ(survey.m_KICK_OFF_DEPTH.m_strText, "");
    EXPECT_EQ(survey.m_KICKOFF_INC.m_nPrecision, 5);
    CDirSurveyPointSet point;
    EXPECT_EQ(point.m_DEVIATION_ANGLE.m_nPrecision, 6);
    EXPECT_EQ(point.m_nFields, 17);
    CSurveyCoordsSet coords;
    EXPECT_EQ(coords.m_COORD_TYPE.m_strText, "");
    EXPECT_EQ(coords.m_nFields, 24);
}

INSTANTIATE_TEST_SUITE_P(Backends, DirectionalSurveyTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
