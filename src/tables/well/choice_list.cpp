#include "tables/well/choice_list.h"

#include "db/utils.h"
#include "tables/table_helpers.h"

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

    CFilter filter;
    if (!m_CATEGORY.empty()) filter.AddText("CATEGORY", m_CATEGORY);
    if (!m_SHORT_FORM.empty()) filter.AddText("SHORT_FORM", m_SHORT_FORM);
    return NoRowMatches<CChoiceListSet>(m_pDatabase, filter);
}
