#include "tables/well/choice_list.h"

#include "db/utils.h"

FERRUND_REGISTER_TABLE(CChoiceListSet);

void CChoiceListSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 4);  // CATEGORY ... SEQ_NO
    if (CompareVersion("2016.0.1.0", ">="))
        ReadBoundFields(ar, 4, 5);
    else
        m_UD.clear();
}

bool CChoiceListSet::ShouldInsert() {
    // These categories are the database's own and never come from a file.
    if (Contains(m_CATEGORY, "canstrat") || Contains(m_CATEGORY, "wentworth")) return false;
    // A short form without its category names no key that could be looked up.
    if (m_CATEGORY.empty() && !m_SHORT_FORM.empty()) return true;

    CChoiceListSet existing(nullptr);
    existing.m_pDatabase = m_pDatabase;
    if (!m_CATEGORY.empty()) existing.m_strFilter.AddText("CATEGORY", m_CATEGORY);
    if (!m_SHORT_FORM.empty()) existing.m_strFilter.AddText("SHORT_FORM", m_SHORT_FORM);
    try {
        bool found = existing.Open(CRecordset::snapshot) && !existing.IsBOF() && !existing.IsEOF();
        existing.Close();
        return !found;
    } catch (const CDBException& e) {
        TaskModalMessageBox(nullptr, e.m_strError, e.m_strSqlState, MB_OK);
        if (existing.IsOpen()) existing.Close();
        return true;
    }
}
