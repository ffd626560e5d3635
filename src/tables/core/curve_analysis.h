/*
 * Declares the record sets for curve analyses and their scales, each read only when loading.
 * Analyses are read from files of 3.3 on and emptied for older ones; scales are always read in
 * column order.
 */
#pragma once
// Analyses drawn between two log curves, and their backup scales over depth ranges.
#include "db/table_class.h"

// ID is a whole number. When it is empty, the key filter is left empty rather than keyed by the
// UWI alone.
#define CCURVEANALYSIS_COLUMNS(COL)               \
    COL(TEXT, UWI, 255, "")                       \
    COL(NUMBER, ID, 0, "")                        \
    COL(TEXT, CURVE_1_ID, 255, "")                \
    COL(TEXT, CURVE_2_ID, 255, "")                \
    COL(TEXT, ANALYSIS_METHOD, 255, "")           \
    COL(TEXT, ANALYSIS_MODE, 255, "")             \
    COL(NUMBER, AREA_FILL_FG_COLOR, 0, "")        \
    COL(NUMBER, FILL_TO_VALUE, 5, "")             \
    COL(NUMBER, AREA_FILL_BG_COLOR, 0, "")        \
    COL(NUMBER, SURROUND_CURVE_WIDTH, 2, "")      \
    COL(TEXT, AREA_FILL_MAJOR_ROCK_TYPE, 255, "") \
    COL(TEXT, AREA_FILL_ROCK_MODIFIER, 255, "")   \
    COL(TEXT, AREA_FILL_ROCK_COLOR, 255, "")

class CCurveAnalysisSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CURVE_ANALYSIS", CCURVEANALYSIS_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCurveAnalysisSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CCURVEANALYSISSCALE_COLUMNS(COL)          \
    COL(TEXT, UWI, 255, "")                       \
    COL(NUMBER, ID, 0, "")                        \
    COL(NUMBER, TOP_DEPTH, 2, "")                 \
    COL(NUMBER, BASE_DEPTH, 2, "")                \
    COL(TEXT, BACKUP_SCALE_TYPE, 255, "")         \
    COL(NUMBER, LEFT_SCALE, 5, "")                \
    COL(NUMBER, RIGHT_SCALE, 5, "")

class CCurveAnalysisScaleSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CURVE_ANALYSIS_SCALE", CCURVEANALYSISSCALE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCurveAnalysisScaleSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Reads all seven columns, UWI to RIGHT_SCALE, from files of any version.
    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
