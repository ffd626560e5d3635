/*
 * Declares the record sets for laboratory core results: plug measurements, core tests and
 * Dean-Stark intervals, each a TQ_ table built from a COL list. Their Serialize methods act only
 * when loading and read the record's fields in column order, with one exception in the plug data.
 * Their key filters narrow a record to its well and one or two more columns, so that several rows
 * of one well can be told apart.
 */
#pragma once
// Laboratory results on core: plug measurements (saturations, permeabilities, densities,
// porosities), core tests and Dean-Stark intervals.
#include "db/table_class.h"

// REMARKS is an ordinary 255-character column, not a memo.
#define CCOREPLUGDATA_COLUMNS(COL)            \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, GROUP_ID, 255, "")              \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(TEXT, SAMPLE_NO, 255, "")             \
    COL(NUMBER, REP_LENGTH, 2, "")            \
    COL(NUMBER, ACTUAL_LENGTH, 2, "")         \
    COL(NUMBER, ST_BLK_MASS_FRC_OIL, 4, "")   \
    COL(NUMBER, ST_BLK_MASS_FRC_WTR, 4, "")   \
    COL(NUMBER, ST_BLK_MASS_FRC_SOLIDS, 4, "") \
    COL(NUMBER, ST_BLK_MASS_FRC_FLUIDS, 4, "") \
    COL(NUMBER, ST_BLK_MASS_FRC_TOTAL, 4, "") \
    COL(NUMBER, ST_GRAIN_MASS_FRC_OIL, 4, "") \
    COL(NUMBER, ST_GRAIN_MASS_FRC_WTR, 4, "") \
    COL(TEXT, SAMPLE_CODE, 255, "")           \
    COL(NUMBER, ST_PORE_VOL_OIL, 4, "")       \
    COL(NUMBER, ST_PORE_VOL_WTR, 4, "")       \
    COL(NUMBER, ST_FRC_PORE_VOL_OIL, 4, "")   \
    COL(NUMBER, ST_FRC_PORE_VOL_WTR, 4, "")   \
    COL(NUMBER, GAS_PERM_KAIR, 2, "")         \
    COL(NUMBER, GAS_PERM_KMAX, 2, "")         \
    COL(NUMBER, GAS_PERM_K90, 2, "")          \
    COL(NUMBER, GAS_PERM_KV, 2, "")           \
    COL(NUMBER, DEN_GRAIN, 2, "")             \
    COL(NUMBER, DEN_BULK, 2, "")              \
    COL(NUMBER, POR_MEAS, 4, "")              \
    COL(NUMBER, POR_CALC, 4, "")              \
    COL(NUMBER, POR_HE, 4, "")                \
    COL(TEXT, REMARKS, 255, "")

class CCorePlugDataSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_PLUG_DATA", CCOREPLUGDATA_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCorePlugDataSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Reads columns 0 to 8, then SOLIDS, FLUIDS and TOTAL (9 to 11) last to first, then 12 to 28.
    // A column moved or added before REMARKS shifts the field that every later value lands in.
    void Serialize(CArchive& ar) override;
    // Keyed by UWI, GROUP_ID and TOP_DEPTH.
    void BuildKeyFilter() override;
};

// TEST_ID is a whole number, while DS_ID in the Dean-Stark table is text.
#define CCORETEST_COLUMNS(COL)                \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, TEST_ID, 0, "")               \
    COL(TEXT, TEST_TYPE, 255, "")             \
    COL(TEXT, SINGLE_POINT, 255, "")          \
    COL(TEXT, TOP_ID, 255, "")                \
    COL(TEXT, BASE_ID, 255, "")               \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")

class CCoreTestSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_TEST", CCORETEST_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCoreTestSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Reads all eight columns in column order.
    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CDEANSTARKDATA_COLUMNS(COL)           \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, DS_ID, 255, "")                 \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(TEXT, DSCRIP, 255, "")

class CDeanStarkDataSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DEAN_STARK", CDEANSTARKDATA_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDeanStarkDataSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Reads all five columns in column order.
    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
