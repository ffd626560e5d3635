#pragma once
// The shared vocabulary of coded values. Merged additively: a row of the file is added only
// when its category and short form are new to the database.
#include "db/table_class.h"

#define CCHOICELIST_COLUMNS(COL)   \
    COL(TEXT, CATEGORY, 255, "")   \
    COL(TEXT, SHORT_FORM, 255, "") \
    COL(TEXT, LONG_FORM, 255, "")  \
    COL(NUMBER, SEQ_NO, 0, "")     \
    COL(TEXT, UD, 255, "")

class CChoiceListSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CHOICE_LIST", CCHOICELIST_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CChoiceListSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // False for the "canstrat" and "wentworth" categories and for rows the database already has.
    bool ShouldInsert() override;
};
