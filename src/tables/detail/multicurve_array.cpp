/*
 * Reads multi-array group and array rows from export archives in binding order, and defines a
 * helper that keys a filter on well and group ID.
 */
#include "tables/detail/multicurve_array.h"

FERRUND_REGISTER_TABLE(CMultiArrayGroupSet);
FERRUND_REGISTER_TABLE(CMultiArraySet);

void BuildMultiArrayKeyFilter(CFilter& filter, const CString& uwi, const CString& groupId) {
    filter.Clear().AddText("UWI", uwi).AddText("GROUP_ID", groupId);
}

void CMultiArrayGroupSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 9);
    // Only files of 2015.0.0.1 or later carry MID_RGB. Older ones leave it empty.
    if (CompareVersion("2015.0.0.1", ">="))
        ReadBoundFields(ar, 9, 10);  // MID_RGB
    else
        EmptyBoundFields(9, 10);
}

void CMultiArraySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 4);
}
