#pragma once
// Dipmeter readings of a well and the groups they are gathered in; both entered the export
// format at version 9.
#include "db/table_class.h"

#define CDIPMETERGROUP_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")         \
    COL(TEXT, GROUP_ID, 255, "")

class CDipMeterGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIP_METER_GROUP", CDIPMETERGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDipMeterGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CDIPMETER_COLUMNS(COL)      \
    COL(TEXT, UWI, 255, "")         \
    COL(TEXT, GROUP_ID, 255, "")    \
    COL(NUMBER, DEPTH, 2, "")       \
    COL(NUMBER, DIP, 2, "")         \
    COL(NUMBER, AZIM, 2, "")        \
    COL(NUMBER, QUAL, 2, "")        \
    COL(NUMBER, DEVI, 2, "")        \
    COL(NUMBER, HAZI, 2, "")        \
    COL(TEXT, TYPE, 255, "")

// The key takes the first three columns only.
class CDipMeterSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIP_METER", CDIPMETER_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDipMeterSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
