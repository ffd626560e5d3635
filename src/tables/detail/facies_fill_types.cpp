#include "tables/detail/facies_fill_types.h"

#include "db/exp_fields.h"
#include "db/utils.h"
#include "platform/msgbox.h"

#include <algorithm>

FERRUND_REGISTER_TABLE(CFillTypesSet);

void CFillTypesSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Each of the first two fields is either the identifier or a placeholder (empty, or holding
    // "="), in which case the identifier follows in a field of its own.
    CString groupText = kPlaceholder, fillText = kPlaceholder;
    CString field;
    ReadExpString(ar, field);
    field = Utf8Left(field, 25);
    if (!field.empty()) groupText = field;
    ReadExpString(ar, field);
    field = Utf8Left(field, 25);
    if (!field.empty()) fillText = field;

    if (Contains(groupText, "="))
        ReadExpString(ar, m_GROUP_ID);
    else
        m_GROUP_ID = groupText;
    if (Contains(fillText, "="))
        ReadExpString(ar, m_FILL_ID);
    else
        m_FILL_ID = fillText;

    // The record carries the colours red, green, blue.
    ReadExpString(ar, m_LONG_NAME);
    for (CFixedNumber* n : {&m_BG_COLOR_RED, &m_BG_COLOR_GREEN, &m_BG_COLOR_BLUE, &m_FG_COLOR_RED, &m_FG_COLOR_GREEN,
                            &m_FG_COLOR_BLUE})
        ReadExpString(ar, *n);
    ReadExpString(ar, m_PATTERN);
    ReadExpString(ar, m_GRADIENT);

    ReplaceChar(m_FILL_ID, ",", "-");
    ReplaceChar(m_LONG_NAME, ",", "-");

    // The comparison's rules are deliberate: "<" looks at the first parts only.
    if (CompareVersion("9.0.0.2", "<"))
        m_SEQ_NO.m_strText.clear();
    else
        ReadExpString(ar, m_SEQ_NO);

    if (CompareVersion("2015.0.0.0", "<"))
        EmptyBoundFields(12, 19);  // TYPE ... FACIES_CODE
    else
        ReadBoundFields(ar, 12, 19);
}

void CFillTypesSet::BuildKeyFilter() {
    // A fill without its ID is that one fill, not every fill of the group.
    m_strKeyFilter.Clear().AddText("GROUP_ID", m_GROUP_ID).AddText("FILL_ID", m_FILL_ID);
}

bool CFillTypesSet::ShouldInsert() {
    if (m_pDatabase == nullptr) return true;
    CFilter filter;
    filter.AddText("GROUP_ID", m_GROUP_ID).AddText("FILL_ID", m_FILL_ID);
    try {
        return !AnyRowMatches(filter);
    } catch (const CDBException& e) {
        // Unlike the symbol tables, a fill type that cannot be checked is left out.
        TaskModalMessageBox(nullptr, e.m_strError, "", MB_OK);
        return false;
    }
}
