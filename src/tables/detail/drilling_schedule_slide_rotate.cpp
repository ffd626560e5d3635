/*
 * Loads drilling-schedule and slide/rotate rows from export archives and builds each row's key
 * filter. Only loading is handled: a storing archive returns at once.
 */
#include "tables/detail/drilling_schedule_slide_rotate.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CDrillingScheduleSet);
FERRUND_REGISTER_TABLE(CSlideRotateSet);

void CDrillingScheduleSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadExpString(ar, m_UWI);
    ReadExpString(ar, m_TOP_DEPTH);
    ReadExpTimestamp(ar, m_DRILLING_DATE);
    ReadExpString(ar, m_DISPLAY_FORMAT);
    // A date that had to be repaired is no date of the well: store none.
    if (!ValidateTimestamp(&m_DRILLING_DATE)) SetFieldNull(&m_DRILLING_DATE);
}

void CDrillingScheduleSet::ClearFields() {
    m_UWI.clear();
    m_TOP_DEPTH.SetText("");
    m_DISPLAY_FORMAT.clear();
}

void CDrillingScheduleSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A row without a top depth gets an empty filter. The well alone is never used as its key.
    if (m_TOP_DEPTH.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

void CSlideRotateSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Reads UWI, TOP_DEPTH, BASE_DEPTH and STATUS in binding order.
    ReadBoundFields(ar, 0, 4);
}

void CSlideRotateSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "TOP_DEPTH", m_TOP_DEPTH, "BASE_DEPTH", m_BASE_DEPTH);
}
