#pragma once
// A well's MDT tests: the test runs and the points measured in each run, both keyed by UWI
// and RUN_NO, a point also by its SEQ_NO. Export files carry them from 9.0.0.5 on.
#include "db/table_class.h"

#define CMDT_COLUMNS(COL)                       \
    COL(TEXT, UWI, 255, "")                     \
    COL(NUMBER, RUN_NO, 0, "")                  \
    COL(NUMBER, SEQ_NO, 0, "")                  \
    COL(NUMBER, MEASURED_DEPTH, 2, "")          \
    COL(NUMBER, TVD_DEPTH, 2, "")               \
    COL(NUMBER, SSL_DEPTH, 2, "")               \
    COL(NUMBER, DISPLAY_DEPTH, 2, "")           \
    COL(NUMBER, HP_BEFORE, 4, "")               \
    COL(NUMBER, HP_AFTER, 4, "")                \
    COL(NUMBER, FORM_P, 4, "")                  \
    COL(NUMBER, EFW_CC, 4, "")                  \
    COL(NUMBER, TEMPERATURE, 4, "")             \
    COL(NUMBER, MOB_MDCP, 4, "")                \
    COL(TEXT, FORMATION, 255, "")               \
    COL(TEXT, COMMENT, 40000, "")

// The points of a run.
class CMDTSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_MDT", CMDT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CMDTSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    CString GetNameText() override;
};

#define CMDTRUN_COLUMNS(COL)                    \
    COL(TEXT, UWI, 255, "")                     \
    COL(NUMBER, RUN_NO, 0, "")                  \
    COL(DATE, TEST_DATE, 0, "")                 \
    COL(TEXT, GEOLOGIST, 255, "")               \
    COL(TEXT, TOOL_TYPE, 255, "")               \
    COL(TEXT, SERVICE_COMPANY, 255, "")         \
    COL(TEXT, SERVICE_REP, 255, "")             \
    COL(TEXT, COMMENT, 40000, "")               \
    COL(TEXT, DISPLAY, 255, "")

class CMdtRunSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_MDT_RUN", CMDTRUN_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CMdtRunSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    CString GetNameText() override;
};

// The key of a run: "UWI = '<uwi>' AND RUN_NO = <run>", or none when either is empty.
void BuildMdtKeyFilter(CFilter& filter, const CString& uwi, const CFixedNumber& runNo);
