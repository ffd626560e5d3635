#include "tables/well/digital_curve_scale.h"

#include "db/exp_fields.h"
#include "tables/core/digital_curve.h"

FERRUND_REGISTER_TABLE(CDigitalCurveScaleSet);

void CDigitalCurveScaleSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // UWI ... TRANSFORM_TYPE in binding order; the record then has the right scale before the left.
    ReadBoundFields(ar, 0, 8);
    ReadExpString(ar, m_RIGHT_SCALE);
    ReadExpString(ar, m_LEFT_SCALE);
    if (m_strDbKind != "ORACLE") return;

    m_CURVE_ID = ToUpper(m_CURVE_ID);
    // Each record answers for itself: a missing curve keeps out its own scale row, not the
    // rows of the curves that follow it.
    m_bSaveRecord = CurveExists(m_CURVE_ID);
    // Without a well row earlier in the file there is nothing better than the file's own UWI.
    if (!m_strWellUWI.empty() && m_UWI != m_strWellUWI) m_UWI = m_strWellUWI;
}

bool CDigitalCurveScaleSet::CurveExists(const CString& curveId) {
    CDigitalCurveSet curves(m_pDatabase);
    curves.m_strFilter.Clear().AddText("ID", curveId);
    curves.m_bBindLongBinary = false;  // the samples play no part in the answer
    curves.Open(CRecordset::snapshot);
    const bool found = !(curves.IsBOF() && curves.IsEOF());
    curves.Close();
    return found;
}

void CDigitalCurveScaleSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!m_TOP_DEPTH.m_strText.empty() && !m_BOTTOM_DEPTH.m_strText.empty())
        m_strKeyFilter.AddText("UWI", m_UWI)
            .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
            .AddNumber("BOTTOM_DEPTH", m_BOTTOM_DEPTH.m_strText);
}
