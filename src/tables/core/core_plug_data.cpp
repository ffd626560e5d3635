#include "tables/core/core_plug_data.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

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

// A group holds plugs at many depths: by the group alone a file that carries some of them would
// write each over another plug of the group.
void CCorePlugDataSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "GROUP_ID", m_GROUP_ID, "TOP_DEPTH", m_TOP_DEPTH);
}

void CCoreTestSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 8);
}

// A well holds many tests: the well alone would find the well's first test and write every
// record over it. The test's ID names its row; a test without one names the tests stored without
// one, never a numbered test.
void CCoreTestSet::BuildKeyFilter() { BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "TEST_ID", m_TEST_ID); }

void CDeanStarkDataSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 5);
}

// As for the core tests: the Dean-Stark ID narrows the well's rows to the record's own.
void CDeanStarkDataSet::BuildKeyFilter() { BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "DS_ID", m_DS_ID); }
