/*
 * Reads oil-show and rock-classification rows in binding order with fixed field counts, whatever
 * the file version. Both sets use the shared lithology sub-interval key.
 */
#include "tables/detail/lith_oil_show.h"

#include "tables/lith_shared.h"

FERRUND_REGISTER_TABLE(CLithOilShowSet);
FERRUND_REGISTER_TABLE(CLithRockClassSet);

void CLithOilShowSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 48);  // UWI ... MINFL_SUFFIX_CMT, whatever the version
}

void CLithOilShowSet::BuildKeyFilter() { BuildLithSubIntervalKey(*this); }

void CLithRockClassSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 13);  // UWI ... SUFFIX_CMT, whatever the version
}

void CLithRockClassSet::BuildKeyFilter() { BuildLithSubIntervalKey(*this); }
