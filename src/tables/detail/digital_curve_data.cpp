/*
 * Reads curve summary rows and numbered sample pieces from export archives, and keys each summary
 * row on well, curve and depth. RFX_CurveBinary lets a set skip copying samples when it fetches
 * rows.
 */
#include "tables/detail/digital_curve_data.h"

#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CDigitalCurveDataSet);
FERRUND_REGISTER_TABLE(CDigitalCurveDigitSet);

void RFX_CurveBinary(CFieldExchange* pFX, const char* column, CXYBinary& value, bool bindOnFetch) {
    // On a skipped fetch the field counter still moves on, so the columns after this one keep
    // their places in the exchange.
    if (pFX->m_op == CFieldExchange::Fetch && !bindOnFetch) {
        ++pFX->m_nField;
        return;
    }
    RFX_LongBinary(pFX, column, value, 16384);
}

void CDigitalCurveDataSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 6);
    // The curve table's unique suffix is not applied here: a data row names its curve as exported.
    if (m_strDbKind == "ORACLE") m_CURVE_ID = ToUpper(m_CURVE_ID);
}

void CDigitalCurveDataSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "CURVE_ID", m_CURVE_ID, "DEPTH", m_DEPTH);
}

void CDigitalCurveDigitSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 4);
}
