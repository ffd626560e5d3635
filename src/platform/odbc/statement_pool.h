#pragma once
// Prepared statement handles of one connection, kept between the statements that use them.
#include "platform/types.h"

#include <list>
#include <string>

// Handles prepared with a text, kept for the next statement of the same text on the connection,
// which then runs without being prepared again: a server spares a round trip to prepare it and
// another to free it, a file database the parse. A kept handle has its cursor closed and no
// parameters bound. The most recently kept come first; beyond the limit the oldest are freed.
class CStatementPool {
public:
    static constexpr size_t kLimit = 128;

    CStatementPool() = default;
    ~CStatementPool() { Clear(); }
    CStatementPool(const CStatementPool&) = delete;
    CStatementPool& operator=(const CStatementPool&) = delete;

    // A handle prepared with this text, taken out of the pool; SQL_NULL_HSTMT when none is kept.
    SQLHSTMT Take(const std::string& sql);
    void Keep(const std::string& sql, SQLHSTMT handle);
    // Frees every kept handle; before their connection goes.
    void Clear();
    size_t Size() const { return m_kept.size(); }

private:
    std::list<std::pair<std::string, SQLHSTMT>> m_kept;
};
