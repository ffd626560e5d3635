#include "tables/well/formation.h"

#include "db/utils.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CFormationSet);
FERRUND_REGISTER_QUERY_SET(CFormationMaxIDSet, "TQ_FORMATION");

void BuildUwiNumberIdKeyFilter(CFilter& filter, const CString& uwi, const CFixedNumber& id) {
    filter.Clear();
    if (id.m_strText.empty()) return;
    filter.AddText("UWI", uwi).AddNumber("ID", id.m_strText);
}

CFormationMaxIDSet::CFormationMaxIDSet(CDatabase* db) : CExtRecordset(db) {
    m_MaxID.SetText("");
    m_MaxID.SetPrecision(0);
    m_nFields = 1;
}

void CFormationMaxIDSet::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Number(pFX, "MAX(ID)", m_MaxID);
}

void CFormationSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 22);  // UWI ... ALIGNMENT
    if (CompareVersion("1.92", ">="))
        ReadBoundFields(ar, 22, 23);
    else
        m_SEQ_NO.SetValue(0);
    ReadBoundFields(ar, 23, 25);  // EVALUATION, CONCLUSION
    if (CompareVersion("3.1", ">="))
        ReadBoundFields(ar, 25, 26);
    else
        m_THICKNESS.SetValue(0);
    if (CompareVersion("9.0.0.3", ">="))
        ReadBoundFields(ar, 26, 27);
    else
        m_DISPLAY_TYPE.SetValue(1);
    if (CompareVersion("10.0.0.2", ">="))
        ReadBoundFields(ar, 27, 28);
    else
        m_POSX.SetText("");
    if (CompareVersion("10.0.0.14", ">="))
        ReadBoundFields(ar, 28, 29);
    else
        m_TVD_THICKNESS.SetText("");
    if (CompareVersion("2016.0.0.0", ">=")) {
        ReadBoundFields(ar, 29, 31);
    } else {
        m_DISPLAY.SetText("0");
        m_CLR.SetText("");
    }

    // The file's ID is replaced: counted on from the last one given to this well, or taken
    // from the database for the well's first formation in the section.
    auto last = m_mapLastID.find(m_UWI);
    if (last != m_mapLastID.end()) {
        double value = 0;
        if (!ParseLeadingDouble(last->second, value)) value = 0;
        m_ID.SetValue(value + 1);
    } else {
        AssignNewID();
    }
    m_mapLastID[m_UWI] = m_ID.m_strText;
}

bool CFormationSet::AssignNewID() {
    CFormationMaxIDSet maxSet(nullptr);
    maxSet.m_pDatabase = m_pDatabase;
    maxSet.m_strFilter.Clear().AddText("UWI", m_UWI);
    return AssignNextID(maxSet, maxSet.m_MaxID, m_ID);
}

// The ID is renumbered on every reading, so an update section's formations find no stored row
// and are added: a partial file never writes over another formation of the well.
void CFormationSet::BuildKeyFilter() { BuildUwiNumberIdKeyFilter(m_strKeyFilter, m_UWI, m_ID); }
