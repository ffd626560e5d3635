#pragma once
// Rows laid out column by column for one run of a one-row statement over parameter arrays: each
// column's values side by side, each in the room of the column's longest.
#include "platform/odbc/value.h"

#include <sql.h>

#include <vector>

class CColumnArrays {
public:
    // kinds: one per value of a row, the type a column of NULLs binds as.
    explicit CColumnArrays(std::vector<SqlValue::Kind> kinds) : m_kinds(std::move(kinds)), m_columns(m_kinds.size()) {}

    // Lays out as many of `rows` rows (a row's values together) as fit: all of a column's values
    // must be of one kind, and the arrays take at most `maxBytes` unless a single row needs more.
    // Answers the rows laid out, at least one.
    size_t Lay(const SqlValue* first, size_t rows, size_t maxBytes);
    size_t Rows() const { return m_rows; }
    // Binds the arrays to the statement's parameters, last to first; false where the driver refuses one.
    bool Bind(SQLHSTMT h) const;

private:
    struct Column {
        SqlValue::Kind kind = SqlValue::Null;
        size_t width = 0;
        std::vector<char> data;
        std::vector<SQLLEN> lengths;
    };
    // Rows from the first whose values keep each column to one kind and fit the bytes allowed.
    size_t RowsThatFit(const SqlValue* first, size_t rows, size_t maxBytes);

    std::vector<SqlValue::Kind> m_kinds;
    std::vector<Column> m_columns;
    size_t m_rows = 0;
};
