/*
 * Loads project, log configuration, log track and layer display rows from an export archive and
 * builds the key filter that names each row for update. Each Serialize does nothing unless the
 * archive is loading. The configuration, track and layer display loaders read runs of bound
 * columns by index, so their column lists must match the file order, while the project is read
 * field by field. Fields that older files lack are cleared or set to "Y".
 */
#include "tables/core/project.h"

#include "db/exp_fields.h"

FERRUND_REGISTER_TABLE(CProjectSet);
FERRUND_REGISTER_TABLE(CLogConfigSet);
FERRUND_REGISTER_TABLE(CLogTrackSet);
FERRUND_REGISTER_TABLE(CLayerDisplaySet);

// ---------------------------------------------------------------- project

void CProjectSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Each project field is read by name in file order, so the order of the column list does not
    // affect loading.
    ReadExpString(ar, m_ID);
    ReadExpString(ar, m_OBJ_TYPE);
    ReadExpString(ar, m_REMARK);
    ReadExpString(ar, m_CREATOR);
    ReadExpString(ar, m_CLIENT);
    ReadExpString(ar, m_CLIENT_CONTACT_1);
    ReadExpString(ar, m_CLIENT_CONTACT_2);
    ReadExpString(ar, m_CONTRACTOR);
    ReadExpString(ar, m_CONTRACTOR_CONTACT_1);
    ReadExpString(ar, m_CONTRACTOR_CONTACT_2);
    ReadExpString(ar, m_PRIMARY_UWI);
    ReadExpString(ar, m_MEASURE_UNITS);
    ReadExpString(ar, m_INPUT_LITH_TP_ID);
    ReadExpString(ar, m_OUTPUT_LITH_TP_ID);
    // The dates travel after the lithology templates, not in column order.
    ReadExpTimestamp(ar, m_CREATION_DATE);
    ReadExpTimestamp(ar, m_START_DATE);
    ReadExpTimestamp(ar, m_END_DATE);
    if (CompareVersion("3.2", ">="))
        ReadExpString(ar, m_SURVEY_SYS);
    else
        m_SURVEY_SYS.clear();
    if (CompareVersion("12.0.0.0", ">="))
        ReadExpString(ar, m_TP_NAME);
    else
        m_TP_NAME.clear();

    // The dates are checked only after every read, and a date that fails ValidateTimestamp is
    // stored as NULL.
    for (TIMESTAMP_STRUCT* ts : {&m_CREATION_DATE, &m_START_DATE, &m_END_DATE})
        if (!ValidateTimestamp(ts)) SetFieldNull(ts);
}

void CProjectSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!m_ID.empty()) m_strKeyFilter.AddText("ID", m_ID);
}

// Expands the column list into one assignment per column, so a column added to CPROJECT_COLUMNS is
// copied with no change here.
void CProjectSet::CopyTo(CProjectSet& other) {
#define FERRUND_COPY_COLUMN(kind, name, size, init) other.m_##name = m_##name;
    CPROJECT_COLUMNS(FERRUND_COPY_COLUMN)
#undef FERRUND_COPY_COLUMN
}

// ---------------------------------------------------------------- log configuration

void CLogConfigSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Every version carries the 27 columns in binding order.
    ReadBoundFields(ar, 0, 27);
}

void CLogConfigSet::ClearFields() { EmptyBoundFields(0, static_cast<size_t>(m_nFields)); }

void CLogConfigSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!m_ID.empty()) m_strKeyFilter.AddText("PRJ_ID", m_PRJ_ID).AddText("ID", m_ID);
}

// ---------------------------------------------------------------- log track

void CLogTrackSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 20);  // PRJ_ID ... FMT_HEADER_LINE_3
    // Files before 3.3 show both borders, as the column defaults do.
    if (CompareVersion("3.3", ">=")) {
        ReadExpString(ar, m_LEFT_BORDER);
        ReadExpString(ar, m_RIGHT_BORDER);
    } else {
        m_LEFT_BORDER = "Y";
        m_RIGHT_BORDER = "Y";
    }
    if (CompareVersion("10.0.0.11", ">="))
        ReadExpString(ar, m_SHOW_HEADER_BORDER);
    else
        m_SHOW_HEADER_BORDER = "Y";
}

void CLogTrackSet::ClearFields() { EmptyBoundFields(0, static_cast<size_t>(m_nFields)); }

int CLogTrackSet::GetImportMethod() { return SharedImportMethod(); }

void CLogTrackSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_ID.empty()) return;
    m_strKeyFilter.AddText("PRJ_ID", m_PRJ_ID).AddText("LOG_CONFIG_ID", m_LOG_CONFIG_ID).AddText("ID", m_ID);
}

// ---------------------------------------------------------------- layer display

void CLayerDisplaySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (!CompareVersion("9.0.0.6", ">=")) {
        EmptyBoundFields(0, 16);
        return;
    }
    // The five numbers travel before the five texts.
    ReadBoundFields(ar, 0, 6);    // PRJ_ID ... REF_ID
    // NUM1 to NUM5 sit at indexes 11-15 and TXT1 to TXT5 at 6-10; swapping these two calls would
    // read the texts into the number columns.
    ReadBoundFields(ar, 11, 16);  // NUM1 ... NUM5
    ReadBoundFields(ar, 6, 11);   // TXT1 ... TXT5
}

void CLayerDisplaySet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // Without a layer ID no key is built. With one, all five parts name the row, so the same ID
    // under another track or object type is a separate row.
    if (m_ID.empty()) return;
    // OBJ_TYPE is quoted like the texts, but the column holds a number.
    m_strKeyFilter.AddText("PRJ_ID", m_PRJ_ID)
        .AddText("LOG_CONFIG_ID", m_LOG_CONFIG_ID)
        .AddText("TRACK_ID", m_TRACK_ID)
        .AddText("ID", m_ID)
        .AddNumberText("OBJ_TYPE", m_OBJ_TYPE.m_strText);
}
