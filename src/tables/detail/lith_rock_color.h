#pragma once
// Rock colours of lithology sub-intervals and typed objects of lithology categories; both
// rewrite the colour words of old files.
#include "db/table_class.h"

#define CLITHROCKCOLOR_COLUMNS(COL)       \
    COL(TEXT, UWI, 255, "")               \
    COL(TEXT, LITH_LOG_ID, 255, "")       \
    COL(NUMBER, TOP_DEPTH, 2, "")         \
    COL(NUMBER, BASE_DEPTH, 2, "")        \
    COL(TEXT, MAJOR_ROCK_TYPE, 255, "")   \
    COL(TEXT, BEDDING_TYPE, 255, "")      \
    COL(NUMBER, SUB_TOP_DEPTH, 2, "")     \
    COL(NUMBER, SUB_BASE_DEPTH, 2, "")    \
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
    explicit CLithRockColorSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    int GetImportMethod() override { return m_nImportMethod >= 1 ? m_nImportMethod : 2; }
};

#define CLITHCATTYPE_COLUMNS(COL)         \
    COL(TEXT, UWI, 255, "")               \
    COL(TEXT, LITH_LOG_ID, 255, "")       \
    COL(NUMBER, TOP_DEPTH, 2, "")         \
    COL(NUMBER, BASE_DEPTH, 2, "")        \
    COL(TEXT, MAJOR_ROCK_TYPE, 255, "")   \
    COL(TEXT, BEDDING_TYPE, 255, "")      \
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
    explicit CLithCatTypeSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    int GetImportMethod() override { return m_nImportMethod >= 1 ? m_nImportMethod : 2; }
};
