/*
 * The mud set keys a row by UWI and TOP_DEPTH, and the symbol set by UWI and both depths; each
 * leaves a row unkeyed when a key depth is empty. Symbols from older files get ABUNDANCE 0 and "n"
 * for BED_RESTRICTED and IS_GENERIC. Empty short or long forms become "MT".
 */
#pragma once
// Two small depth-indexed tables of a well: the drilling mud over an interval, and symbols
// placed over an interval.
#include "db/table_class.h"

#define CMUDTYPE_COLUMNS(COL)      \
    COL(TEXT, UWI, 255, "")        \
    COL(NUMBER, TOP_DEPTH, 0, "")  \
    COL(NUMBER, BASE_DEPTH, 0, "") \
    COL(TEXT, NAME, 255, "")

class CMudTypeSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_MUD_TYPE", CMUDTYPE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CMudTypeSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void ClearFields() override;
    void BuildKeyFilter() override;
};

#define CNBRSYMBOL_COLUMNS(COL)          \
    COL(TEXT, UWI, 255, "")              \
    COL(NUMBER, TOP_DEPTH, 2, "")        \
    COL(NUMBER, BASE_DEPTH, 2, "")       \
    COL(NUMBER, POS_X, 5, "")            \
    COL(TEXT, LONG_FORM, 255, "")        \
    COL(TEXT, SHORT_FORM, 255, "")       \
    COL(TEXT, CATEGORY, 255, "")         \
    COL(NUMBER, ABUNDANCE, 0, "")        \
    COL(TEXT, BED_RESTRICTED, 255, "")   \
    COL(TEXT, IS_GENERIC, 255, "")

class CNBRSymbolSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_NBR_SYMBOL", CNBRSYMBOL_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CNBRSymbolSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
