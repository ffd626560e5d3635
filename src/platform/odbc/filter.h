#pragma once
// A WHERE condition made of terms.
#include "platform/odbc/dialect.h"
#include "platform/odbc/value.h"

#include <string>
#include <vector>

// A WHERE condition built from terms; values always travel as bound parameters.
// Its text form is what a person reads: column, " = ", the value (quoted for text), joined by " AND ".
// A term with an empty value matches what the station stores for it: NULL (and, for a text, the
// empty text another writer may have left), so no empty value is ever bound.
class CFilter {
public:
    // NumberText: a number column whose key term is written quoted like a text.
    enum Kind { Text, Number, NumberText, Timestamp };
    struct Term {
        std::string column;
        Kind kind;
        std::string value;        // as written in the text form
        TIMESTAMP_STRUCT ts{};    // Timestamp terms
        std::string display;      // Timestamp terms: the text form of the value
    };

    CFilter() = default;
    CFilter& Clear();
    CFilter& AddText(const std::string& column, const std::string& value);
    CFilter& AddNumber(const std::string& column, const std::string& value);
    CFilter& AddNumberText(const std::string& column, const std::string& value);
    CFilter& AddTimestamp(const std::string& column, const TIMESTAMP_STRUCT& ts, const std::string& display);
    // A filter that matches no row ("1 = 2").
    static CFilter None();

    bool IsEmpty() const { return m_terms.empty() && !m_none; }
    bool MatchesNothing() const { return m_none; }
    const std::vector<Term>& Terms() const { return m_terms; }

    std::string ToString() const;  // the text form
    // SQL condition with "?" markers and the values to bind, in order.
    std::string ToSql(const CDialect& dialect) const;
    // Equal for filters whose ToSql is the same text (on any backend).
    std::string Shape() const;
    std::vector<SqlValue> Params() const;

    bool operator==(const std::string& text) const { return ToString() == text; }

private:
    std::vector<Term> m_terms;
    bool m_none = false;
};
