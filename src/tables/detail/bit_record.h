#pragma once
// One row per drill bit run of a well: the bit, its nozzles, the run's depths, hours and drilling
// parameters, the mud pumps, the IADC dull grading and where the run is drawn on a log.
#include "db/table_class.h"

// Positions are fixed by this order, and Serialize names them by number (kSeqNo 74, kNozzleNums
// 75, kPosX 79, kLinerSizes 81, kIadcNum 85), so a new column goes at the end or the constants
// move with it. The file's order differs from this list: after PUMP1_INT and PUMP1_MAIN (81, 82) a
// 2015 file carries IADC_NUM and IADC_CHAR (85, 86), then PUMP2_INT and PUMP2_MAIN (83, 84).
#define CBITRECORD_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")                    \
    COL(TEXT, BIT_NO, 255, "")                 \
    COL(TEXT, MAKE, 255, "")                   \
    COL(TEXT, BIT_TYPE, 255, "")               \
    COL(NUMBER, IADC_SERIES, 0, "")            \
    COL(NUMBER, IADC_TYPE, 0, "")              \
    COL(TEXT, SERIAL_NO, 255, "")              \
    COL(NUMBER, BIT_SIZE, 3, "")               \
    COL(NUMBER, NOZZLE1_SIZE, 1, "")           \
    COL(NUMBER, NOZZLE2_SIZE, 1, "")           \
    COL(NUMBER, NOZZLE3_SIZE, 1, "")           \
    COL(NUMBER, NOZZLE4_SIZE, 1, "")           \
    COL(NUMBER, TFA, 1, "")                    \
    COL(NUMBER, DEPTH_IN, 2, "")               \
    COL(NUMBER, DEPTH_OUT, 2, "")              \
    COL(NUMBER, ROTATING_HOURS, 2, "")         \
    COL(NUMBER, AVE_DRILL_RATE, 2, "")         \
    COL(NUMBER, TOTAL_ROTATING_HOURS, 2, "")   \
    COL(TEXT, FORMATION_DRILLED, 255, "")      \
    COL(NUMBER, FOB_MIN, 0, "")                \
    COL(NUMBER, FOB_MAX, 0, "")                \
    COL(NUMBER, RPM_MIN, 0, "")                \
    COL(NUMBER, RPM_MAX, 0, "")                \
    COL(NUMBER, SPP_MIN, 0, "")                \
    COL(NUMBER, SPP_MAX, 0, "")                \
    COL(NUMBER, MUD_DENSITY_MIN, 0, "")        \
    COL(NUMBER, MUD_DENSITY_MAX, 0, "")        \
    COL(NUMBER, FUNNEL_VISCOSITY_MIN, 0, "")   \
    COL(NUMBER, FUNNEL_VISCOSITY_MAX, 0, "")   \
    COL(NUMBER, DRIFT_ANGLE_MIN, 3, "")        \
    COL(NUMBER, DRIFT_ANGLE_MAX, 3, "")        \
    COL(TEXT, PUMP1_MODEL, 255, "")            \
    COL(TEXT, PUMP1_SIZE, 255, "")             \
    COL(TEXT, PUMP1_TYPE, 255, "")             \
    COL(NUMBER, PUMP1_PISTON_ROD_DIAM, 0, "")  \
    COL(NUMBER, PUMP1_LINER_SIZE, 0, "")       \
    COL(NUMBER, PUMP1_STOKE_LENGTH, 0, "")     \
    COL(NUMBER, PUMP1_SPM, 0, "")              \
    COL(NUMBER, PUMP1_EFFICIENCY, 0, "")       \
    COL(NUMBER, PUMP1_OUTPUT, 2, "")           \
    COL(TEXT, PUMP2_MODEL, 255, "")            \
    COL(TEXT, PUMP2_SIZE, 255, "")             \
    COL(TEXT, PUMP2_TYPE, 255, "")             \
    COL(NUMBER, PUMP2_PISTON_ROD_DIAM, 0, "")  \
    COL(NUMBER, PUMP2_LINER_SIZE, 0, "")       \
    COL(NUMBER, PUMP2_STOKE_LENGTH, 0, "")     \
    COL(NUMBER, PUMP2_SPM, 0, "")              \
    COL(NUMBER, PUMP2_EFFICIENCY, 0, "")       \
    COL(NUMBER, PUMP2_OUTPUT, 2, "")           \
    COL(NUMBER, ANNULAR_VELOCITY_DC, 0, "")    \
    COL(NUMBER, ANNULAR_VELOCITY_HWDP, 0, "")  \
    COL(NUMBER, ANNULAR_VELOCITY_DP, 0, "")    \
    COL(NUMBER, BOTTOMS_UP_DEPTH, 2, "")       \
    COL(NUMBER, BOTTOMS_UP_THEORETICAL, 0, "") \
    COL(NUMBER, BOTTOMS_UP_ACTUAL, 0, "")      \
    COL(TEXT, IADC_INNER_ROWS, 255, "")        \
    COL(TEXT, IADC_OUTER_ROWS, 255, "")        \
    COL(TEXT, IADC_MAJOR_DULL_CHAR, 255, "")   \
    COL(TEXT, IADC_LOCATION, 255, "")          \
    COL(TEXT, IADC_SHOW_CONE_NO, 255, "")      \
    COL(TEXT, IADC_NONSEALED_BEARING, 255, "") \
    COL(TEXT, IADC_SEALED_BEARING, 255, "")    \
    COL(NUMBER, IADC_GAGE, 0, "")              \
    COL(TEXT, IADC_OTHER_DULL_CHAR, 255, "")   \
    COL(TEXT, IADC_PULLED_REASON1, 255, "")    \
    COL(TEXT, IADC_PULLED_REASON2, 255, "")    \
    COL(TEXT, TBG_TEETH, 255, "")              \
    COL(TEXT, TBG_BEARING, 255, "")            \
    COL(NUMBER, TBG_GAGE, 0, "")               \
    COL(TEXT, BIT_COND_REMARK, 255, "")        \
    COL(NUMBER, IN_DISPLAY_DEPTH, 2, "")       \
    COL(TEXT, IN_ALIGNMENT, 255, "")           \
    COL(NUMBER, OUT_DISPLAY_DEPTH, 2, "")      \
    COL(TEXT, OUT_ALIGNMENT, 255, "")          \
    COL(NUMTEXT, SEQ_NO, 0, "")                \
    COL(NUMBER, NOZZLE1_NUM, 0, "")            \
    COL(NUMBER, NOZZLE2_NUM, 0, "")            \
    COL(NUMBER, NOZZLE3_NUM, 0, "")            \
    COL(NUMBER, NOZZLE4_NUM, 0, "")            \
    COL(NUMBER, POSX_IN, 2, "")                \
    COL(NUMBER, POSX_OUT, 2, "")               \
    COL(NUMBER, PUMP1_INT_LINER_SIZE, 0, "")   \
    COL(NUMBER, PUMP1_MAIN_LINER_SIZE, 0, "")  \
    COL(NUMBER, PUMP2_INT_LINER_SIZE, 0, "")   \
    COL(NUMBER, PUMP2_MAIN_LINER_SIZE, 0, "")  \
    COL(NUMBER, IADC_NUM, 0, "")               \
    COL(TEXT, IADC_CHAR, 255, "")

class CBitRecordSet : public CExtRecordset {
public:
    // SEQ_NO is the only NUMTEXT column in this list and is read on its own, not in a block; files
    // before 1.92 get 0.
    FERRUND_TABLE("TQ_BIT_RECORD", CBITRECORD_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CBitRecordSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // BIT_NO must be non-empty to form a key; UWI joins it even when it is empty.
    void BuildKeyFilter() override;
};
