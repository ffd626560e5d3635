/*
 * Declares the recordsets for formation tests and for their periods. In both lists UWI, RUN_NO,
 * TEST_NO and TEST_TYPE come first, and the key filters in the .cpp use them in that order. The
 * period list adds PERIOD_OBS_NO as its fifth entry.
 */
#pragma once
// Formation tests, one row per run and test, and the periods of each test.
#include "db/table_class.h"

// There are 29 entries, read in one range. TOOL_CHASED_DISTANCE is the only NUMTEXT entry in these
// tables, and TEST_DATE is the only date.
#define CWELLTEST_COLUMNS(COL)                  \
    COL(TEXT, UWI, 255, "")                     \
    COL(NUMBER, RUN_NO, 0, "")                  \
    COL(TEXT, TEST_NO, 255, "")                 \
    COL(TEXT, TEST_TYPE, 255, "")               \
    COL(DATE, TEST_DATE, 0, "")                 \
    COL(TEXT, MISRUN_IND, 255, "")              \
    COL(TEXT, CLOSE_CHAMBER_COMPANY, 255, "")   \
    COL(TEXT, CLOSE_CHAMBER_REP, 255, "")       \
    COL(TEXT, REPORT_TOP_FORMATION, 255, "")    \
    COL(TEXT, REPORT_BOTTOM_FORMATION, 255, "") \
    COL(NUMBER, REPORT_TEMP, 2, "")             \
    COL(NUMBER, TOP_DEPTH, 2, "")               \
    COL(NUMBER, TOP_TVD, 2, "")                 \
    COL(NUMBER, BASE_DEPTH, 2, "")              \
    COL(NUMBER, BASE_TVD, 2, "")                \
    COL(NUMBER, TOTAL_DEPTH, 2, "")             \
    COL(NUMBER, TOTAL_TVD, 2, "")               \
    COL(TEXT, TESTING_COMPANY, 255, "")         \
    COL(TEXT, TESTING_COMPANY_REP, 255, "")     \
    COL(TEXT, TRUCK_NUMBER, 255, "")            \
    COL(TEXT, HOLE_CONDITIONS, 255, "")         \
    COL(NUMTEXT, TOOL_CHASED_DISTANCE, 1, "")   \
    COL(NUMBER, MUD_DROP, 2, "")                \
    COL(TEXT, STRING_EQUIPMENTS, 40000, "")     \
    COL(TEXT, CUSHIONS, 40000, "")              \
    COL(TEXT, MUDS, 40000, "")                  \
    COL(TEXT, FLUID_REC_REMARK, 40000, "")      \
    COL(TEXT, FLUID_REC_ANAL_REMARK, 40000, "") \
    COL(TEXT, GENERAL_REMARK, 40000, "")

// The key has four parts, and it exists only when TEST_NO is not empty.
class CWellTestSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_FORMATION_TEST", CWELLTEST_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CWellTestSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// There are 14 entries; PERIOD_OBS_NO at index 4 completes the key, and FLOW_RATES is the one long
// text column.
#define CWELLTESTPERIOD_COLUMNS(COL)            \
    COL(TEXT, UWI, 255, "")                     \
    COL(NUMBER, RUN_NO, 0, "")                  \
    COL(TEXT, TEST_NO, 255, "")                 \
    COL(TEXT, TEST_TYPE, 255, "")               \
    COL(NUMBER, PERIOD_OBS_NO, 0, "")           \
    COL(TEXT, PERIOD_TYPE, 255, "")             \
    COL(NUMBER, DURATION, 0, "")                \
    COL(NUMBER, START_PRESSURE, 2, "")          \
    COL(NUMBER, END_PRESSURE, 2, "")            \
    COL(TEXT, SURFACE_CHOKE_TYPE, 255, "")      \
    COL(NUMBER, SURFACE_CHOKE_DIAM, 2, "")      \
    COL(TEXT, FLOW_RATE_UNITS, 255, "")         \
    COL(TEXT, FLOW_RATES, 40000, "")            \
    COL(TEXT, FLOW_DESC, 255, "")

// The key extends the test's four parts with PERIOD_OBS_NO, and it exists only when that number
// has text.
class CWellTestPeriodSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_TEST_PERIOD", CWELLTESTPERIOD_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CWellTestPeriodSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
