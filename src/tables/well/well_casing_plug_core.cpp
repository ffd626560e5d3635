/*
 * Loads casing strings, abandonment plugs and cores from an archive and builds their key filters.
 * Each Serialize reads the fixed leading fields, passes its date fields to NullIfRepaired, and
 * then reads the version-gated tail or sets a default for it.
 */
#include "tables/well/well_casing_plug_core.h"

#include "tables/table_helpers.h"
#include "tables/well/formation.h"

FERRUND_REGISTER_TABLE(CCasingStringSet);
FERRUND_REGISTER_TABLE(CAbandonmentPlugSet);
FERRUND_REGISTER_TABLE(CWellCoreSet);

void CCasingStringSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 12);  // UWI ... REMARK
    NullIfRepaired(*this, m_CASING_DATE);
    NullIfRepaired(*this, m_PLUG_DOWN_DATE);
    // The display fields; an older record leaves all but DISPLAY_DEPTH as they are.
    if (CompareVersion("10.0.0.9", ">="))
        ReadBoundFields(ar, 12, 19);
    else
        m_DISPLAY_DEPTH.SetText("");
    // Display depths of files before 12 are not taken.
    if (CompareVersion("12.0.0.0", "<")) m_DISPLAY_DEPTH.SetText("");
    if (CompareVersion("12.0.0.0", ">="))
        ReadBoundFields(ar, 19, 20);
    else
        m_VIEW_SCALE.SetValue(100);
}

// Casing keys pass their ID through the number variant, since ID is a NUMBER column here and a
// TEXT column in plugs and cores.
void CCasingStringSet::BuildKeyFilter() { BuildUwiNumberIdKeyFilter(m_strKeyFilter, m_UWI, m_ID); }

void CAbandonmentPlugSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 14);
    NullIfRepaired(*this, m_PLUG_DOWN_DATE);
    NullIfRepaired(*this, m_PLUG_FELT_DATE);
}

void CAbandonmentPlugSet::BuildKeyFilter() { BuildUwiIdKeyFilter(m_strKeyFilter, m_UWI, m_ID); }

void CWellCoreSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 17);  // UWI ... TQ_DIGITAL_CURVE_ID
    if (CompareVersion("12.0.0.0", ">="))
        ReadBoundFields(ar, 17, 18);
    else
        m_FILL_RGB.SetValue(0);
    NullIfRepaired(*this, m_CORING_DATE);
}

void CWellCoreSet::BuildKeyFilter() { BuildUwiIdKeyFilter(m_strKeyFilter, m_UWI, m_ID); }
