/*
 * A list of prepared statement handles, newest first, each paired with its text; Take hands a
 * match out and removes it, and Keep adds one and trims the list.
 */
#include "platform/odbc/statement_pool.h"

#include <algorithm>

SQLHSTMT CStatementPool::Take(const std::string& sql) {
    auto it = std::find_if(m_kept.begin(), m_kept.end(), [&sql](const auto& kept) { return kept.first == sql; });
    if (it == m_kept.end()) return SQL_NULL_HSTMT;
    const SQLHSTMT handle = it->second;
    // Erased on taking, so the pool never hands the same handle to two statements.
    m_kept.erase(it);
    return handle;
}

void CStatementPool::Keep(const std::string& sql, SQLHSTMT handle) {
    m_kept.emplace_front(sql, handle);
    while (m_kept.size() > kLimit) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_kept.back().second);
        m_kept.pop_back();
    }
}

void CStatementPool::Clear() {
    for (const auto& kept : m_kept) SQLFreeHandle(SQL_HANDLE_STMT, kept.second);
    m_kept.clear();
}
