/*
 * Declares a colour set built on the shared sub-interval columns and a category-type set built on
 * the shared interval columns, each followed by its own columns in binding order. The .cpp reads
 * the fields by index, so the order here decides which field fills which column.
 */
#pragma once
// Rock colours of lithology sub-intervals and typed objects of lithology categories; both
// rewrite the colour words of old files.
#include "db/table_class.h"
#include "tables/lith_shared.h"

// Thirteen own columns end at index 21, the reader's bound, so the shared macro supplies eight.
#define CLITHROCKCOLOR_COLUMNS(COL)       \
    FERRUND_LITH_SUBINTERVAL_COLUMNS(COL) \
    COL(TEXT, INTENSITY_FROM, 255, "")    \
    COL(TEXT, INTENSITY_TO, 255, "")      \
    COL(TEXT, ADJECTIVE, 255, "")         \
    COL(TEXT, COLOR, 255, "")             \
    COL(TEXT, LUSTER_FROM, 255, "")       \
    COL(TEXT, LUSTER_TO, 255, "")         \
    COL(TEXT, WEATHERED_IND, 255, "")     \
    COL(TEXT, DRY_IND, 255, "")           \
    COL(TEXT, DISTRIBUTION, 255, "")      \
    COL(TEXT, DOMINANT_IND, 255, "")      \
    COL(NUMTEXT, COLOR_PCT, 0, "")        \
    COL(TEXT, PREFIX_CMT, 255, "")        \
    COL(TEXT, SUFFIX_CMT, 255, "")

class CLithRockColorSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_ROCK_COLOR", CLITHROCKCOLOR_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithRockColorSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// These sit on the interval columns, not the sub-interval ones. The nine own columns end at index
// 15, which leaves six for the interval macro. IS_GENERIC is index 14 and is read on its own
// because older files lack it, so it has to stay last.
#define CLITHCATTYPE_COLUMNS(COL)         \
    FERRUND_LITH_INTERVAL_COLUMNS(COL) \
    COL(TEXT, CATEGORY, 255, "")          \
    COL(TEXT, OBJ_TYPE, 255, "")          \
    COL(NUMBER, PCT_DISTRIBUTION, 0, "")  \
    COL(NUMBER, SEQ_NO, 0, "")            \
    COL(TEXT, PREFIX_CMT, 255, "")        \
    COL(TEXT, SUFFIX_CMT, 255, "")        \
    COL(TEXT, DISPLAY_X, 1000, "")        \
    COL(TEXT, DISPLAY_Y, 1000, "")        \
    COL(TEXT, IS_GENERIC, 1000, "")

class CLithCatTypeSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_CATEGORY_TYPE", CLITHCATTYPE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithCatTypeSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
