/*
 * Reads rock-colour and category-type rows of lithology intervals. When HasOldColourWords holds
 * for the record, the code rewrites colour words and the shale object type. Both sets only load.
 */
#include "tables/detail/lith_rock_color.h"

#include "tables/lith_shared.h"

FERRUND_REGISTER_TABLE(CLithRockColorSet);
FERRUND_REGISTER_TABLE(CLithCatTypeSet);

// ---------------------------------------------------------------- rock colours

void CLithRockColorSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 21);  // UWI ... SUFFIX_CMT
    if (!HasOldColourWords(*this)) return;

    // Old files named shale and claystone colours with words that now mean something else.
    if (EqualsIgnoringCase(m_MAJOR_ROCK_TYPE, "sh")) {
        // Any of these words turns a shale colour into "grn", e.g. "m cold" becomes "grn". The
        // equality test on "gy" runs afterwards and makes "m gy".
        if (ContainsAnyOf(m_COLOR, {"m cold", "vcol", "cold", "gn"})) m_COLOR = "grn";
        if (m_COLOR == "gy") m_COLOR = "m gy";
    }
    if (EqualsIgnoringCase(m_MAJOR_ROCK_TYPE, "clyst")) {
        // For claystone, e.g. "brn" becomes "cold".
        if (ContainsAnyOf(m_COLOR, {"vcol", "brn", "gn"})) m_COLOR = "cold";
    }
}

void CLithRockColorSet::BuildKeyFilter() { BuildLithSubIntervalKey(*this); }

// ---------------------------------------------------------------- category types

void CLithCatTypeSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 14);  // UWI ... DISPLAY_Y
    if (HasOldColourWords(*this)) RepairShaleObjectType(m_OBJ_TYPE);
    if (CompareVersion("10.0.0.10", "<"))
        m_IS_GENERIC = "n";
    else
        ReadBoundFields(ar, 14, 15);  // IS_GENERIC
}

void CLithCatTypeSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A row without an object type gets an empty filter and no key.
    if (m_OBJ_TYPE.empty()) return;
    AddLithIntervalTerms(m_strKeyFilter, *this);
    m_strKeyFilter.AddText("CATEGORY", m_CATEGORY).AddText("OBJ_TYPE", m_OBJ_TYPE);
}
