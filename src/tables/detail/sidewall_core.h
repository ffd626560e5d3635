/*
 * Declares the two sidewall-core recordsets; their column macros set the binding positions that
 * Serialize skips or reorders around.
 */
#pragma once
// Sidewall cores: the runs of the coring tool ("TQ_SIDEWALL_CORE_RUN") and the cores each run
// took ("TQ_SIDEWALL_CORE"). Files before 5.1.1 carry neither.
#include "db/table_class.h"

// TEST_DATE is binding 4, the kTestDate that Serialize steps over, so a record carries eleven
// fields for these twelve columns.
#define CSIDEWALLCORERUN_COLUMNS(COL)   \
    COL(TEXT, UWI, 255, "")             \
    COL(NUMBER, RUN_NO, 0, "")          \
    COL(NUMBER, TOP_DEPTH, 2, "")       \
    COL(NUMBER, BASE_DEPTH, 2, "")      \
    COL(DATE, TEST_DATE, 0, "")         \
    COL(TEXT, GEOLOGIST, 255, "")       \
    COL(TEXT, SERVICE_COMPANY, 255, "") \
    COL(TEXT, TOOL_TYPE, 255, "")       \
    COL(NUMBER, CORES_REQUESTED, 0, "") \
    COL(NUMBER, CORES_OBTAINED, 0, "")  \
    COL(NUMBER, CORES_LOST, 0, "")      \
    COL(TEXT, DISPLAY, 255, "")

class CSideWallCoreRunSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SIDEWALL_CORE_RUN", CSIDEWALLCORERUN_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSideWallCoreRunSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // TEST_DATE is not part of the record: the import never gives it a value.
    void Serialize(CArchive& ar) override;
    // No key without RUN_NO; otherwise UWI and RUN_NO.
    void BuildKeyFilter() override;
};

// REMARK_LONG (8) precedes REMARK (9) here, the reverse of the record, so Serialize reads 0..8,
// then the two remarks by name, then 10..14.
#define CSIDEWALLCORE_COLUMNS(COL)       \
    COL(TEXT, UWI, 255, "")              \
    COL(NUMBER, RUN_NO, 0, "")           \
    COL(NUMBER, CORE_NO, 0, "")          \
    COL(NUMBER, TV_DEPTH, 2, "")         \
    COL(NUMBER, MEASURED_DEPTH, 2, "")   \
    COL(NUMBER, RECOVERED, 2, "")        \
    COL(TEXT, ROCK_TYPE, 255, "")        \
    COL(TEXT, ROCK_TYPE_LONG, 255, "")   \
    COL(TEXT, REMARK_LONG, 40000, "")    \
    COL(TEXT, REMARK, 40000, "")         \
    COL(TEXT, FLUOR, 255, "")            \
    COL(TEXT, STAIN, 255, "")            \
    COL(TEXT, DISPLAY, 255, "")          \
    COL(TEXT, LOST, 255, "")

class CSideWallCoreSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SIDEWALL_CORE", CSIDEWALLCORE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSideWallCoreSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // The key always has UWI, RUN_NO and CORE_NO, even when one of them is empty.
    void BuildKeyFilter() override;
};
