/*
 * Loads well header records from an archive and builds their key filter. Serialize reads the 68
 * fixed fields, then each later column only from the archive version named beside it, nulls
 * invalid dates, and trims UWI and name before copying them to m_strWellUWI and m_strWellName.
 */
#include "tables/well/well.h"

#include "db/exp_fields.h"

FERRUND_REGISTER_TABLE(CWellSet);
FERRUND_REGISTER_TABLE(CWell2Set);
FERRUND_REGISTER_TABLE(CWell3Set);

// A string of only whitespace ends up empty, because find_last_not_of gives npos and erase(0)
// clears everything.
static void TrimRight(CString& s) {
    size_t e = s.find_last_not_of(" \t\r\n\f\v");
    s.erase(e == CString::npos ? 0 : e + 1);
}

void CWellSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // The first 68 fields are the columns UWI ... REMARK in binding order.
    ReadBoundFields(ar, 0, 68);
    auto gated = [&](const char* literal, size_t from, size_t to) {
        if (CompareVersion(literal, ">="))
            ReadBoundFields(ar, from, to);
        else
            EmptyBoundFields(from, to);
    };
    gated("3.1", 68, 69);        // WELL_STATUS
    gated("7.1.0.0", 69, 72);    // UTM_NORTH, UTM_EAST, HOLE_ID
    gated("9.0.0.9", 72, 76);    // ICP_LONGITUDE ... ICP_EW
    gated("10.0.0.0", 76, 77);   // RIG_NO
    gated("12.0.0.0", 77, 78);   // SURFACE_LOCATION

    for (TIMESTAMP_STRUCT* ts : {&m_RIG_RELEASE_DATE, &m_SPUD_DATE, &m_CONFIDLTY_RM_DATE, &m_FINAL_DRILL_DATE})
        if (!ValidateTimestamp(ts)) SetFieldNull(ts);
    TrimRight(m_UWI);
    TrimRight(m_WELL_NAME);
    m_strWellUWI = m_UWI;
    m_strWellName = m_WELL_NAME;
}

CString CWellSet::GetColumnCaption(const CString& column) {
    if (column == "AGENT") return "Drilling Contractor";
    if (column == "LICENSEE") return "Oil Company";
    return {};
}

void CWellSet::OnNewRecord() {
    m_nRowValue1 = m_nRowValue2 = m_nRowValue3 = 0;
    m_strRowText.clear();
}

void CWellSet::BuildKeyFilter() { m_strKeyFilter.Clear().AddText("UWI", m_UWI); }
