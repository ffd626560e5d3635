#include "tables/core/lith_log.h"

#include "tables/table_helpers.h"

#include <algorithm>
#include <cctype>

FERRUND_REGISTER_TABLE(CLithLogSet);
FERRUND_REGISTER_TABLE(CLithRockTypeSet);
FERRUND_REGISTER_TABLE(CLithInterbedSet);

// ---------------------------------------------------------------- lithology logs

void CLithLogSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 6);  // UWI ... LOGGED_DATE
    if (!ValidateTimestamp(&m_LOGGED_DATE)) SetFieldNull(&m_LOGGED_DATE);
}

void CLithLogSet::BuildKeyFilter() { BuildUwiIdKeyFilter(m_strKeyFilter, m_UWI, m_ID); }

// ---------------------------------------------------------------- major rock types

void CLithRockTypeSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 15);  // UWI ... LITH_DESC
    if (CompareVersion("3.3", ">="))
        ReadBoundFields(ar, 15, 16);  // DIP_ANGLE
    else
        EmptyBoundFields(15, 16);
    if (CompareVersion("5.0", ">="))
        ReadBoundFields(ar, 16, 18);  // TOP_BEDDING_CONTACT, BASE_BEDDING_CONTACT
    else
        EmptyBoundFields(16, 18);
    if (CompareVersion("10.0.0.4", ">=")) {
        ReadBoundFields(ar, 18, 20);  // TVD_EXTENT_TOP, TVD_EXTENT_BASE
    } else {
        // Files before 10.0.0.4 carry no vertical extent: the default range.
        m_TVD_EXTENT_TOP.SetText("-300");
        m_TVD_EXTENT_BASE.SetText("300");
    }

    // A shale without a modifier is taken as medium grey; the rock type keeps its case.
    CString rock = m_MAJOR_ROCK_TYPE;
    std::transform(rock.begin(), rock.end(), rock.begin(), [](unsigned char c) { return std::tolower(c); });
    if (rock == "sh" && m_ROCK_MODIFIER.empty()) m_ROCK_MODIFIER = "m gy";
}

void CLithRockTypeSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_MAJOR_ROCK_TYPE.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddText("LITH_LOG_ID", m_LITH_LOG_ID)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", m_BASE_DEPTH.m_strText)
        .AddText("MAJOR_ROCK_TYPE", m_MAJOR_ROCK_TYPE)
        .AddText("BEDDING_TYPE", m_BEDDING_TYPE);
}

// ---------------------------------------------------------------- interbeds

void CLithInterbedSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Files before 7.0 carry no interbed fields at all.
    if (!CompareVersion("7.0", ">=")) {
        EmptyBoundFields(0, 14);
        return;
    }
    ReadBoundFields(ar, 0, 14);  // UWI ... INCLINED
    // A missing lithology or bedding is stored as "MT".
    for (CString* s : {&m_SEC_LITHOLOGY, &m_MAIN_LITHOLOGY, &m_BEDDING_TYPE})
        if (s->empty()) *s = "MT";
}

void CLithInterbedSet::BuildKeyFilter() {
    BuildUwiKeyFilter(m_strKeyFilter, m_UWI);
    if (m_strKeyFilter.IsEmpty()) return;
    // A well has many interbeds: the well alone would let every record of an update section
    // overwrite the same row, so the log and the interval name the row as well.
    m_strKeyFilter.AddText("ID", m_ID)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", m_BASE_DEPTH.m_strText);
}
