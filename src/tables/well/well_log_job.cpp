/*
 * Loads wireline logging jobs and their trips from an archive and builds their key filters. A
 * record whose own key part is empty gets an empty filter, while UWI and any parent key parts are
 * added as they stand.
 */
#include "tables/well/well_log_job.h"

FERRUND_REGISTER_TABLE(CWirelineLoggingSet);
FERRUND_REGISTER_TABLE(CWirelineTripSet);

void CWirelineLoggingSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 23);  // UWI ... MECH_ASSIST_IND
    // REMARK, field 23, exists only from 1.92; older records have it cleared.
    if (CompareVersion("1.92", ">="))
        ReadBoundFields(ar, 23, 24);
    else
        m_REMARK.clear();
    if (!ValidateTimestamp(&m_LOGGING_DATE)) SetFieldNull(&m_LOGGING_DATE);
}

void CWirelineLoggingSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A job without JOB_ID keeps the cleared filter.
    if (m_JOB_ID.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("JOB_ID", m_JOB_ID);
}

void CWirelineTripSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 26);
    if (!ValidateTimestamp(&m_ON_BOTTOM_DATE)) SetFieldNull(&m_ON_BOTTOM_DATE);
    if (!ValidateTimestamp(&m_TRIP_DATE)) SetFieldNull(&m_TRIP_DATE);
}

void CWirelineTripSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // RUN_NO is numeric, so its text form decides whether a key exists; JOB_ID is added even when
    // it is empty.
    if (m_RUN_NO.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("JOB_ID", m_JOB_ID).AddNumber("RUN_NO", m_RUN_NO.m_strText);
}
