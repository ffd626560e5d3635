#include "tables/core/core_analysis.h"

FERRUND_REGISTER_TABLE(CCoreAnalysisGroupSet);
FERRUND_REGISTER_TABLE(CCoreAnalysisSet);
FERRUND_REGISTER_TABLE(CCoreAnalysisSectionsSet);

namespace {
// The colours of a group and the extra values of an analysis came with 2015.0.0.1; records of
// older files end before them, and the columns are emptied.
void ReadWithLaterColumns(CExtRecordset& set, CArchive& ar, size_t firstLater, size_t columns) {
    set.ReadBoundFields(ar, 0, firstLater);
    if (set.CompareVersion("2015.0.0.1", ">="))
        set.ReadBoundFields(ar, firstLater, columns);
    else
        set.EmptyBoundFields(firstLater, columns);
}
}  // namespace

void CCoreAnalysisGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadWithLaterColumns(*this, ar, 2, 6);  // UWI, ID; CORECLR ... LOSTCORECLR
}

void CCoreAnalysisGroupSet::BuildWellIdKeyFilter(CFilter& filter, const CString& uwi, const CString& id) {
    filter.Clear();
    if (!uwi.empty()) filter.AddText("UWI", uwi).AddText("ID", id);
}

void CCoreAnalysisGroupSet::BuildKeyFilter() { BuildWellIdKeyFilter(m_strKeyFilter, m_UWI, m_ID); }

void CCoreAnalysisSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadWithLaterColumns(*this, ar, 8, 13);  // UWI ... SCALE_PCT; ORG_TOP_DEPTH ... TXT2
}

void CCoreAnalysisSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID).AddText("ID", m_ID);
}

void CCoreAnalysisSectionsSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 15);
}

void CCoreAnalysisSectionsSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddText("GROUP_ID", m_GROUP_ID)
        .AddText("CORE_ANALYSIS_ID", m_CORE_ANALYSIS_ID)
        .AddText("GRAPHIC_FILE", m_GRAPHIC_FILE);
}
