#include "tables/detail/sidewall_core.h"

#include "db/exp_fields.h"

FERRUND_REGISTER_TABLE(CSideWallCoreRunSet);
FERRUND_REGISTER_TABLE(CSideWallCoreSet);

namespace {
constexpr size_t kTestDate = 4;  // binding position of TEST_DATE
}

void CSideWallCoreRunSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (CompareVersion("5.1.1", ">=")) {
        ReadBoundFields(ar, 0, kTestDate);
        ReadBoundFields(ar, kTestDate + 1, 12);
    } else {
        EmptyBoundFields(0, kTestDate);
        EmptyBoundFields(kTestDate + 1, 12);
    }
}

void CSideWallCoreRunSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_RUN_NO.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddNumber("RUN_NO", m_RUN_NO.m_strText);
}

void CSideWallCoreSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (!CompareVersion("5.1.1", ">=")) {
        EmptyBoundFields(0, 14);
        return;
    }
    ReadBoundFields(ar, 0, 8);  // UWI ... ROCK_TYPE_LONG
    // The record has REMARK before REMARK_LONG.
    ReadExpString(ar, m_REMARK);
    ReadExpString(ar, m_REMARK_LONG);
    ReadBoundFields(ar, 10, 14);  // FLUOR, STAIN, DISPLAY, LOST
}

void CSideWallCoreSet::BuildKeyFilter() {
    // A core without a run or a number is the one stored without it, not every core of the well.
    m_strKeyFilter.Clear()
        .AddText("UWI", m_UWI)
        .AddNumber("RUN_NO", m_RUN_NO.m_strText)
        .AddNumber("CORE_NO", m_CORE_NO.m_strText);
}
