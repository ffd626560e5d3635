#include "tables/core/core_plug_data.h"

#include "db/exp_fields.h"

FERRUND_REGISTER_TABLE(CCorePlugDataSet);
FERRUND_REGISTER_TABLE(CCoreTestSet);
FERRUND_REGISTER_TABLE(CDeanStarkDataSet);

void CCorePlugDataSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 9);  // UWI ... ST_BLK_MASS_FRC_WTR
    // The record carries the three bulk fractions in the opposite order to the columns.
    ReadExpString(ar, m_ST_BLK_MASS_FRC_TOTAL);
    ReadExpString(ar, m_ST_BLK_MASS_FRC_FLUIDS);
    ReadExpString(ar, m_ST_BLK_MASS_FRC_SOLIDS);
    ReadBoundFields(ar, 12, 29);  // ST_GRAIN_MASS_FRC_OIL ... REMARKS
}

void CCorePlugDataSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty()) return;
    // A group holds plugs at many depths.
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID).AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText);
}

void CCoreTestSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 8);
}

// A well holds many tests: the well alone would find the well's first test and write every
// record over it. The test's ID names its row; a record without one is added.
void CCoreTestSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty() || m_TEST_ID.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddNumber("TEST_ID", m_TEST_ID.m_strText);
}

void CDeanStarkDataSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 5);
}

// As for the core tests: the Dean-Stark ID narrows the well's rows to the record's own.
void CDeanStarkDataSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_UWI.empty() || m_DS_ID.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("DS_ID", m_DS_ID);
}
