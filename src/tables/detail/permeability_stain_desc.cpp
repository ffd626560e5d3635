/*
 * Loads the four interval tables of a well's geological description from the export archive;
 * storing writes nothing, since each Serialize returns unless loading. Records of files older than
 * a table's first version get their bound fields emptied without touching the archive. Three
 * tables name a row by UWI, group and interval depths through one template, and the description
 * texts by UWI, depths and heading.
 */
#include "tables/detail/permeability_stain_desc.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CCorePermeabilitySet);
FERRUND_REGISTER_TABLE(CGeoPermeabilitySet);
FERRUND_REGISTER_TABLE(COilStainSet);
FERRUND_REGISTER_TABLE(CGeologyDescTextSet);

namespace {

// An interval of a well's group.
template <class Set>
void BuildGroupIntervalKey(Set& set) {
    // AddKeyTerms picks by member type: COilStainSet's numeric GROUP_ID and all depths go in bare,
    // the permeability tables' text GROUP_ID quoted.
    BuildUwiKeyFilterWith(set.m_strKeyFilter, set.m_UWI, "GROUP_ID", set.m_GROUP_ID, "TOP_DEPTH", set.m_TOP_DEPTH,
                          "BASE_DEPTH", set.m_BASE_DEPTH);
}

}  // namespace

void CCorePermeabilitySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (CompareVersion("5.1.1", ">="))
        ReadBoundFields(ar, 0, 10);
    else
        EmptyBoundFields(0, 10);
}

void CCorePermeabilitySet::BuildKeyFilter() { BuildGroupIntervalKey(*this); }

void CGeoPermeabilitySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (!CompareVersion("5.1.1", ">=")) {
        EmptyBoundFields(0, 5);
        return;
    }
    // From position 3 the archive order differs from the binding order, so the last two fields are
    // read by name.
    ReadBoundFields(ar, 0, 3);  // UWI, TOP_DEPTH, BASE_DEPTH
    // The type comes before the group.
    ReadExpString(ar, m_PERMEABILITY_TYPE);
    ReadExpString(ar, m_GROUP_ID);
}

void CGeoPermeabilitySet::BuildKeyFilter() { BuildGroupIntervalKey(*this); }

void COilStainSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (!CompareVersion("5.0", ">=")) {
        EmptyBoundFields(0, 6);
        return;
    }
    ReadBoundFields(ar, 0, 6);
    // Only records that were read get this default: a pre-5.0 record returns above and keeps an
    // empty TYPE.
    if (m_TYPE.empty()) m_TYPE = "None";
}

void COilStainSet::BuildKeyFilter() { BuildGroupIntervalKey(*this); }

void CGeologyDescTextSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 9);  // UWI ... LONG_TEXT
    if (CompareVersion("3.1", ">="))
        ReadBoundFields(ar, 9, 12);
    else
        EmptyBoundFields(9, 12);  // PL_ROCK_TYPE, PL_ROCK_MODIFIER, PL_ROCK_COLOR
}

void CGeologyDescTextSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A row lacking a depth or the heading has no key; UWI is not among the checks.
    if (m_TOP_DEPTH.m_strText.empty() || m_BASE_DEPTH.m_strText.empty() || m_HEADING.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", m_BASE_DEPTH.m_strText)
        .AddText("HEADING", m_HEADING);
}
