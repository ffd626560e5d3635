/*
 * Reads records of small well and user tables from export archives and builds their key filters.
 * Two local helpers serve the sets whose record is three fields and the sets keyed on well and
 * group. Each reader returns without touching the archive when it is storing.
 */
#include "tables/detail/group_section_favorites.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CCorePlugGroupSet);
FERRUND_REGISTER_TABLE(CVisualRangeGroupSet);
FERRUND_REGISTER_TABLE(CMasterDirSurveyGroupSet);
FERRUND_REGISTER_TABLE(CWellSectionSet);
FERRUND_REGISTER_TABLE(CFavoritesSet);
FERRUND_REGISTER_TABLE(CAccessCtlListSet);

namespace {

// The plug groups and the favourites are three string fields in binding order.
void ReadThreeFields(CExtRecordset& set, CArchive& ar) {
    // A storing archive is neither read nor written.
    if (ar.IsLoading()) set.ReadBoundFields(ar, 0, 3);
}

// A group of a well; a record without a group ID is the well's group without one.
void GroupKey(CFilter& key, const CString& uwi, const CString& groupId) {
    key.Clear().AddText("UWI", uwi).AddText("GROUP_ID", groupId);
}

}  // namespace

void CCorePlugGroupSet::Serialize(CArchive& ar) { ReadThreeFields(*this, ar); }

void CCorePlugGroupSet::BuildKeyFilter() { GroupKey(m_strKeyFilter, m_UWI, m_GROUP_ID); }

void CVisualRangeGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 2);
}

void CVisualRangeGroupSet::BuildKeyFilter() { GroupKey(m_strKeyFilter, m_UWI, m_GROUP_ID); }

void CMasterDirSurveyGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // All five columns are emptied and no field is taken from the archive.
    if (!CompareVersion("3.2.5", ">=")) {
        EmptyBoundFields(0, 5);
        return;
    }
    ReadBoundFields(ar, 0, 4);  // UWI, TOP_DEPTH, GROUP_ID, DIR_SURVEY_ID
    // A file of 3.3 or later, e.g. 3.4, supplies the fifth field. A 3.2.x file leaves the
    // well-path curve empty.
    if (CompareVersion("3.3", ">="))
        ReadExpString(ar, m_WELL_PATH_CURVE_ID);
    else
        m_WELL_PATH_CURVE_ID.clear();
}

void CMasterDirSurveyGroupSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "GROUP_ID", m_GROUP_ID, "TOP_DEPTH", m_TOP_DEPTH);
}

void CWellSectionSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Reads UWI and the eight print top and base depths.
    ReadBoundFields(ar, 0, 9);
}

// One row per well.
void CWellSectionSet::BuildKeyFilter() { BuildUwiKeyFilter(m_strKeyFilter, m_UWI); }

void CFavoritesSet::Serialize(CArchive& ar) { ReadThreeFields(*this, ar); }

void CFavoritesSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A favourite without a short form gets an empty filter.
    if (!m_SHORT_FORM.empty()) AddKeyTerms(m_strKeyFilter, "SHORT_FORM", m_SHORT_FORM, "CATEGORY", m_CATEGORY);
}
