/*
 * Declares the record sets for a well's core header, core boxes and box rows. Each Serialize reads
 * only when loading and empties the fields that a record from an older version lacks. Each
 * BuildKeyFilter starts from the well's UWI and adds the columns that single out one row.
 */
#pragma once
// The physical description of a well's cores: the cored intervals, the boxes the cores are
// stored in and the rows inside a box.
#include "db/table_class.h"
#include "tables/table_helpers.h"  // BuildUwiKeyFilter: the key by the well alone

// CORE_DATE is the second column, but the record carries it after REMARKS. That is why the header
// is read field by field and not by column range.
#define CCOREHEADER_COLUMNS(COL)              \
    COL(TEXT, UWI, 255, "")                   \
    COL(DATE, CORE_DATE, 0, "")               \
    COL(TEXT, LOGGED_BY, 255, "")             \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(TEXT, ON_DEPTH_REMARK, 255, "")       \
    COL(TEXT, SLABBED, 255, "")               \
    COL(TEXT, QA, 255, "")                    \
    COL(TEXT, REMARKS, 40000, "")             \
    COL(NUMBER, TOTAL_CORE_RECOV, 2, "")      \
    COL(NUMBER, CALC_CORE_RECOV, 2, "")       \
    COL(NUMBER, CASING_DEPTH, 2, "")          \
    COL(TEXT, WELL_LEASE, 255, "")            \
    COL(TEXT, LABORATORY, 255, "")            \
    COL(TEXT, PROJECT, 255, "")

class CCoreHeaderSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_HEADER", CCOREHEADER_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCoreHeaderSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CCOREBOX_COLUMNS(COL)                 \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, BOX_NUMBER, 0, "")            \
    COL(NUMBER, CORE_NUMBER, 0, "")           \
    COL(NUMBER, CORE_TOP_DEPTH, 2, "")        \
    COL(NUMBER, CORE_BASE_DEPTH, 2, "")       \
    COL(NUMBER, ROW_NUMBER, 0, "")

class CCoreBoxSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_BOX_DATA", CCOREBOX_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCoreBoxSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // Keyed by UWI and CORE_TOP_DEPTH. A depth that parses below zero, such as -1, keeps the key
    // to the well alone, and an empty UWI gives a filter that matches no row.
    void BuildKeyFilter() override;
};

// ROW_BASE_DEPTH has no decimals, unlike ROW_TOP_DEPTH: that is how the table was always declared.
#define CCOREROW_COLUMNS(COL)                 \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, ROW_NUMBER, 0, "")            \
    COL(NUMBER, BOX_NUMBER, 0, "")            \
    COL(NUMBER, CORE_NUMBER, 0, "")           \
    COL(NUMBER, CORE_TOP_DEPTH, 2, "")        \
    COL(NUMBER, CORE_BASE_DEPTH, 2, "")       \
    COL(NUMBER, ROW_TOP_DEPTH, 2, "")         \
    COL(NUMBER, ROW_BASE_DEPTH, 0, "")

class CCoreRowSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_ROW_DATA", CCOREROW_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCoreRowSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // Keyed by UWI, CORE_NUMBER, BOX_NUMBER and ROW_NUMBER; none of the depths is part of it.
    void BuildKeyFilter() override;
};
