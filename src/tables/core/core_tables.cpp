#include "tables/core/core_tables.h"

#include "db/exp_fields.h"

FERRUND_REGISTER_TABLE(CCoreHeaderSet);
FERRUND_REGISTER_TABLE(CCoreBoxSet);
FERRUND_REGISTER_TABLE(CCoreRowSet);

// ---------------------------------------------------------------- core header

void CCoreHeaderSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    if (CompareVersion("5.2.0", ">=")) {
        ReadExpString(ar, m_UWI);
        ReadExpString(ar, m_LOGGED_BY);
        ReadExpString(ar, m_TOP_DEPTH);
        ReadExpString(ar, m_BASE_DEPTH);
        ReadExpString(ar, m_ON_DEPTH_REMARK);
        ReadExpString(ar, m_SLABBED);
        ReadExpString(ar, m_QA);
        ReadExpString(ar, m_REMARKS);
        // The date was added after the remarks; older records leave it (and the columns after
        // it) as the row has them.
        if (CompareVersion("7.1.0.0", ">=")) ReadExpTimestamp(ar, m_CORE_DATE);
        if (CompareVersion("10.0.0.0", ">=")) {
            ReadExpString(ar, m_TOTAL_CORE_RECOV);
            ReadExpString(ar, m_CALC_CORE_RECOV);
            ReadExpString(ar, m_CASING_DEPTH);
            ReadExpString(ar, m_WELL_LEASE);
            ReadExpString(ar, m_LABORATORY);
            ReadExpString(ar, m_PROJECT);
        }
    } else {
        // Records before 5.2.0 carry nothing: every column but the date is emptied.
        EmptyBoundFields(0, 1);   // UWI
        EmptyBoundFields(2, 15);  // LOGGED_BY ... PROJECT
    }
    if (!ValidateTimestamp(&m_CORE_DATE)) SetFieldNull(&m_CORE_DATE);
}

// A well has a header for each cored interval.
void CCoreHeaderSet::BuildKeyFilter() { BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "TOP_DEPTH", m_TOP_DEPTH); }

// ---------------------------------------------------------------- core boxes and rows

void CCoreBoxSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // UWI ... ROW_NUMBER in column order, from 7.0 on; older records carry none of them.
    if (CompareVersion("7.0", ">="))
        ReadBoundFields(ar, 0, 6);
    else
        EmptyBoundFields(0, 6);
}

void CCoreBoxSet::BuildKeyFilter() {
    BuildUwiKeyFilter(m_strKeyFilter, m_UWI);
    // The reader sets a number's text only, so the value is taken from the text as it is now;
    // an empty depth counts as 0 and so still names the depth: the box stored without one.
    // The box number is no part of the key: a file that numbers a core's boxes afresh edits the
    // boxes at their depths instead of adding new ones beside them.
    double top = 0;
    ParseLeadingDouble(m_CORE_TOP_DEPTH.m_strText, top);
    if (top < 0) return;
    if (m_UWI.empty()) {
        // A depth alone would find another well's box and write over it: such a record finds no
        // row and is added.
        m_strKeyFilter = CFilter::None();
        return;
    }
    m_strKeyFilter.AddNumber("CORE_TOP_DEPTH", m_CORE_TOP_DEPTH.m_strText);
}

void CCoreRowSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // UWI ... ROW_BASE_DEPTH in column order, from 7.0 on; older records carry none of them.
    if (CompareVersion("7.0", ">="))
        ReadBoundFields(ar, 0, 8);
    else
        EmptyBoundFields(0, 8);
}

// A row is named by its core, box and row number within the well.
void CCoreRowSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "CORE_NUMBER", m_CORE_NUMBER, "BOX_NUMBER", m_BOX_NUMBER, "ROW_NUMBER",
                          m_ROW_NUMBER);
}
