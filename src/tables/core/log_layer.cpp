#include "tables/core/log_layer.h"

#include "db/exp_fields.h"
#include "platform/settings.h"
#include "tables/core/project.h"

#include <set>

FERRUND_REGISTER_TABLE(CLogLayerSet);

namespace {

// Layer types whose layers lie across the log in a horizontal project (files from 5.0 to 8.0.0.0).
bool IsProjectDependentType(const CString& objType) {
    static const std::set<CString> codes = {
        "3",  "4",  "6",  "9",  "12", "13", "14", "15", "16", "17", "18", "19", "21", "22", "23", "24", "26",
        "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "45", "48", "50",
        "51", "52", "53", "54", "55", "56", "57", "59", "60", "61", "62", "63", "64", "65", "66"};
    return codes.count(objType) != 0;
}

// The default scale interval of old layers follows the units of the data source.
const char* DefaultScaleInterval() {
    CString name = ToUpper(AppProfile().GetProfileString("General", "Database Name", "METRIC"));
    return Contains(name, "IMPERIAL") ? "200" : "50";
}

}  // namespace

bool CLogLayerSet::IsProjectHorizontal() {
    CProjectSet project(nullptr);
    project.m_pDatabase = m_pDatabase;
    project.m_strFilter.Clear().AddText("ID", m_PRJ_ID);
    bool horizontal = false;
    if (project.Open(CRecordset::snapshot) && !project.IsBOF() && !project.IsEOF())
        horizontal = ToUpper(project.m_OBJ_TYPE) == "HORZ";
    if (project.IsOpen()) project.Close();
    return horizontal;
}

void CLogLayerSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 41);  // PRJ_ID ... UWI

    if (CompareVersion("3.2", ">="))
        ReadExpString(ar, m_SCALE_CHANGES);
    else
        m_SCALE_CHANGES = "Y";
    if (CompareVersion("3.3", ">=")) {
        ReadExpString(ar, m_POINT_INDICATOR);
        ReadExpString(ar, m_BACKUP_SCALE);
        ReadExpString(ar, m_SCALE_INTERVAL);
        ReadExpString(ar, m_SCALE_START);
    } else {
        m_POINT_INDICATOR.clear();
        m_BACKUP_SCALE = "N";
        m_SCALE_INTERVAL.SetText(DefaultScaleInterval());
        m_SCALE_START.SetText("0");
    }

    // The type code is compared as the exact text of the file.
    const CString objType = m_OBJ_TYPE.m_strText;
    if (CompareVersion("5.0", ">=")) {
        ReadExpString(ar, m_BITMASK);
        // Files up to 8.0.0.0 carry a mask of the old meaning: it is derived afresh.
        if (CompareVersion("8.0.0.0", "<=")) {
            if (IsProjectDependentType(objType))
                m_BITMASK.SetValue(IsProjectHorizontal() ? 2 : 1);
            else
                m_BITMASK.SetValue(1);
        }
    } else {
        int mask = objType == "1" ? 4 : 5;
        if (IsProjectHorizontal()) ++mask;
        m_BITMASK.SetValue(mask);
    }

    auto gated = [&](const char* literal, CString& member) {
        if (CompareVersion(literal, ">="))
            ReadExpString(ar, member);
        else
            member.clear();
    };
    auto gatedNumber = [&](const char* literal, CFixedNumber& member) {
        if (CompareVersion(literal, ">="))
            ReadExpString(ar, member);
        else
            member.m_strText.clear();
    };
    gated("5.2", m_LITHO_FACIES_ID);
    gated("5.2.0", m_PERCENT_ID);
    gated("6.0", m_GRAPHICS_ID);
    gated("7.1", m_CORE_PLUG_DATA_ID);
    gated("9.0", m_DIP_ID);
    gatedNumber("9.0", m_X_GRID_LEFT_SCALE2);
    gatedNumber("9.0", m_X_GRID_RIGHT_SCALE2);
    // The run number travels before MULTI_ID, and the visual group before the generic symbol
    // although it came later: a 10.0.0.4 or 10.0.0.5 file has the symbol but no visual group.
    gatedNumber("9.0.0.5", m_MDT_RUN_NO);
    gated("9.0.0.8", m_MULTI_ID);
    gated("10.0.0.6", m_VISUAL_GROUP_ID);
    gated("10.0.0.4", m_GENERIC_SYMBOL_ID);
    if (CompareVersion("10.0.0.13", ">="))
        ReadExpString(ar, m_DISPLAY_SCALE_LINE);
    else
        m_DISPLAY_SCALE_LINE = "Y";
    gated("2015.0.0.0", m_CORE_ANALYSIS_GROUP_ID);

    if (CompareVersion("11.0.0.0", "<") && m_OBJ_TYPE.m_strText == "26") m_FG_COLOR.SetValue(11);
}

void CLogLayerSet::ClearFields() { EmptyBoundFields(0, static_cast<size_t>(m_nFields)); }

int CLogLayerSet::GetImportMethod() { return SharedImportMethod(); }

void CLogLayerSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (m_ID.empty()) return;
    m_strKeyFilter.AddText("PRJ_ID", m_PRJ_ID)
        .AddText("LOG_CONFIG_ID", m_LOG_CONFIG_ID)
        .AddText("TRACK_ID", m_TRACK_ID)
        .AddText("ID", m_ID);
}
