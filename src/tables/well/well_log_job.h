/*
 * Declares the recordsets for logging jobs and for the trips within them. Both column lists start
 * with UWI and JOB_ID, and the trip list also has RUN_NO. The key filters in the .cpp build on
 * these, so a trip points to its job through the same two values.
 */
#pragma once
// Wireline logging jobs and the trips of each job.
#include "db/table_class.h"

// There are 24 entries; MECH_ASSIST_IND at 22 ends the range read from every version, and REMARK
// at 23 is read only from 1.92. LOGGING_DATE is the one date that is validated.
#define CWIRELINELOGGING_COLUMNS(COL)             \
    COL(TEXT, UWI, 255, "")                       \
    COL(TEXT, JOB_ID, 255, "")                    \
    COL(DATE, LOGGING_DATE, 0, "")                \
    COL(TEXT, LOGGING_COMPANY, 255, "")           \
    COL(TEXT, LOGGING_ENGINEER, 255, "")          \
    COL(TEXT, WITNESS, 255, "")                   \
    COL(TEXT, DISTRICT, 255, "")                  \
    COL(TEXT, UNIT_NO, 255, "")                   \
    COL(NUMBER, BIT_SIZE, 2, "")                  \
    COL(NUMBER, DRILLER_TOTAL_DEPTH, 2, "")       \
    COL(NUMBER, DRILLER_TOTAL_TVD, 2, "")         \
    COL(NUMBER, STEEL_LINE_DEPTH, 2, "")          \
    COL(NUMBER, DRILLER_CASING_DEPTH, 2, "")      \
    COL(NUMBER, DRILLER_CASING_TVD, 2, "")        \
    COL(NUMBER, DRILLER_CASING_SIZE, 2, "")       \
    COL(NUMBER, LOGGER_CASING_DEPTH, 2, "")       \
    COL(NUMBER, LOGGER_CASING_TVD, 2, "")         \
    COL(NUMBER, LOST_TIME, 2, "")                 \
    COL(NUMBER, LOGGER_DOWN_TIME, 2, "")          \
    COL(NUMBER, JOB_TIME, 2, "")                  \
    COL(NUMBER, MAX_DEVIATION, 1, "")             \
    COL(TEXT, PRES_CTL_EQUIP_USED_IND, 255, "")   \
    COL(TEXT, MECH_ASSIST_IND, 255, "")           \
    COL(TEXT, REMARK, 40000, "")

// Each row is keyed by UWI and JOB_ID, and only when JOB_ID is not empty.
class CWirelineLoggingSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_LOG_JOB", CWIRELINELOGGING_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CWirelineLoggingSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// All 26 entries are read in one range with no version gate. ON_BOTTOM_DATE and TRIP_DATE are
// validated and nulled when invalid.
#define CWIRELINETRIP_COLUMNS(COL)                \
    COL(TEXT, UWI, 255, "")                       \
    COL(TEXT, JOB_ID, 255, "")                    \
    COL(NUMBER, RUN_NO, 0, "")                    \
    COL(TEXT, DRILLING_FLUID, 255, "")            \
    COL(NUMBER, DENSITY, 1, "")                   \
    COL(NUMBER, VISCOSITY, 0, "")                 \
    COL(NUMBER, PH, 1, "")                        \
    COL(NUMBER, FLUID_LOSS, 1, "")                \
    COL(NUMBER, RM, 4, "")                        \
    COL(NUMBER, RM_MEASURED_TEMP, 2, "")          \
    COL(NUMBER, RMF, 4, "")                       \
    COL(NUMBER, RMF_MEASURED_TEMP, 2, "")         \
    COL(NUMBER, RMC, 4, "")                       \
    COL(NUMBER, RMC_MEASURED_TEMP, 2, "")         \
    COL(NUMBER, RM_BH, 4, "")                     \
    COL(NUMBER, RM_BH_TEMP, 2, "")                \
    COL(TEXT, RMF_SOURCE, 255, "")                \
    COL(TEXT, RMC_SOURCE, 255, "")                \
    COL(NUMBER, MAX_DEPTH, 2, "")                 \
    COL(NUMBER, MAX_TVD, 2, "")                   \
    COL(NUMBER, MAX_TEMP, 2, "")                  \
    COL(DATE, ON_BOTTOM_DATE, 0, "")              \
    COL(DATE, TRIP_DATE, 0, "")                   \
    COL(TEXT, LOGGING_TOOLS, 40000, "")           \
    COL(TEXT, HOLE_CONDITION_REMARK, 40000, "")   \
    COL(TEXT, REMARK, 40000, "")

// Each row is keyed by UWI, JOB_ID and the numeric RUN_NO, and only when RUN_NO has text.
class CWirelineTripSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_LOG_TRIP", CWIRELINETRIP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CWirelineTripSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
