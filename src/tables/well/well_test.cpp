/*
 * Loads formation tests and their periods from an archive and builds their key filters. A period's
 * filter is the test's filter with PERIOD_OBS_NO appended, so the same UWI, RUN_NO, TEST_NO and
 * TEST_TYPE tie the two tables together.
 */
#include "tables/well/well_test.h"

FERRUND_REGISTER_TABLE(CWellTestSet);
FERRUND_REGISTER_TABLE(CWellTestPeriodSet);

void CWellTestSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // All 29 fields are read with no version gate; only TEST_DATE is validated.
    ReadBoundFields(ar, 0, 29);
    if (!ValidateTimestamp(&m_TEST_DATE)) SetFieldNull(&m_TEST_DATE);
}

// Only TEST_NO decides whether there is a key; an empty RUN_NO stays in it (and then matches no row).
void CWellTestSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_TEST_NO.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddNumber("RUN_NO", m_RUN_NO.m_strText)
        .AddText("TEST_NO", m_TEST_NO)
        .AddText("TEST_TYPE", m_TEST_TYPE);
}

void CWellTestPeriodSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // The 14 period fields are read as they are, because periods have no date column to validate.
    ReadBoundFields(ar, 0, 14);
}

void CWellTestPeriodSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // An empty period number leaves the filter cleared, whatever the test key fields hold.
    if (m_PERIOD_OBS_NO.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddNumber("RUN_NO", m_RUN_NO.m_strText)
        .AddText("TEST_NO", m_TEST_NO)
        .AddText("TEST_TYPE", m_TEST_TYPE)
        .AddNumber("PERIOD_OBS_NO", m_PERIOD_OBS_NO.m_strText);
}
