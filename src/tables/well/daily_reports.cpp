#include "tables/well/daily_reports.h"

#include "db/utils.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CMorningReportSet);
FERRUND_REGISTER_TABLE(CGasSummarySet);
FERRUND_REGISTER_TABLE(CLithDescSummarySet);

void BuildReportDateKeyFilter(CFilter& filter, const CString& dbKind, const CString& uwi, const TIMESTAMP_STRUCT& date,
                              const char* depthColumn, const CFixedNumber& depth) {
    filter.Clear();
    CString text;
    if (!FormatDateString(date, text, "MMM DD, YYYY")) text.clear();
    if (dbKind == "ORACLE") text = CExtRecordset::ToOracleDate(text);
    if (text.empty()) return;
    bool quoted = dbKind == "SYBASE" || dbKind == "ORACLE";
    CString literal = quoted ? "'" + text + "'" : "#" + text + "#";
    // The literal names a day: the row is looked up at its midnight.
    TIMESTAMP_STRUCT day{};
    day.year = date.year;
    day.month = date.month;
    day.day = date.day;
    // A report without a depth is the day's row without one, not any of the day's rows.
    filter.AddText("UWI", uwi).AddTimestamp("REPORT_DATE", day, literal).AddNumber(depthColumn, depth.m_strText);
}

void CMorningReportSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 11);  // UWI ... REMARK
    if (CompareVersion("3.2", ">="))
        ReadBoundFields(ar, 11, 12);
    else
        m_ACCUML_COST.SetText("");
    if (CompareVersion("6.0.0.0", ">="))
        ReadBoundFields(ar, 12, 13);
    else
        m_TVD_MORNING_DEPTH.SetText("");
    // A report date that needed repair is stored as NULL, and then gives the row no key.
    NullIfRepaired(*this, m_REPORT_DATE);
}

void CMorningReportSet::BuildKeyFilter() {
    BuildReportDateKeyFilter(m_strKeyFilter, m_strDbKind, m_UWI, m_REPORT_DATE, "REPORT_DEPTH", m_REPORT_DEPTH);
}

void CGasSummarySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 21);
    NullIfRepaired(*this, m_REPORT_DATE);
}

void CGasSummarySet::BuildKeyFilter() {
    BuildReportDateKeyFilter(m_strKeyFilter, m_strDbKind, m_UWI, m_REPORT_DATE, "TOP_DEPTH", m_TOP_DEPTH);
}

void CLithDescSummarySet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 5);
    NullIfRepaired(*this, m_REPORT_DATE);
}

void CLithDescSummarySet::BuildKeyFilter() {
    BuildReportDateKeyFilter(m_strKeyFilter, m_strDbKind, m_UWI, m_REPORT_DATE, "TOP_DEPTH", m_TOP_DEPTH);
}
