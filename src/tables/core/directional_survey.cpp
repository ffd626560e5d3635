#include "tables/core/directional_survey.h"

#include "db/exp_fields.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CDirSurveySet);
FERRUND_REGISTER_TABLE(CDirSurveyPointSet);

namespace {
// Column positions in binding order.
constexpr size_t kSurveyKickoffInc = 23;   // KICKOFF_INC ... TVD_ID: from 3.2
constexpr size_t kSurveyUserCalc = 37;     // USER_CALC ... USER_CALC_FROM: from 3.2.5
constexpr size_t kSurveyPrognosis = 40;    // from 12.0.0.0
constexpr size_t kPointMisrun = 15;        // from 3.2
constexpr size_t kPointPosx = 16;          // from 10.0.0.2

// Columns [from, to) that a later version added: read when the file is at least that
// version, else emptied.
void ReadFrom(CExtRecordset& set, CArchive& ar, const char* literal, size_t from, size_t to) {
    if (set.CompareVersion(literal, ">="))
        set.ReadBoundFields(ar, from, to);
    else
        set.EmptyBoundFields(from, to);
}
}  // namespace

void CDirSurveySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, kSurveyKickoffInc);  // UWI ... REMARK
    ReadFrom(*this, ar, "3.2", kSurveyKickoffInc, kSurveyUserCalc);
    ReadFrom(*this, ar, "3.2.5", kSurveyUserCalc, kSurveyPrognosis);
    if (CompareVersion("12.0.0.0", ">="))
        ReadExpString(ar, m_PROGNOSIS);
    else
        m_PROGNOSIS = "N";

    // A repaired date is not the one the survey was taken on: store none.
    if (!ValidateTimestamp(&m_SURVEY_DATE)) SetFieldNull(&m_SURVEY_DATE);
}

void CDirSurveySet::BuildKeyFilter() { BuildUwiIdKeyFilter(m_strKeyFilter, m_UWI, m_ID); }

void CDirSurveyPointSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, kPointMisrun);  // UWI ... ALIGNMENT
    ReadFrom(*this, ar, "3.2", kPointMisrun, kPointPosx);
    ReadFrom(*this, ar, "10.0.0.2", kPointPosx, kPointPosx + 1);
}

void CDirSurveyPointSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_DIR_SURVEY_ID.empty() || m_MEASURED_DEPTH.m_strText.empty()) return;
    m_strKeyFilter.AddText("UWI", m_UWI)
        .AddText("DIR_SURVEY_ID", m_DIR_SURVEY_ID)
        .AddNumber("MEASURED_DEPTH", m_MEASURED_DEPTH.m_strText);
}
