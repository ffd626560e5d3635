#pragma once
// Companions of the digital curve table: the per-depth summary values of a curve, and the
// numbered pieces in which SYBASE databases keep a curve's samples.
#include "db/table_class.h"

// The samples column of the curve tables: exchanged like any long binary, except that a fetch
// leaves it alone while the set's m_bBindLongBinary is cleared, so walking existing rows does
// not copy their samples.
void RFX_CurveBinary(CFieldExchange* pFX, const char* column, CXYBinary& value, bool bindOnFetch);

#define FERRUND_TYPE_CURVEBIN CXYBinary
#define FERRUND_BIND_CURVEBIN(name, size) RFX_CurveBinary(pFX, #name, m_##name, m_bBindLongBinary);
#define FERRUND_INIT_CURVEBIN(name, size, init)

#define CDIGITALCURVEDATA_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")            \
    COL(TEXT, CURVE_ID, 255, "")       \
    COL(NUMBER, DEPTH, 2, "")          \
    COL(NUMBER, MIN_VALUE, 5, "")      \
    COL(NUMBER, AVE_VALUE, 5, "")      \
    COL(NUMBER, MAX_VALUE, 5, "")

class CDigitalCurveDataSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIGITAL_CURVE_DATA", CDIGITALCURVEDATA_COLUMNS)
    explicit CDigitalCurveDataSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CDIGITALCURVEDIGIT_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")             \
    COL(TEXT, CURVE_ID, 255, "")        \
    COL(NUMBER, SEQ_NO, 0, "")          \
    COL(CURVEBIN, DIGITS, 0, "")

// No export section carries these rows: the curve set writes them on SYBASE.
class CDigitalCurveDigitSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIGITAL_CURVE_DIGIT", CDIGITALCURVEDIGIT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDigitalCurveDigitSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // A row in binding order; nothing on the import road reads one.
    void Serialize(CArchive& ar) override;
};
