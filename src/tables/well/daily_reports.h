/*
 * Three recordsets that read rows from an export file and share one key builder. Each Serialize
 * reads a fixed run of columns by binding index and turns a repaired REPORT_DATE into NULL. Each
 * BuildKeyFilter hands UWI, REPORT_DATE and one depth column to BuildReportDateKeyFilter. The
 * key's depth is REPORT_DEPTH for morning reports and TOP_DEPTH for both summaries, so BASE_DEPTH
 * never tells two summary rows apart. Serialize does nothing when the archive is storing.
 */
#pragma once
// Day-by-day records of a well: morning reports, gas summaries and lithology description
// summaries. Their rows are found by well, report date and depth.
#include "db/table_class.h"

#define CMORNINGREPORT_COLUMNS(COL)             \
    COL(TEXT, UWI, 255, "")                     \
    COL(DATE, REPORT_DATE, 0, "")               \
    COL(NUMBER, REPORT_DEPTH, 2, "")            \
    COL(NUMBER, REPORT_TIME, 0, "")             \
    COL(NUMBER, PROGRESS, 2, "")                \
    COL(NUMBER, DRILLING_HOURS, 2, "")          \
    COL(TEXT, FORMATION, 255, "")               \
    COL(NUMBER, DAILY_COST, 2, "")              \
    COL(TEXT, OPERATIONAL_STATUS, 40000, "")    \
    COL(TEXT, OPERATIONAL_SUMMARY, 40000, "")   \
    COL(TEXT, REMARK, 40000, "")                \
    COL(NUMBER, ACCUML_COST, 0, "")             \
    COL(NUMBER, TVD_MORNING_DEPTH, 2, "")

// Morning reports are the only one of the three sets with version-gated fields.
class CMorningReportSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_MORNING_REPORT", CMORNINGREPORT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CMorningReportSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// All 21 columns are read from every file version with no gate, so this list and the file's field
// order must match one for one.
#define CGASSUMMARY_COLUMNS(COL)                \
    COL(TEXT, UWI, 255, "")                     \
    COL(DATE, REPORT_DATE, 0, "")               \
    COL(NUMBER, TOP_DEPTH, 2, "")               \
    COL(NUMBER, BASE_DEPTH, 2, "")              \
    COL(NUMBER, TG_MIN, 3, "")                  \
    COL(NUMBER, TG_MAX, 3, "")                  \
    COL(NUMBER, C1_MIN, 3, "")                  \
    COL(NUMBER, C1_MAX, 3, "")                  \
    COL(NUMBER, C2_MIN, 3, "")                  \
    COL(NUMBER, C2_MAX, 3, "")                  \
    COL(NUMBER, C3_MIN, 3, "")                  \
    COL(NUMBER, C3_MAX, 3, "")                  \
    COL(NUMBER, IC4_MIN, 3, "")                 \
    COL(NUMBER, IC4_MAX, 3, "")                 \
    COL(NUMBER, NC4_MIN, 3, "")                 \
    COL(NUMBER, NC4_MAX, 3, "")                 \
    COL(NUMBER, IC5_MIN, 3, "")                 \
    COL(NUMBER, IC5_MAX, 3, "")                 \
    COL(NUMBER, NC5_MIN, 3, "")                 \
    COL(NUMBER, NC5_MAX, 3, "")                 \
    COL(TEXT, REMARK, 255, "")

class CGasSummarySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_GAS_SUMMARY", CGASSUMMARY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CGasSummarySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// All five columns are read from every version, and the key uses TOP_DEPTH.
#define CLITHDESCSUMMARY_COLUMNS(COL)           \
    COL(TEXT, UWI, 255, "")                     \
    COL(DATE, REPORT_DATE, 0, "")               \
    COL(NUMBER, TOP_DEPTH, 2, "")               \
    COL(NUMBER, BASE_DEPTH, 2, "")              \
    COL(TEXT, REMARK, 40000, "")

class CLithDescSummarySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LITH_DESC_SUMMARY", CLITHDESCSUMMARY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLithDescSummarySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// The key of a dated row: UWI, REPORT_DATE as the database kind writes a date literal, and the
// depth, empty or not. No key at all when the date has no text (NULL or out of range).
void BuildReportDateKeyFilter(CFilter& filter, const CString& dbKind, const CString& uwi, const TIMESTAMP_STRUCT& date,
                              const char* depthColumn, const CFixedNumber& depth);
