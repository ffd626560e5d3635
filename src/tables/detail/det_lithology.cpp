/*
 * Registers the four detailed-lithology tables and gives each one a Serialize that reads all of
 * its bound columns in one block and does nothing when storing, plus a key filter built from UWI,
 * GROUP_ID and the columns that tell a group's rows apart. Only the entries change values after
 * reading.
 */
#include "tables/detail/det_lithology.h"

#include "tables/lith_shared.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CDetLithologyGroupSet);
FERRUND_REGISTER_TABLE(CDetLithologySet);
FERRUND_REGISTER_TABLE(CDetLithScaleSet);
FERRUND_REGISTER_TABLE(CDetAccessorySet);

// ---------------------------------------------------------------- groups

void CDetLithologyGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 2);  // UWI, GROUP_ID
}

void CDetLithologyGroupSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // Without a GROUP_ID the filter stays empty, even when UWI is set.
    if (m_GROUP_ID.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI).AddText("GROUP_ID", m_GROUP_ID);
}

// ---------------------------------------------------------------- entries

void CDetLithologySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 14);  // UWI ... SEQ_NO
    // Only the entries carry their group upper-cased on ORACLE; groups, scales and accessories
    // keep the file's case.
    if (m_strDbKind == "ORACLE") m_GROUP_ID = ToUpper(m_GROUP_ID);
    // Runs after the block read and the ORACLE upper-casing, so the rock type and colour tested
    // here are the file's values.
    if (HasOldColourWords(*this) && EqualsIgnoringCase(m_MAJOR_ROCK_TYPE, "sh")) RewriteColdColour(m_COLOR);
}

void CDetLithologySet::BuildKeyFilter() {
    // GROUP_ID here is the upper-cased one on ORACLE, as Serialize left it.
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "GROUP_ID", m_GROUP_ID, "SEQ_NO", m_SEQ_NO);
}

// ---------------------------------------------------------------- scales

void CDetLithScaleSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 7);  // UWI ... RIGHT_SCALE
}

void CDetLithScaleSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A scale is named by its depth pair within the group, so if either depth is missing no key is
    // built.
    if (m_TOP_DEPTH.m_strText.empty() || m_BASE_DEPTH.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddText("GROUP_ID", m_GROUP_ID)
        .AddNumber("TOP_DEPTH", m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", m_BASE_DEPTH.m_strText);
}

// ---------------------------------------------------------------- accessories

void CDetAccessorySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 6);  // UWI ... OBJ_TYPE
}

void CDetAccessorySet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "GROUP_ID", m_GROUP_ID, "MD", m_MD);
}
