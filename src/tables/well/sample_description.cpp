/*
 * Reads every sample-description field in one pass, rewrites COLOR when HasOldColourWords holds,
 * and keys a row on UWI, both depths and ROCK_TYPE.
 */
#include "tables/well/sample_description.h"

#include "tables/lith_shared.h"

FERRUND_REGISTER_TABLE(CSampleDescSet);

void CSampleDescSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Every version writes all 97 columns, UWI ... SAMPLE_DESC.
    ReadBoundFields(ar, 0, 97);
    if (HasOldColourWords(*this)) RewriteColdColour(m_COLOR);
}

void CSampleDescSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // With no rock type there is no key, but empty depths still go into the key.
    if (m_ROCK_TYPE.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", m_BASE_DEPTH.m_strText)
        .AddText("ROCK_TYPE", m_ROCK_TYPE);
}
