#include "tables/core/curve_analysis.h"

FERRUND_REGISTER_TABLE(CCurveAnalysisSet);
FERRUND_REGISTER_TABLE(CCurveAnalysisScaleSet);

void CCurveAnalysisSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Curve analyses arrived with 3.3; older files carry no fields for them.
    if (CompareVersion("3.3", ">="))
        ReadBoundFields(ar, 0, 13);
    else
        EmptyBoundFields(0, 13);
}

void CCurveAnalysisSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!m_ID.m_strText.empty()) m_strKeyFilter.AddText("UWI", m_UWI).AddNumber("ID", m_ID.m_strText);
}

void CCurveAnalysisScaleSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 7);  // UWI ... RIGHT_SCALE
}

void CCurveAnalysisScaleSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI);
    if (!m_ID.m_strText.empty()) m_strKeyFilter.AddNumber("ID", m_ID.m_strText);
    // An analysis has a scale for each depth range: without the top depth every record of an
    // update section would be written over the analysis's first scale.
    m_strKeyFilter.AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}
