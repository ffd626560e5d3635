#include "tables/core/annotation.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

#include <algorithm>
#include <cctype>

FERRUND_REGISTER_TABLE(CRTFAnnotationSet);
FERRUND_REGISTER_QUERY_SET(CRTFAnnotationMaxIDSet, "TQ_RTF_ANNOTATION");
FERRUND_REGISTER_TABLE(CRichFontSet);

namespace {

const char* const kBlanks = " \t\r\n\f\v";

void TrimRightBlanks(CString& s) {
    size_t e = s.find_last_not_of(kBlanks);
    s.erase(e == CString::npos ? 0 : e + 1);
}

void TrimBlanks(CString& s) {
    TrimRightBlanks(s);
    s.erase(0, std::min(s.find_first_not_of(kBlanks), s.size()));
}

}  // namespace

// ---------------------------------------------------------------- annotations

void CRTFAnnotationSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 6);  // UWI, GROUP_ID, ID, TEXT_DESC, TEXT_X, TEXT_Y
    TrimBlanks(m_GROUP_ID);

    // Files of version 1.8 have no right and bottom edge.
    if (CompareVersion("1.8", "=")) {
        m_TEXT_RIGHT.SetValue(0);
        m_TEXT_BOTTOM.SetValue(0);
    } else {
        ReadExpString(ar, m_TEXT_RIGHT);
        ReadExpString(ar, m_TEXT_BOTTOM);
    }
    ReadBoundFields(ar, 8, 30);  // TEXT_DISPLAY ... DISPLAY_SCALE

    // Before 1.92 a left-aligned box had no fixed edges. The comparison's rules are deliberate:
    // "<" looks at the first parts only, so a 1.x file does not count as older here.
    if (CompareVersion("1.92", "<") && !m_TEXT_ALIGNMENT.empty() &&
        std::toupper(static_cast<unsigned char>(m_TEXT_ALIGNMENT[0])) == 'L') {
        m_TEXT_RIGHT.SetValue(-1);
        m_TEXT_BOTTOM.SetValue(-1);
    }

    if (CompareVersion("6.0.0.0", ">="))
        ReadExpString(ar, m_LINE_STYLE);
    else
        m_LINE_STYLE.clear();
    if (CompareVersion("9.0.0.4", ">=")) {
        ReadExpString(ar, m_LINE_THICKNESS);
        ReadExpString(ar, m_LINE_HEAD_END);
        ReadExpString(ar, m_LINE_TAIL_END);
    } else {
        m_LINE_THICKNESS.SetValue(1);
        m_LINE_HEAD_END = "y";
        m_LINE_TAIL_END = "y";
    }

    // Renumber within the UWI and group: the first of a group asks the table, the rest count on.
    TrimRightBlanks(m_UWI);
    const CString key = m_UWI + " " + m_GROUP_ID;
    auto last = m_mapLastID.find(key);
    if (last != m_mapLastID.end()) {
        m_ID.SetText(last->second);
        m_ID.SetValue(m_ID.GetValue(0) + 1);
    } else {
        AssignNewID();
    }
    m_mapLastID[key] = m_ID.m_strText;

    // A lone sign or letter is no position.
    if (Utf8Length(m_TEXT_Y.m_strText) == 1 && !std::isdigit(static_cast<unsigned char>(m_TEXT_Y.m_strText[0])))
        m_TEXT_Y.SetValue(0);
}

bool CRTFAnnotationSet::AssignNewID() {
    CRTFAnnotationMaxIDSet maxID(nullptr);
    maxID.m_pDatabase = m_pDatabase;
    maxID.m_strFilter.Clear().AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID);
    return AssignNextID(maxID, maxID.m_MAX_ID, m_ID);
}

int CRTFAnnotationSet::GetImportMethod() { return SharedImportMethod(); }

void CRTFAnnotationSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_ID.m_strText.empty()) return;
    // The ID is renumbered on every reading, so an update section's annotation finds no stored row
    // and is added: the group's other annotations stay as they are. The ID is quoted like the
    // texts although the column holds a number.
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID).AddNumberText("ID", m_ID.m_strText);
}

// ---------------------------------------------------------------- fonts

void CRichFontSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Font records exist from 9.0.0.7 on; older ones read nothing.
    if (CompareVersion("9.0.0.7", ">=")) ReadBoundFields(ar, 0, 28);
}

// A font without its well would name another well's font of the same type: it finds no row and
// is added. A font without a type names the well's font stored without one, never a typed font.
void CRichFontSet::BuildKeyFilter() { BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "TYPE", m_TYPE); }
