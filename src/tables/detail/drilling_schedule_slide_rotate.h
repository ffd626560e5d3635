#pragma once
// Two depth tables of the drilling record: the date the bit reached a depth
// ("TQ_DRILLING_SCHEDULE") and the intervals drilled sliding or rotating ("TQ_SLIDE_ROTATE").
#include "db/table_class.h"

#define CDRILLINGSCHEDULE_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")            \
    COL(NUMBER, TOP_DEPTH, 0, "")      \
    COL(DATE, DRILLING_DATE, 0, "")    \
    COL(TEXT, DISPLAY_FORMAT, 255, "")

class CDrillingScheduleSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DRILLING_SCHEDULE", CDRILLINGSCHEDULE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDrillingScheduleSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // Empties the columns other than the date.
    void ClearFields() override;
    void BuildKeyFilter() override;
};

#define CSLIDEROTATE_COLUMNS(COL)  \
    COL(TEXT, UWI, 255, "")        \
    COL(NUMBER, TOP_DEPTH, 2, "")  \
    COL(NUMBER, BASE_DEPTH, 2, "") \
    COL(TEXT, STATUS, 255, "")

class CSlideRotateSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SLIDE_ROTATE", CSLIDEROTATE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSlideRotateSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
