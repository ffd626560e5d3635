#include "platform/odbc/row_batch.h"

#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"

#include <algorithm>
#include <utility>

CRowBatch::CRowBatch(CDatabase& db, std::string head, std::vector<SqlValue::Kind> kinds, size_t rows, std::string tail,
                     ResultRow onResult)
    : m_db(db), m_head(std::move(head)), m_tail(std::move(tail)), m_kinds(std::move(kinds)), m_onResult(std::move(onResult)) {
    size_t columns = std::max<size_t>(1, m_kinds.size());
    m_capacity = std::clamp<size_t>(kMaxParameters / columns, 1, std::max<size_t>(rows, 1));
    m_values.resize(m_capacity * columns);
}

CRowBatch::~CRowBatch() { m_db.ClearPending(this); }

SqlValue* CRowBatch::NextRow() {
    m_db.SetPending(this);
    return &m_values[m_rows * m_kinds.size()];
}

void CRowBatch::RowStored() {
    if (++m_rows == m_capacity) Send();
}

void CRowBatch::Discard() {
    m_db.ClearPending(this);
    m_rows = 0;
}

CStatement& CRowBatch::StatementFor(size_t rows) {
    std::unique_ptr<CStatement>& st = m_statements[rows];
    if (!st) {
        std::string row = "(";
        for (size_t c = 0; c < m_kinds.size(); ++c) row += c ? ", ?" : "?";
        row += ")";
        std::string sql = m_head;
        sql.reserve(m_head.size() + m_firstRow.size() + rows * (row.size() + 2) + m_tail.size());
        for (size_t r = 0; r < rows; ++r) sql += (r ? ", " : "") + (r == 0 && !m_firstRow.empty() ? m_firstRow : row);
        sql += m_tail;
        st = std::make_unique<CStatement>(m_db);
        st->Prepare(sql);
        st->SetNullKinds(m_kinds);
    }
    return *st;
}

void CRowBatch::Run(size_t rows, const SqlValue* first) {
    CStatement& st = StatementFor(rows);
    st.Execute(first, rows * m_kinds.size());
    if (m_afterRun) m_afterRun(rows);
    if (!m_onResult) return;
    size_t answered = 0;
    for (; st.Fetch(); ++answered) m_onResult(st);
    st.CloseCursor();
    // Every row answers for itself: one that another session changed or deleted meanwhile does not.
    if (answered < rows) ThrowNoted(CDBException(kTextChangedMeanwhile, kStateChangedMeanwhile));
}

void CRowBatch::Send() {
    m_db.ClearPending(this);
    size_t rows = std::exchange(m_rows, 0);
    size_t columns = m_kinds.size();
    for (size_t done = 0; done < rows;) {
        size_t n = std::min(m_capacity, rows - done);
        const SqlValue* first = &m_values[done * columns];
        try {
            Run(n, first);
        } catch (const CDBException& batch) {
            if (n == 1) throw;
            // The rows one by one, so the error is the failing row's own, as the driver words it.
            for (size_t r = 0; r < n; ++r) {
                try {
                    Run(1, first + r * columns);
                } catch (const CDBException& row) {
                    // After an error some servers refuse every statement until the rollback.
                    if (row.m_strSqlState == "25P02") throw batch;
                    throw;
                }
            }
        }
        done += n;
    }
}
