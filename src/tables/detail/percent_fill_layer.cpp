#include "tables/detail/percent_fill_layer.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CPercentFillSet);
FERRUND_REGISTER_TABLE(CPercentSet);

void CPercentFillSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (!IsLegacyLayout()) {
        ReadBoundFields(ar, 0, 10);
        return;
    }

    const uint64_t start = ar.GetPosition();
    // Old layout: ID, an unused field, the six colours (background then foreground, each red,
    // green, blue), pattern, gradient.
    ReadExpString(ar, m_ID);
    CString unused;
    ReadExpString(ar, unused);
    for (CFixedNumber* n : {&m_BG_COLOR_RED, &m_BG_COLOR_GREEN, &m_BG_COLOR_BLUE, &m_FG_COLOR_RED, &m_FG_COLOR_GREEN,
                            &m_FG_COLOR_BLUE})
        ReadExpString(ar, *n);
    ReadExpString(ar, m_PATTERN);
    ReadExpString(ar, m_GRADIENT);

    // The texts as the file carried them, in the order the reader takes them apart.
    CString line = m_BG_COLOR_BLUE.m_strText + "|" + m_BG_COLOR_GREEN.m_strText + "|" + m_BG_COLOR_RED.m_strText +
                   "|" + m_FG_COLOR_BLUE.m_strText + "|" + m_FG_COLOR_GREEN.m_strText + "|" +
                   m_FG_COLOR_RED.m_strText + "|" + m_GRADIENT + "|" + m_ID + "|" + m_PATTERN + "|" +
                   m_strHeaderLogName;
    if (!m_arrLegacyRows.empty() && start == m_nLastLegacyPos)
        m_arrLegacyRows.back() = std::move(line);
    else
        m_arrLegacyRows.push_back(std::move(line));
    m_nLastLegacyPos = start;

    m_ID.clear();
    m_LOG_ID.clear();
    m_PATTERN.clear();
    m_GRADIENT.clear();
    for (CFixedNumber* n : {&m_BG_COLOR_RED, &m_BG_COLOR_GREEN, &m_BG_COLOR_BLUE, &m_FG_COLOR_RED, &m_FG_COLOR_GREEN,
                            &m_FG_COLOR_BLUE}) {
        n->SetText("");
        n->SetPrecision(0);
    }
}

bool CPercentFillSet::ShouldInsert() { return !IsLegacyLayout(); }

void CPercentSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 5);
}

void CPercentFillSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A record of the old layout has no row of its own to find.
    if (!IsLegacyLayout() && !m_ID.empty()) AddKeyTerms(m_strKeyFilter, "ID", m_ID, "LOG_ID", m_LOG_ID);
}

void CPercentSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_ID.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("ID", m_ID);
}
