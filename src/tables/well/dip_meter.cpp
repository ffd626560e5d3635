#include "tables/well/dip_meter.h"

FERRUND_REGISTER_TABLE(CDipMeterGroupSet);
FERRUND_REGISTER_TABLE(CDipMeterSet);

// Records of files older than the table carry no fields at all.
void CDipMeterGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (CompareVersion("9.0.0.0", ">="))
        ReadBoundFields(ar, 0, 2);
    else
        EmptyBoundFields(0, 2);
}

void CDipMeterGroupSet::BuildKeyFilter() { m_strKeyFilter.Clear().AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID); }

void CDipMeterSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (CompareVersion("9.0.0.1", ">="))
        ReadBoundFields(ar, 0, 9);
    else
        EmptyBoundFields(0, 9);
}

// A well has readings in several groups, each at many depths.
void CDipMeterSet::BuildKeyFilter() {
    m_strKeyFilter.Clear().AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID).AddNumber("DEPTH", m_DEPTH.m_strText);
}
