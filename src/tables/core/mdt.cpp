#include "tables/core/mdt.h"

FERRUND_REGISTER_TABLE(CMDTSet);
FERRUND_REGISTER_TABLE(CMdtRunSet);

void BuildMdtKeyFilter(CFilter& filter, const CString& uwi, const CFixedNumber& runNo) {
    filter.Clear();
    if (!uwi.empty() && !runNo.m_strText.empty()) filter.AddText("UWI", uwi).AddNumber("RUN_NO", runNo.m_strText);
}

namespace {
// What names a run or a point to a person: its run number.
CString MdtNameText(const CFixedNumber& runNo) { return runNo.m_strText; }
}  // namespace

// ---------------------------------------------------------------- points

void CMDTSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Older records read nothing, and the row keeps what it has.
    if (CompareVersion("9.0.0.5", ">=")) ReadBoundFields(ar, 0, 15);
}

void CMDTSet::BuildKeyFilter() {
    BuildMdtKeyFilter(m_strKeyFilter, m_UWI, m_RUN_NO);
    if (m_strKeyFilter.IsEmpty()) return;
    // A run holds many points: by run alone a file that carries some of them would write each
    // over another point of the run. A point without its sequence number names the run's points
    // stored without one.
    m_strKeyFilter.AddNumber("SEQ_NO", m_SEQ_NO.m_strText);
}

CString CMDTSet::GetNameText() { return MdtNameText(m_RUN_NO); }

// ---------------------------------------------------------------- runs

void CMdtRunSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // UWI, RUN_NO, TEST_DATE (16 bytes, not validated), then the six texts.
    if (CompareVersion("9.0.0.5", ">=")) ReadBoundFields(ar, 0, 9);
}

void CMdtRunSet::BuildKeyFilter() { BuildMdtKeyFilter(m_strKeyFilter, m_UWI, m_RUN_NO); }

CString CMdtRunSet::GetNameText() { return MdtNameText(m_RUN_NO); }
