/*
 * Declares the record sets for a well's directional surveys and their stations. Both read only
 * when loading: the first columns are always taken, the later ones by the file's version. Each
 * column's place in the list must therefore match the positions Serialize uses. A survey is keyed
 * by its UWI and ID, a station by UWI, DIR_SURVEY_ID and MEASURED_DEPTH.
 */
#pragma once
// Directional surveys of a well: the survey header (company, kick-off and tie-in data,
// calculation settings) and its stations.
#include "db/table_class.h"

// Positions count from 0: REMARK is 22, KICKOFF_INC 23, USER_CALC 37 and PROGNOSIS 40. These are
// the bounds of the version ranges Serialize reads, so a column put in between moves every later
// field.
#define CDIRSURVEY_COLUMNS(COL)               \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, ID, 255, "")                    \
    COL(TEXT, SURVEY_COMPANY, 255, "")        \
    COL(TEXT, DIRECTIONAL_DRILLER, 255, "")   \
    COL(TEXT, MWD_HAND, 255, "")              \
    COL(TEXT, SURVEY_TYPE, 255, "")           \
    COL(TEXT, SURVEY_MODE, 255, "")           \
    COL(DATE, SURVEY_DATE, 0, "")             \
    COL(TEXT, CALCULATION_METHOD, 255, "")    \
    COL(NUMBER, VERT_SECTION_PLANE, 2, "6")   \
    COL(NUMBER, KICK_OFF_DEPTH, 2, "")        \
    COL(NUMBER, KICK_OFF_TVD, 2, "")          \
    COL(TEXT, KICK_OFF_LONGITUDE, 255, "")    \
    COL(TEXT, KICK_OFF_LATITUDE, 255, "")     \
    COL(TEXT, KICK_OFF_NS, 255, "")           \
    COL(TEXT, KICK_OFF_EW, 255, "")           \
    COL(NUMBER, TIE_IN_DEPTH, 2, "")          \
    COL(NUMBER, TIE_IN_TVD, 2, "")            \
    COL(TEXT, TIE_IN_LONGITUDE, 255, "")      \
    COL(TEXT, TIE_IN_LATITUDE, 255, "")       \
    COL(TEXT, TIE_IN_NS, 255, "")             \
    COL(TEXT, TIE_IN_EW, 255, "")             \
    COL(TEXT, REMARK, 40000, "")              \
    COL(NUMBER, KICKOFF_INC, 5, "")           \
    COL(NUMBER, KICKOFF_AZ, 5, "")            \
    COL(NUMBER, KICKOFF_E, 5, "")             \
    COL(NUMBER, KICKOFF_N, 5, "")             \
    COL(NUMBER, KICKOFF_VSEC, 5, "")          \
    COL(NUMBER, KICKOFF_DOGLEG, 5, "")        \
    COL(NUMBER, TIEIN_DOGLEG, 5, "")          \
    COL(NUMBER, TIEIN_VSEC, 5, "")            \
    COL(NUMBER, TIEIN_N, 5, "")               \
    COL(NUMBER, TIEIN_E, 5, "")               \
    COL(NUMBER, TIEIN_AZ, 5, "")              \
    COL(NUMBER, TIEIN_INC, 5, "")             \
    COL(NUMBER, DLSC, 5, "")                  \
    COL(TEXT, TVD_ID, 255, "")                \
    COL(TEXT, USER_CALC, 255, "")             \
    COL(TEXT, USER_CALC_METHOD, 255, "")      \
    COL(TEXT, USER_CALC_FROM, 255, "")        \
    COL(TEXT, PROGNOSIS, 255, "N")

class CDirSurveySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIRECTIONAL_SURVEY", CDIRSURVEY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDirSurveySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Reads 0 to 22 always, 23 to 36 from 3.2, 37 to 39 from 3.2.5 and PROGNOSIS from 12.0.0.0.
    // Older files leave those ranges empty and set PROGNOSIS to N, the same value as the column's
    // fourth COL argument.
    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// DOG_LEG_SERVERITY is the column's name in the database, misspelt as it is.
#define CDIRSURVEYPOINT_COLUMNS(COL)          \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, DIR_SURVEY_ID, 255, "")         \
    COL(NUMBER, MEASURED_DEPTH, 2, "")        \
    COL(NUMBER, TV_DEPTH, 2, "")              \
    COL(TEXT, DERIVED_IND, 255, "")           \
    COL(NUMBER, DEVIATION_N, 2, "")           \
    COL(NUMBER, DEVIATION_E, 2, "")           \
    COL(NUMBER, DEVIATION_ANGLE, 6, "")       \
    COL(NUMBER, DEVIATION_AZIMUTH, 6, "")     \
    COL(NUMBER, DOG_LEG_SERVERITY, 2, "")     \
    COL(TEXT, N_S_DIR, 255, "")               \
    COL(NUMBER, VERTICAL_SECTION, 2, "")      \
    COL(TEXT, E_W_DIR, 255, "")               \
    COL(NUMBER, DISPLAY_DEPTH, 2, "")         \
    COL(TEXT, ALIGNMENT, 255, "")             \
    COL(TEXT, MISRUN, 255, "")                \
    COL(NUMBER, POSX, 2, "")

class CDirSurveyPointSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIRECTIONAL_SURVEY_POINT", CDIRSURVEYPOINT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDirSurveyPointSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // No key is built when DIR_SURVEY_ID or MEASURED_DEPTH is empty, so such a station is never
    // matched by its UWI alone.
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
