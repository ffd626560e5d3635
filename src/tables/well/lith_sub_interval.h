/*
 * Each set reads its columns by binding index after the shared sub-interval prefix, and only the
 * carbonate textures gate fields on the file version. The three tables share key helpers: MATRIX
 * is added to the textures' key and CATEGORY to the category table's.
 */
#pragma once
// Descriptors of lithology sub-intervals: carbonate textures, grain sizes and the first table
// of lithology category sub-intervals.
#include "db/table_class.h"
#include "tables/lith_shared.h"

// COARSENING_SEQ and MATRIX are binding indices 12 and 13, each read only past its own version
// gate, so they have to stay the last two columns.
#define CLITHCARBTEXTURE_COLUMNS(COL)     \
    FERRUND_LITH_SUBINTERVAL_COLUMNS(COL) \
    COL(TEXT, SIZE_FROM, 255, "")         \
    COL(TEXT, SIZE_TO, 255, "")           \
    COL(TEXT, SCALE_SOURCE, 255, "")      \
    COL(TEXT, TYPE_IND, 255, "")          \
    COL(TEXT, COARSENING_SEQ, 255, "")    \
    COL(TEXT, MATRIX, 255, "")

// Also the class of the older section name "TQ_LITH_CARB_TEX".
class CLithCarbonateTextureSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_CARB_TEXTURE", CLITHCARBTEXTURE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithCarbonateTextureSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// All 15 columns through SUFFIX_CMT are read from every file. This table shares its first five
// added columns with the textures but has the comment pair in place of MATRIX.
#define CLITHGRAINSIZE_COLUMNS(COL)       \
    FERRUND_LITH_SUBINTERVAL_COLUMNS(COL) \
    COL(TEXT, SIZE_FROM, 255, "")         \
    COL(TEXT, SIZE_TO, 255, "")           \
    COL(TEXT, SCALE_SOURCE, 255, "")      \
    COL(TEXT, TYPE_IND, 255, "")          \
    COL(TEXT, COARSENING_SEQ, 255, "")    \
    COL(TEXT, PREFIX_CMT, 255, "")        \
    COL(TEXT, SUFFIX_CMT, 255, "")

class CLithGrainSizeSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_GRAIN_SIZE", CLITHGRAINSIZE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithGrainSizeSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// Thirteen columns are read, and there is no OBJ_TYPE, so the key cannot tell object types apart
// in this table.
#define CLITHCATSUBINTERVAL1_COLUMNS(COL) \
    FERRUND_LITH_INTERVAL_COLUMNS(COL) \
    COL(TEXT, CATEGORY, 255, "")          \
    COL(NUMBER, SUB_TOP_DEPTH, 2, "")     \
    COL(NUMBER, SUB_BASE_DEPTH, 2, "")    \
    COL(NUMBER, TOTAL_FROM, 0, "")        \
    COL(NUMBER, TOTAL_TO, 0, "")          \
    COL(TEXT, PREFIX_CMT, 255, "")        \
    COL(TEXT, SUFFIX_CMT, 255, "")

class CLithCatSubInterval1Set : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_CATEGORY_SUBINTERVAL_1", CLITHCATSUBINTERVAL1_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithCatSubInterval1Set(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
