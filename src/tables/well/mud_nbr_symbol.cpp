#include "tables/well/mud_nbr_symbol.h"

FERRUND_REGISTER_TABLE(CMudTypeSet);
FERRUND_REGISTER_TABLE(CNBRSymbolSet);

// ---------------------------------------------------------------- mud types

void CMudTypeSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 4);  // UWI, TOP_DEPTH, BASE_DEPTH, NAME
}

void CMudTypeSet::ClearFields() { EmptyBoundFields(0, 4); }

// The top depth alone names a mud interval of the well.
void CMudTypeSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_TOP_DEPTH.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

// ---------------------------------------------------------------- symbols

void CNBRSymbolSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 7);  // UWI ... CATEGORY
    // Older files lack the later fields; they get fixed values.
    if (CompareVersion("5.2.0", ">="))
        ReadBoundFields(ar, 7, 8);  // ABUNDANCE
    else
        m_ABUNDANCE.SetValue(0);
    if (CompareVersion("7.0.0.0", ">="))
        ReadBoundFields(ar, 8, 9);  // BED_RESTRICTED
    else
        m_BED_RESTRICTED = "n";
    if (CompareVersion("10.0.0.7", ">="))
        ReadBoundFields(ar, 9, 10);  // IS_GENERIC
    else
        m_IS_GENERIC = "n";

    if (m_SHORT_FORM.empty()) m_SHORT_FORM = "MT";
    if (m_LONG_FORM.empty()) m_LONG_FORM = "MT";
}

void CNBRSymbolSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_TOP_DEPTH.m_strText.empty() || m_BASE_DEPTH.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", m_BASE_DEPTH.m_strText);
}
