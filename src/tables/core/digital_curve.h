#pragma once
// The digital log curves of a well: units, null value, remark and the samples. SYBASE databases
// keep the samples in numbered pieces of TQ_DIGITAL_CURVE_DIGIT instead of the DIGITS column.
#include "tables/detail/digital_curve_data.h"

#include <vector>

#define CDIGITALCURVE_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")        \
    COL(TEXT, ID, 255, "")         \
    COL(TEXT, UNITS, 255, "")      \
    COL(TEXT, DEPTH_UNITS, 255, "") \
    COL(NUMBER, NULL_VALUE, 5, "") \
    COL(TEXT, REMARK, 255, "")     \
    COL(CURVEBIN, DIGITS, 0, "")

class CDigitalCurveSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIGITAL_CURVE", CDIGITALCURVE_COLUMNS)
    explicit CDigitalCurveSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    void OnRecordImported(CArchive& ar) override;
    bool Update() override;

    // Replaces the curve's digit rows by the samples of the record last loaded; false after a
    // database error, which it has shown.
    bool SaveDigitRows();
    // The samples of the current row's curve, gathered from its digit rows in order.
    bool LoadDigitRows();

    // Size of one digit row's piece of the samples.
    static constexpr size_t kDigitPiece = 30000;

    // Every curve ID that an ORACLE load produced in this section, in order.
    std::vector<CString> m_arrCurveIds;
    // UWI, ID and samples of the record last loaded on SYBASE.
    CString m_strDigitUWI;
    CString m_strDigitCurveID;
    CXYBinary m_digitBuffer;

private:
    void MakeUniqueOracleId(uint64_t recordPos);

    // The update mode reads each record twice at the same place: the second reading takes the
    // ID the first one produced rather than counting itself as a repeat.
    bool m_bHaveLastRead = false;
    uint64_t m_nLastReadPos = 0;
    CString m_strLastReadId;
};
