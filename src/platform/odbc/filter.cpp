/*
 * Builds an AND of column-equals-value terms and renders it two ways. ToString writes the values
 * into the text; ToSql writes "?" markers, with Params giving their values in the same order and
 * Shape a key of the names and term forms that text depends on. An empty value is matched as NULL,
 * a text also as '', and takes no parameter. None() gives a filter that matches no row; Clear
 * empties the terms and drops that state.
 */
#include "platform/odbc/filter.h"

#include "platform/odbc/odbc_internal.h"

CFilter& CFilter::Clear() {
    m_terms.clear();
    m_none = false;
    return *this;
}

CFilter& CFilter::AddText(const std::string& column, const std::string& value) {
    m_terms.push_back({column, Text, value, {}, {}});
    return *this;
}

CFilter& CFilter::AddNumber(const std::string& column, const std::string& value) {
    m_terms.push_back({column, Number, value, {}, {}});
    return *this;
}

CFilter& CFilter::AddNumberText(const std::string& column, const std::string& value) {
    m_terms.push_back({column, NumberText, value, {}, {}});
    return *this;
}

CFilter& CFilter::AddTimestamp(const std::string& column, const TIMESTAMP_STRUCT& ts, const std::string& display) {
    m_terms.push_back({column, Timestamp, {}, ts, display});
    return *this;
}

CFilter CFilter::None() {
    CFilter f;
    f.m_none = true;
    return f;
}

std::string CFilter::ToString() const {
    // "1 = 2" is never true, so a None filter matches nothing whatever terms were added later.
    if (m_none) return "1 = 2";
    std::string out;
    for (const Term& t : m_terms) {
        if (!out.empty()) out += " AND ";
        out += t.column + " = ";
        switch (t.kind) {
        case Text:
        // Texts and numbers kept as text are quoted, numbers go bare and timestamps as the display
        // text given to AddTimestamp.
        case NumberText: out += "'" + t.value + "'"; break;
        case Number: out += t.value; break;
        case Timestamp: out += t.display; break;
        }
    }
    return out;
}

// An empty value is stored as NULL: a term for it is no comparison with a bound value.
static bool EmptyTerm(const CFilter::Term& t) {
    return t.kind == CFilter::Timestamp ? IsZeroTimestamp(t.ts) : t.value.empty();
}

std::string CFilter::ToSql(const CDialect& dialect) const {
    if (m_none) return "1 = 2";
    std::string out;
    for (const Term& t : m_terms) {
        if (!out.empty()) out += " AND ";
        std::string id = SqlIdentifier(t.column, dialect);
        // Text A "x", text B "" and a zero timestamp C give "A = ? AND (B IS NULL OR B = '') AND C
        // IS NULL", names quoted by SqlIdentifier where reserved.
        if (!EmptyTerm(t))
            out += id + " = ?";
        else if (t.kind == Text)
            out += "(" + id + " IS NULL OR " + id + " = '')";
        else
            out += id + " IS NULL";
    }
    return out;
}

std::string CFilter::Shape() const {
    if (m_none) return "-";
    std::string out;
    for (const Term& t : m_terms) {
        out += t.column;
        // One sign per term: '=' bound, 'e' empty text, 'n' any other empty; the example above
        // gives "A=BeCn".
        out += !EmptyTerm(t) ? '=' : t.kind == Text ? 'e' : 'n';
    }
    return out;
}

std::vector<SqlValue> CFilter::Params() const {
    std::vector<SqlValue> out;
    if (m_none) return out;
    for (const Term& t : m_terms) {
        // Empty terms bind nothing, which keeps the values in step with the markers ToSql writes.
        if (EmptyTerm(t)) continue;
        switch (t.kind) {
        case Text: out.push_back(SqlValue::MakeText(t.value)); break;
        case Number:
        // A number kept as text is bound as a number, though ToString quotes it.
        case NumberText: out.push_back(SqlValue::MakeNumber(t.value)); break;
        case Timestamp: out.push_back(SqlValue::MakeTimestamp(t.ts)); break;
        }
    }
    return out;
}
