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

// A well may be located in more than one survey system: the coordinate type tells its rows apart.
void CSurveyCoordsSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "COORD_TYPE", m_COORD_TYPE);
}
