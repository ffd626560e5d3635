#include "tables/detail/bit_record.h"

#include "db/exp_fields.h"

FERRUND_REGISTER_TABLE(CBitRecordSet);

namespace {
// Binding positions of the columns that later versions added.
constexpr size_t kSeqNo = 74;
constexpr size_t kNozzleNums = 75;   // NOZZLE1_NUM ... NOZZLE4_NUM
constexpr size_t kPosX = 79;         // POSX_IN, POSX_OUT
constexpr size_t kLinerSizes = 81;   // PUMP1_INT ... PUMP2_MAIN_LINER_SIZE
constexpr size_t kIadcNum = 85;      // IADC_NUM, IADC_CHAR
}  // namespace

void CBitRecordSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, kSeqNo);  // UWI ... OUT_ALIGNMENT

    if (CompareVersion("1.92", ">="))
        ReadExpString(ar, m_SEQ_NO);
    else
        m_SEQ_NO.SetValue(0);

    if (CompareVersion("9.0.0.0", ">=")) {
        ReadBoundFields(ar, kNozzleNums, kPosX);
    } else {
        for (CFixedNumber* n : {&m_NOZZLE1_NUM, &m_NOZZLE2_NUM, &m_NOZZLE3_NUM, &m_NOZZLE4_NUM}) n->SetText("1");
    }

    if (CompareVersion("10.0.0.0", ">="))
        ReadBoundFields(ar, kPosX, kLinerSizes);
    else
        EmptyBoundFields(kPosX, kLinerSizes);

    // The IADC pair travels between the pump-1 and the pump-2 liner sizes.
    if (CompareVersion("2015.0.0.0", ">=")) {
        ReadBoundFields(ar, kLinerSizes, kLinerSizes + 2);
        ReadBoundFields(ar, kIadcNum, kIadcNum + 2);
        ReadBoundFields(ar, kLinerSizes + 2, kIadcNum);
    } else {
        EmptyBoundFields(kLinerSizes, kIadcNum + 2);
    }
}

void CBitRecordSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_BIT_NO.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("BIT_NO", m_BIT_NO);
}
