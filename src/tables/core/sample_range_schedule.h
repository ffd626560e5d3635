/*
 * Declares four per-well interval tables as recordsets over CExtRecordset: sample category data
 * between a top and a base depth, a numeric value over a depth range, the visual ranges of a group
 * with a direction type and a horizontal position, and a work schedule with start and end dates,
 * contractor, worker and remark. Each class hands its column macro to FERRUND_TABLE and binds
 * those columns in its constructor through InitColumns, so the order of a macro is the order of
 * binding. Each overrides Serialize and BuildKeyFilter, and the work schedule also overrides
 * ClearFields.
 */
#pragma once
// Interval data of a well: sample category data, numeric ranges, visual ranges of a group
// and the work schedule.
#include "db/table_class.h"

// Column order is binding order, counted from UWI at position 0. Code that reads bound fields by
// index counts in this order, so inserting an entry shifts the position of every later column.
#define CSAMPLEDATA_COLUMNS(COL)              \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(TEXT, ROCK_TYPE, 255, "")             \
    COL(TEXT, CATEGORY, 255, "")              \
    COL(NUMBER, SEQ_NO, 0, "")                \
    COL(TEXT, PREFIX_COMMENT, 255, "")        \
    COL(TEXT, OBJ_TYPE, 255, "")              \
    COL(NUMBER, PCT_DISTRIBUTION, 0, "")      \
    COL(TEXT, SUFFIX_COMMENT, 255, "")

class CSampleDataSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SAMPLE_CATEGORY_DATA", CSAMPLEDATA_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSampleDataSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

#define CRANGEDATA_COLUMNS(COL)               \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, ID, 255, "")                    \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(NUMBER, NUM_DATA, 2, "")

// NUM_DATA is the one value column, at position 4, after ID and the depth pair.
class CRangeDataSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_RANGE_DATA", CRANGEDATA_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CRangeDataSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CVISUALRANGE_COLUMNS(COL)             \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, GROUP_ID, 255, "")              \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(NUMBER, DIR_TYPE, 0, "")              \
    COL(NUMBER, POSX, 2, "")

class CVisualRangeSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_VISUAL_RANGE", CVISUALRANGE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CVisualRangeSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// TOP_DEPTH and BASE_DEPTH are declared with 0 here, where the other interval tables of this file
// give their depths 2.
#define CWORKSCHEDULE_COLUMNS(COL)            \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, OBJ_TYPE, 255, "")              \
    COL(NUMBER, TOP_DEPTH, 0, "")             \
    COL(NUMBER, BASE_DEPTH, 0, "")            \
    COL(DATE, START_DATE, 0, "")              \
    COL(DATE, END_DATE, 0, "")                \
    COL(TEXT, CONTRACTOR, 255, "")            \
    COL(TEXT, WORKER, 255, "")                \
    COL(TEXT, REMARK, 255, "")

class CWorkScheduleSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WORK_SCHEDULE", CWORKSCHEDULE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CWorkScheduleSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // Empties the text and number columns; the dates stay.
    void ClearFields() override;
};
