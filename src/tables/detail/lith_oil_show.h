/*
 * Declares two sets whose column lists begin with the shared sub-interval columns and continue
 * with their own. Each reader in the .cpp fills the columns by index in the listed order, up to
 * the last one.
 */
#pragma once
// Oil shows and rock classifications of lithology sub-intervals, stored as read.
#include "db/table_class.h"
#include "tables/lith_shared.h"

// The own columns come in STAIN, FLUOR, CUTFL, DEAD and MINFL groups, each with an intensity
// range, adjective and colour, and all their prefix and suffix comments come last. The reader
// works by index, so a column added or moved here shifts which fields it fills. These forty
// columns end at index 48, which leaves eight for the shared macro.
#define CLITHOILSHOW_COLUMNS(COL)            \
    FERRUND_LITH_SUBINTERVAL_COLUMNS(COL) \
    COL(TEXT, STAIN_TYPE, 255, "")           \
    COL(TEXT, STAIN_DISTRIBUTION, 255, "")   \
    COL(NUMBER, STAIN_FROM, 0, "")           \
    COL(NUMBER, STAIN_TO, 0, "")             \
    COL(TEXT, STAIN_INTENSITY_FROM, 255, "") \
    COL(TEXT, STAIN_INTENSITY_TO, 255, "")   \
    COL(TEXT, STAIN_COLOR_ADJ, 255, "")      \
    COL(TEXT, STAIN_COLOR, 255, "")          \
    COL(TEXT, FLUOR_INTENSITY_FROM, 255, "") \
    COL(TEXT, FLUOR_INTENSITY_TO, 255, "")   \
    COL(TEXT, FLUOR_COLOR_ADJ, 255, "")      \
    COL(TEXT, FLUOR_COLOR, 255, "")          \
    COL(TEXT, CUTFL_CUT_RATE, 255, "")       \
    COL(TEXT, CUTFL_CUT_TYPE, 255, "")       \
    COL(TEXT, CUTFL_INTENSITY_FROM, 255, "") \
    COL(TEXT, CUTFL_INTENSITY_TO, 255, "")   \
    COL(TEXT, CUTFL_COLOR_ADJ, 255, "")      \
    COL(TEXT, CUTFL_COLOR, 255, "")          \
    COL(TEXT, HYDROCARBON_TYPE, 255, "")     \
    COL(TEXT, DEAD_DISTRIBUTION, 255, "")    \
    COL(NUMBER, DEAD_FROM, 0, "")            \
    COL(NUMBER, DEAD_TO, 0, "")              \
    COL(TEXT, DEAD_INTENSITY_FROM, 255, "")  \
    COL(TEXT, DEAD_INTENSITY_TO, 255, "")    \
    COL(TEXT, DEAD_COLOR_ADJ, 255, "")       \
    COL(TEXT, DEAD_COLOR, 255, "")           \
    COL(TEXT, MINFL_INTENSITY_FROM, 255, "") \
    COL(TEXT, MINFL_INTENSITY_TO, 255, "")   \
    COL(TEXT, MINFL_COLOR_ADJ, 255, "")      \
    COL(TEXT, MINFL_COLOR, 255, "")          \
    COL(TEXT, STAIN_PREFIX_CMT, 255, "")     \
    COL(TEXT, STAIN_SUFFIX_CMT, 255, "")     \
    COL(TEXT, FLUOR_PREFIX_CMT, 255, "")     \
    COL(TEXT, FLUOR_SUFFIX_CMT, 255, "")     \
    COL(TEXT, CUTFL_PREFIX_CMT, 255, "")     \
    COL(TEXT, CUTFL_SUFFIX_CMT, 255, "")     \
    COL(TEXT, DEAD_PREFIX_CMT, 255, "")      \
    COL(TEXT, DEAD_SUFFIX_CMT, 255, "")      \
    COL(TEXT, MINFL_PREFIX_CMT, 255, "")     \
    COL(TEXT, MINFL_SUFFIX_CMT, 255, "")

class CLithOilShowSet : public CExtRecordset {
public:
    // The column members the .cpp uses, such as m_UWI, come from this column list.
    FERRUND_TABLE("TQ_LITH_OIL_SHOW", CLITHOILSHOW_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithOilShowSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Only loads: a storing archive returns without reading or writing.
    void Serialize(CArchive& ar) override;
    // Uses the same sub-interval key as the other lithology sets.
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// Five own columns ending at index 13 (UWI ... SUFFIX_CMT in the reader) again leave eight for the
// shared sub-interval macro.
#define CLITHROCKCLASS_COLUMNS(COL)     \
    FERRUND_LITH_SUBINTERVAL_COLUMNS(COL) \
    COL(TEXT, CLASS, 255, "")           \
    COL(TEXT, CLASS_MODIFIER, 255, "")  \
    COL(TEXT, CLASS_SOURCE, 255, "")    \
    COL(TEXT, PREFIX_CMT, 255, "")      \
    COL(TEXT, SUFFIX_CMT, 255, "")

class CLithRockClassSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_CLASSIFICATION", CLITHROCKCLASS_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithRockClassSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Only loads: a storing archive returns without reading or writing.
    void Serialize(CArchive& ar) override;
    // Uses the same sub-interval key as the oil-show set.
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
