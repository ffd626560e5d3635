#include "tables/core/steering.h"

#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CSteerCurveSet);
FERRUND_REGISTER_TABLE(CSteerRefSet);
FERRUND_REGISTER_TABLE(CSteerZoneSet);
FERRUND_REGISTER_TABLE(CSegmentSet);

// The steering tables name their rows by the well, then by what tells a well's rows apart:
// the well alone would let every record of an update section overwrite the same row.
// Without a UWI there is no key.
static CFilter& SteeringKey(CFilter& filter, const CString& uwi) {
    BuildUwiKeyFilter(filter, uwi);
    return filter;
}

// ---------------------------------------------------------------- curves

void CSteerCurveSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 12);  // UWI ... SKIP_NULL
    if (CompareVersion("2016.0.2.0", ">="))
        ReadBoundFields(ar, 12, 13);  // REF_UWI
    else
        EmptyBoundFields(12, 13);
    // A curve without them uses the usual null value and does not skip nulls.
    if (m_NULL_VALUE.m_strText.empty()) m_NULL_VALUE.SetValue(-999.25);
    if (m_SKIP_NULL.m_strText.empty()) m_SKIP_NULL.SetValue(0);
}

void CSteerCurveSet::BuildKeyFilter() {
    if (!SteeringKey(m_strKeyFilter, m_UWI).IsEmpty()) m_strKeyFilter.AddText("LAYER", m_LAYER).AddText("ID", m_ID);
}

// ---------------------------------------------------------------- reference points

void CSteerRefSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 6);  // UWI ... TYPE_OFFSET
    if (CompareVersion("2016.0.1.0", ">=")) {
        ReadBoundFields(ar, 6, 8);  // IN_ZONE, OUT_ZONE
    } else {
        m_IN_ZONE.SetValue(0);
        m_OUT_ZONE.SetValue(0);
    }
}

void CSteerRefSet::BuildKeyFilter() {
    if (!SteeringKey(m_strKeyFilter, m_UWI).IsEmpty()) m_strKeyFilter.AddNumber("MD_DEPTH", m_MD_DEPTH.m_strText);
}

// ---------------------------------------------------------------- zones and segments

void CSteerZoneSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 8);  // UWI ... BASE_OF_ZONE
}

void CSteerZoneSet::BuildKeyFilter() {
    if (!SteeringKey(m_strKeyFilter, m_UWI).IsEmpty()) m_strKeyFilter.AddNumber("RSD_DEPTH", m_RSD_DEPTH.m_strText);
}

void CSegmentSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 10);  // UWI ... SEG_ON
}

void CSegmentSet::BuildKeyFilter() {
    if (!SteeringKey(m_strKeyFilter, m_UWI).IsEmpty())
        m_strKeyFilter.AddNumber("MD_TOP_DEPTH", m_MD_TOP_DEPTH.m_strText);
}
