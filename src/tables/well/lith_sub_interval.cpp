/*
 * Reads three lithology sub-interval descriptor tables and keys them. Carbonate textures and grain
 * sizes are keyed through BuildLithSubIntervalKey. The first category table is keyed through the
 * interval and sub-interval terms, with CATEGORY between them.
 */
#include "tables/well/lith_sub_interval.h"

#include "tables/lith_shared.h"

FERRUND_REGISTER_TABLE(CLithCarbonateTextureSet);
FERRUND_REGISTER_TABLE(CLithGrainSizeSet);
FERRUND_REGISTER_TABLE(CLithCatSubInterval1Set);

// ---------------------------------------------------------------- carbonate textures

void CLithCarbonateTextureSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 12);  // UWI ... TYPE_IND
    // The two later fields have gates of their own.
    if (CompareVersion("5.1.1", ">"))
        ReadBoundFields(ar, 12, 13);  // COARSENING_SEQ
    else
        EmptyBoundFields(12, 13);
    if (CompareVersion("6.0.0.0", ">="))
        ReadBoundFields(ar, 13, 14);  // MATRIX
    else
        EmptyBoundFields(13, 14);
}

void CLithCarbonateTextureSet::BuildKeyFilter() {
    BuildLithSubIntervalKey(*this);
    // MATRIX joins only a key the helper built, so a row the helper leaves unkeyed stays unkeyed
    // instead of being matched on MATRIX alone.
    if (!m_strKeyFilter.IsEmpty()) m_strKeyFilter.AddText("MATRIX", m_MATRIX);
}

// ---------------------------------------------------------------- grain sizes

void CLithGrainSizeSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 15);  // UWI ... SUFFIX_CMT
}

void CLithGrainSizeSet::BuildKeyFilter() { BuildLithSubIntervalKey(*this); }

// ---------------------------------------------------------------- category sub-intervals

void CLithCatSubInterval1Set::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 13);  // UWI ... SUFFIX_CMT
}

void CLithCatSubInterval1Set::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!HasSubInterval(*this)) return;
    AddLithIntervalTerms(m_strKeyFilter, *this);
    m_strKeyFilter.AddText("CATEGORY", m_CATEGORY);
    AddSubIntervalTerms(m_strKeyFilter, *this);
}
