/*
 * Both sets read only when loading and key their rows through helpers shared with the other
 * lithology tables. The interval's key needs both depths. The sub-interval's key needs
 * HasSubInterval and then adds CATEGORY and OBJ_TYPE.
 */
#pragma once
// The depth intervals of a lithology log, and the second table of lithology category
// sub-intervals (object types drawn over a sub-interval).
#include "db/table_class.h"
#include "tables/lith_shared.h"

// These columns are read in this order as binding indices 0 to 9 from every file, with no version
// gate.
#define CLITHINTERVAL_COLUMNS(COL)        \
    COL(TEXT, UWI, 255, "")               \
    COL(TEXT, LITH_LOG_ID, 255, "")       \
    COL(NUMBER, TOP_DEPTH, 2, "")         \
    COL(NUMBER, BASE_DEPTH, 2, "")        \
    COL(TEXT, CYCLE_BED, 255, "")         \
    COL(TEXT, STRUCTURE_TYPE, 255, "")    \
    COL(TEXT, THIN_BED_IND, 255, "")      \
    COL(TEXT, SAMPLE_QUAL, 255, "")       \
    COL(TEXT, NO_DATA_DESC, 255, "")      \
    COL(TEXT, SAMPLE_ID, 255, "")

class CLithIntervalSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_INTERVAL", CLITHINTERVAL_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithIntervalSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// Everything through DISPLAY_Y, the shared interval prefix included, is read as indices 0 to 17.
// Compared with the first sub-interval table, these columns add OBJ_TYPE, OBJ_TYPE_TO, SEQ_NO and
// the DISPLAY pair.
#define CLITHCATSUBINTERVAL2_COLUMNS(COL) \
    FERRUND_LITH_INTERVAL_COLUMNS(COL) \
    COL(TEXT, CATEGORY, 255, "")          \
    COL(NUMBER, SUB_TOP_DEPTH, 2, "")     \
    COL(NUMBER, SUB_BASE_DEPTH, 2, "")    \
    COL(TEXT, OBJ_TYPE, 255, "")          \
    COL(TEXT, OBJ_TYPE_TO, 255, "")       \
    COL(NUMBER, SEQ_NO, 0, "")            \
    COL(NUMBER, TOTAL_FROM, 0, "")        \
    COL(NUMBER, TOTAL_TO, 0, "")          \
    COL(TEXT, PREFIX_CMT, 255, "")        \
    COL(TEXT, SUFFIX_CMT, 255, "")        \
    COL(TEXT, DISPLAY_X, 1000, "")        \
    COL(TEXT, DISPLAY_Y, 1000, "")

class CLithCatSubInterval2Set : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_CATEGORY_SUBINTERVAL_2", CLITHCATSUBINTERVAL2_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithCatSubInterval2Set(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
