#include "tables/core/survey_coords.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CSurveyCoordsSet);

void CSurveyCoordsSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 23);  // UWI ... RANGE
    // Files before the coordinate type knew only one kind of coordinates.
    if (CompareVersion("2016.0.2.0", ">="))
        ReadExpString(ar, m_COORD_TYPE);
    else
        m_COORD_TYPE.SetValue(1);
}

void CSurveyCoordsSet::BuildKeyFilter() { BuildUwiKeyFilter(m_strKeyFilter, m_UWI); }
