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
    // A category without a group is not any group's; one fill may cover several intervals.
    m_strKeyFilter.Clear()
        .AddText("UWI", m_UWI)
        .AddText("GROUP_ID", m_GROUP_ID)
        .AddText("FILL_ID", m_FILL_ID)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

void CGenericGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 2);  // UWI, ID
    if (CompareVersion("2015.0.0.0", "<"))
        m_TYPE.clear();
    else
        ReadBoundFields(ar, 2, 3);
}

void CGenericGroupSet::BuildKeyFilter() { m_strKeyFilter.Clear().AddText("UWI", m_UWI).AddText("ID", m_ID); }
