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

// These categories are the database's own and never come from a file.
static bool DatabaseOwnCategory(const CString& category) {
    return Contains(category, "canstrat") || Contains(category, "wentworth");
}

void CChoiceListSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // The database's own entries are never edited from a file, and an entry without a category
    // is only added when absent.
    if (DatabaseOwnCategory(m_CATEGORY) || m_CATEGORY.empty()) return;
    AddKeyTerms(m_strKeyFilter, "CATEGORY", m_CATEGORY, "SHORT_FORM", m_SHORT_FORM);
}

bool CChoiceListSet::ShouldInsert() {
    if (DatabaseOwnCategory(m_CATEGORY)) return false;
    // Only an entry of the same category and short form keeps the row out, an empty one
    // matching an empty one: another category's short form is another entry.
    CFilter filter;
    AddKeyTerms(filter, "CATEGORY", m_CATEGORY, "SHORT_FORM", m_SHORT_FORM);
    return NoRowMatches(*this, filter);
}
