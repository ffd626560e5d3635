/*
 * Declares the three recordsets of a lithology log, each built from a column list whose order
 * gives the column positions the loaders use. Each Serialize acts only while loading. The log and
 * interbed loaders read their columns in a single run. The rock type loader reads extra runs by
 * file version and fills defaults for older files. A log is keyed by UWI and ID, a rock type
 * interval by UWI, log, both depths, rock type and bedding, and an interbed by UWI, ID and both
 * depths.
 */
#pragma once
// A well's lithology log: the logs themselves, their major rock type intervals and the
// interbedded intervals.
#include "db/table_class.h"

// Read as indexes 0 to 5 in one run, so this order is the file order; LOGGED_DATE is nulled when
// its timestamp fails validation.
#define CLITHLOG_COLUMNS(COL)                 \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, ID, 255, "")                    \
    COL(TEXT, SOURCE, 255, "")                \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(DATE, LOGGED_DATE, 0, "")

class CLithLogSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_LOG", CLITHLOG_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithLogSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CLITHROCKTYPE_COLUMNS(COL)            \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, LITH_LOG_ID, 255, "")           \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(TEXT, MAJOR_ROCK_TYPE, 255, "")       \
    COL(TEXT, ROCK_MODIFIER, 255, "")         \
    COL(TEXT, BEDDING_TYPE, 255, "")          \
    COL(NUMBER, SEQ_NO, 0, "")                \
    COL(NUMBER, MAJOR_ROCK_TYPE_PCT, 0, "")   \
    COL(TEXT, CAT_DISPLAY_IND, 255, "")       \
    COL(TEXT, DRILLED_SECTION, 255, "")       \
    COL(TEXT, BRIEF_CMT, 255, "")             \
    COL(TEXT, PREFIX_CMT, 255, "")            \
    COL(TEXT, SUFFIX_CMT, 255, "")            \
    COL(TEXT, LITH_DESC, 40000, "")           \
    COL(NUMBER, DIP_ANGLE, 2, "")             \
    COL(TEXT, TOP_BEDDING_CONTACT, 255, "")   \
    COL(TEXT, BASE_BEDDING_CONTACT, 255, "")  \
    COL(NUMBER, TVD_EXTENT_TOP, 2, "")        \
    COL(NUMBER, TVD_EXTENT_BASE, 2, "")

class CLithRockTypeSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_MAJOR_ROCK_TYPE", CLITHROCKTYPE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithRockTypeSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// All 14 columns are read in order from 7.0 on, and older files leave every column empty.
#define CLITHINTERBED_COLUMNS(COL)            \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, ID, 255, "")                    \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(TEXT, MAIN_LITHOLOGY, 255, "")        \
    COL(TEXT, SEC_LITHOLOGY, 255, "")         \
    COL(NUMBER, TOP_PERCENT, 2, "")           \
    COL(NUMBER, BASE_PERCENT, 2, "")          \
    COL(TEXT, BEDDING_TYPE, 255, "")          \
    COL(TEXT, SEC_GRAIN_SIZE_FROM, 255, "")   \
    COL(TEXT, SEC_GRAIN_SIZE_TO, 255, "")     \
    COL(TEXT, SEC_CARB_TEX_FROM, 255, "")     \
    COL(TEXT, SEC_CARB_TEX_TO, 255, "")       \
    COL(TEXT, INCLINED, 255, "")

class CLithInterbedSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_INTERBEDS", CLITHINTERBED_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithInterbedSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
