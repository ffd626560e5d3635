#include "tables/core/curve_analysis.h"

#include "tables/table_helpers.h"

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

// An analysis has a scale for each depth range: without the top depth every record of an update
// section would be written over the analysis's first scale. A scale without an analysis ID names
// the scales stored without one, never another analysis's.
void CCurveAnalysisScaleSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "ID", m_ID, "TOP_DEPTH", m_TOP_DEPTH);
}
