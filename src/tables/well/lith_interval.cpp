/*
 * Reads lithology intervals and second-table category sub-intervals by fixed binding ranges and
 * builds their keys from the shared lithology helpers, repairing OBJ_TYPE when HasOldColourWords
 * holds.
 */
#include "tables/well/lith_interval.h"

#include "tables/lith_shared.h"

FERRUND_REGISTER_TABLE(CLithIntervalSet);
FERRUND_REGISTER_TABLE(CLithCatSubInterval2Set);

// ---------------------------------------------------------------- intervals

void CLithIntervalSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 10);  // UWI ... SAMPLE_ID
}

void CLithIntervalSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // An interval missing either depth gets no key.
    if (m_TOP_DEPTH.m_strText.empty() || m_BASE_DEPTH.m_strText.empty()) return;
    AddLithLogTerms(m_strKeyFilter, *this);
}

// ---------------------------------------------------------------- category sub-intervals

void CLithCatSubInterval2Set::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 18);  // UWI ... DISPLAY_Y
    if (HasOldColourWords(*this)) RepairShaleObjectType(m_OBJ_TYPE);
}

void CLithCatSubInterval2Set::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!HasSubInterval(*this)) return;
    AddLithIntervalTerms(m_strKeyFilter, *this);
    m_strKeyFilter.AddText("CATEGORY", m_CATEGORY);
    AddSubIntervalTerms(m_strKeyFilter, *this);
    // OBJ_TYPE ends the key, so two object types over one sub-interval are separate rows.
    m_strKeyFilter.AddText("OBJ_TYPE", m_OBJ_TYPE);
}
