/*
 * Lays rows of values out as column-wise parameter arrays. RowsThatFit takes the longest prefix of
 * rows in which each column keeps one non-NULL kind and the arrays stay within maxBytes. Lay
 * copies that prefix into fixed-width slots with their lengths. Bind then binds each column as
 * parameter i+1, so Lay must come first. Both loops index m_columns by the positions of m_kinds,
 * so the two need one entry per column.
 */
#include "platform/odbc/column_arrays.h"

#include "platform/odbc/odbc_internal.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace {
// These are the bytes a value takes in its column's slot: none for NULL and the struct's size for
// a timestamp.
size_t Width(const SqlValue& v) {
    switch (v.kind) {
    case SqlValue::Text:
    case SqlValue::Number: return v.text.size();
    case SqlValue::Binary: return v.bytes.size();
    case SqlValue::Timestamp: return sizeof(TIMESTAMP_STRUCT);
    case SqlValue::Null: break;
    }
    return 0;
}
}  // namespace

size_t CColumnArrays::RowsThatFit(const SqlValue* first, size_t rows, size_t maxBytes) {
    const size_t n = m_kinds.size();
    // Every column starts with no kind and a width of 1, so even a column of empty values gets a
    // 1-byte slot.
    for (Column& col : m_columns) {
        col.kind = SqlValue::Null;
        col.width = 1;
    }
    for (size_t r = 0; r < rows; ++r) {
        const SqlValue* row = first + r * n;
        size_t bytes = 0;
        for (size_t c = 0; c < n; ++c) {
            const Column& col = m_columns[c];
            // A non-NULL value of another kind than the column's earlier non-NULL values ends the
            // batch before this row; a NULL matches any kind.
            if (row[c].kind != SqlValue::Null && col.kind != SqlValue::Null && row[c].kind != col.kind) return r;
            bytes += std::max(col.width, Width(row[c]));
        }
        // Every slot is as wide as its column's widest value, so the cost is the widened row times
        // the rows so far. For example, widths 4 and 10 at the third row give 14 × 3 = 42 bytes.
        // The first row is always taken, even past maxBytes.
        if (r > 0 && bytes * (r + 1) > maxBytes) return r;
        // The widths change only once the row is known to fit.
        for (size_t c = 0; c < n; ++c) {
            Column& col = m_columns[c];
            if (row[c].kind != SqlValue::Null) col.kind = row[c].kind;
            col.width = std::max(col.width, Width(row[c]));
        }
    }
    return rows;
}

size_t CColumnArrays::Lay(const SqlValue* first, size_t rows, size_t maxBytes) {
    const size_t n = m_kinds.size();
    m_rows = RowsThatFit(first, rows, maxBytes);
    for (size_t c = 0; c < n; ++c) {
        Column& col = m_columns[c];
        // A column of NULLs binds as its own kind; the others as their values do.
        if (col.kind == SqlValue::Null) col.kind = m_kinds[c];
        // This sets the width for a column of NULLs that takes Timestamp from m_kinds, whose width
        // is still 1.
        if (col.kind == SqlValue::Timestamp) col.width = sizeof(TIMESTAMP_STRUCT);
        // Row r's slot starts at r × width. A shorter value leaves the rest of its slot unwritten,
        // and its length tells the driver how much to read.
        col.data.resize(col.width * m_rows);
        col.lengths.resize(m_rows);
        for (size_t r = 0; r < m_rows; ++r) {
            const SqlValue& v = first[r * n + c];
            char* at = col.data.data() + r * col.width;
            switch (v.kind) {
            // A NULL's slot is left as it is; only the length marks it.
            case SqlValue::Null: col.lengths[r] = SQL_NULL_DATA; break;
            case SqlValue::Text:
            case SqlValue::Number:
                if (!v.text.empty()) std::memcpy(at, v.text.data(), v.text.size());
                col.lengths[r] = static_cast<SQLLEN>(v.text.size());
                break;
            case SqlValue::Binary:
                if (!v.bytes.empty()) std::memcpy(at, v.bytes.data(), v.bytes.size());
                col.lengths[r] = static_cast<SQLLEN>(v.bytes.size());
                break;
            case SqlValue::Timestamp:
                std::memcpy(at, &v.ts, sizeof v.ts);
                col.lengths[r] = sizeof v.ts;
                break;
            }
        }
    }
    return m_rows;
}

bool CColumnArrays::Bind(SQLHSTMT h) const {
    // Columns bind from the last to the first, and binding stops at the first failure. The driver
    // reads data and lengths through these pointers when the statement runs, so the arrays must
    // not change or move until then.
    for (size_t i = m_columns.size(); i-- > 0;) {
        const Column& col = m_columns[i];
        const ParameterType t = ParameterTypeOf(col.kind, col.width);
        // Column-wise arrays: each value of a column is `width` bytes after the last.
        SQLRETURN rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, t.cType, t.sqlType, t.size,
                                        t.digits, const_cast<char*>(col.data.data()), static_cast<SQLLEN>(col.width),
                                        const_cast<SQLLEN*>(col.lengths.data()));
        if (!OdbcOk(rc)) return false;
    }
    return true;
}
