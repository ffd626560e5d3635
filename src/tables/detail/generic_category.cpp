#include "tables/detail/generic_category.h"

FERRUND_REGISTER_TABLE(CGenericSet);
FERRUND_REGISTER_TABLE(CGenericGroupSet);

void CGenericSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 3);  // UWI, GROUP_ID, FILL_ID
    if (CompareVersion("7.0.0.0", "<=")) m_FILL_ID += kOldFillMark;
    ReadBoundFields(ar, 3, 12);  // TOP_DEPTH ... DISPLAY_TEXT_OPAQUE
    // Fields of later versions: an older record leaves its columns as the merge has them.
    if (CompareVersion("7.1.0.0", ">=")) ReadBoundFields(ar, 12, 13);   // SYSTEM_INFO
    if (CompareVersion("12.0.0.0", ">=")) ReadBoundFields(ar, 13, 15);  // NUM_DATA1, TEXT_DATA1
    if (m_FILL_ID.empty()) m_FILL_ID = kMissingFill;
}

void CGenericSet::BuildKeyFilter() {
    m_strKeyFilter.Clear().AddText("UWI", m_UWI);
    if (!m_GROUP_ID.empty()) m_strKeyFilter.AddText("GROUP_ID", m_GROUP_ID);
    if (!m_FILL_ID.empty()) m_strKeyFilter.AddText("FILL_ID", m_FILL_ID);
    // One fill may cover several intervals.
    m_strKeyFilter.AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

void CGenericGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 2);  // UWI, ID
    if (CompareVersion("2015.0.0.0", "<"))
        m_TYPE.clear();
    else
        ReadBoundFields(ar, 2, 3);
}

void CGenericGroupSet::BuildKeyFilter() {
    m_strKeyFilter.Clear().AddText("UWI", m_UWI);
    if (!m_ID.empty()) m_strKeyFilter.AddText("ID", m_ID);
}
