#include "tables/core/sample_range_schedule.h"

#include "tables/core/core_analysis.h"

FERRUND_REGISTER_TABLE(CSampleDataSet);
FERRUND_REGISTER_TABLE(CRangeDataSet);
FERRUND_REGISTER_TABLE(CVisualRangeSet);
FERRUND_REGISTER_TABLE(CWorkScheduleSet);

// ---------------------------------------------------------------- sample category data

void CSampleDataSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 10);  // UWI ... SUFFIX_COMMENT
}

void CSampleDataSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_OBJ_TYPE.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", m_BASE_DEPTH.m_strText)
        .AddText("ROCK_TYPE", m_ROCK_TYPE)
        .AddText("CATEGORY", m_CATEGORY)
        .AddText("OBJ_TYPE", m_OBJ_TYPE);
}

// ---------------------------------------------------------------- range data

void CRangeDataSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 5);  // UWI ... NUM_DATA
}

// Range data and visual ranges hold many intervals under one ID or group: without the top
// depth every record of an update section would be written over the first stored interval.
void CRangeDataSet::BuildKeyFilter() {
    CCoreAnalysisGroupSet::BuildWellIdKeyFilter(m_strKeyFilter, m_UWI, m_ID);
    if (!m_strKeyFilter.IsEmpty()) m_strKeyFilter.AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

// ---------------------------------------------------------------- visual ranges

void CVisualRangeSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 6);  // UWI ... POSX
}

void CVisualRangeSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID).AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

// ---------------------------------------------------------------- work schedule

void CWorkScheduleSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 9);  // UWI, OBJ_TYPE, depths, the two dates, CONTRACTOR ... REMARK
    if (!ValidateTimestamp(&m_START_DATE)) SetFieldNull(&m_START_DATE);
    if (!ValidateTimestamp(&m_END_DATE)) SetFieldNull(&m_END_DATE);
}

void CWorkScheduleSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_TOP_DEPTH.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("OBJ_TYPE", m_OBJ_TYPE).AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

void CWorkScheduleSet::ClearFields() {
    EmptyBoundFields(0, 4);  // UWI ... BASE_DEPTH
    EmptyBoundFields(6, 9);  // CONTRACTOR ... REMARK
}
