#include "platform/odbc/row_batch.h"

#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"
#include "platform/odbc/send_ahead.h"

#include <algorithm>
#include <utility>

CRowBatch::CRowBatch(CDatabase& db, std::string head, std::vector<SqlValue::Kind> kinds, size_t rows, std::string tail,
                     ResultRow onResult)
    : m_db(db), m_head(std::move(head)), m_tail(std::move(tail)), m_kinds(std::move(kinds)), m_onResult(std::move(onResult)) {
    size_t columns = std::max<size_t>(1, m_kinds.size());
    m_capacity = std::clamp<size_t>(kMaxParameters / columns, 1, std::max<size_t>(rows, 1));
}

CRowBatch::~CRowBatch() {
    m_db.ClearPending(this);
    // Rows on their way use these values; what they met stays for the connection's next use.
    m_db.WaitIdleQuietly();
}

SqlValue* CRowBatch::NextRow() {
    m_db.SetPending(this);
    const size_t columns = m_kinds.size();
    // The values grow with the rows held, doubling up to a statement's rows: a section of one
    // record makes room for one row, not for a whole statement's. A statement binds the values
    // again where they moved.
    std::vector<SqlValue>& values = m_values[m_fill];
    if ((m_rows + 1) * columns > values.size())
        values.resize(std::min(m_capacity, std::max<size_t>(1, 2 * m_rows)) * columns);
    return values.data() + m_rows * columns;
}

void CRowBatch::RowStored() {
    if (++m_rows < m_capacity) return;
    if (!StartAhead(m_capacity * m_kinds.size())) Send();
}

void CRowBatch::SendHeldAhead(size_t valuesPerRow) {
    if (m_rows > 0) StartAhead(m_rows * valuesPerRow);
}

bool CRowBatch::StartAhead(size_t values) {
    CSendAhead* ahead = m_onResult || m_afterRun ? nullptr : m_db.SendAhead(values);
    if (!ahead) return false;
    const Set set = m_fill;
    const size_t rows = m_rows;
    // Laid out while the set before is still on its way: its arrays, or its text, are the other
    // set's. Rows that do not all go in one text go in line, where the text is made as they go.
    if (m_inArrays && rows > 1) m_laid[set] = ArraysOf(set).Lay(m_values[set].data(), rows, kMaxArrayBytes) == rows;
    if (m_text && !(m_laid[set] = LayText(set, rows))) return false;
    try {
        AwaitSentAhead();
    } catch (...) {
        m_laid[set] = false;
        throw;
    }
    m_rows = 0;
    m_fill ^= 1;
    ahead->Start([this, set, rows] { SendRows(set, rows); });
    m_sentAhead = true;
    return true;
}

void CRowBatch::AwaitSentAhead() {
    if (std::exchange(m_sentAhead, false)) m_db.WaitSentAhead();
}

void CRowBatch::Discard() {
    m_db.ClearPending(this);
    m_rows = 0;
    // The connection drops what the rows on their way meet.
    m_sentAhead = false;
    m_laid[0] = m_laid[1] = false;
}

CStatement& CRowBatch::StatementFor(Set set, size_t rows) {
    std::unique_ptr<CStatement>& st = m_statements[set][rows];
    if (!st && rows == 1 && !m_rowSql.empty()) {
        st = std::make_unique<CStatement>(m_db);
        st->Prepare(m_rowSql);
        st->SetNullKinds(m_kinds);
    }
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

void CRowBatch::SetTextRows(std::unique_ptr<CBatchText> text, const std::string& sql, size_t rows) {
    m_text = std::move(text);
    m_textStatement = std::make_unique<CStatement>(m_db);
    m_textStatement->Prepare(sql);
    m_capacity = std::max<size_t>(rows, 1);
}

void CRowBatch::SetArrayRows(size_t rows, std::string rowSql) {
    m_inArrays = true;
    m_rowSql = std::move(rowSql);
    m_capacity = std::max<size_t>(rows, 1);
}

CColumnArrays& CRowBatch::ArraysOf(Set set) {
    if (!m_arrays[set]) m_arrays[set] = std::make_unique<CColumnArrays>(m_kinds);
    return *m_arrays[set];
}

void CRowBatch::Run(Set set, size_t rows, const SqlValue* first) {
    CStatement& st = StatementFor(set, rows);
    st.Execute(first, rows * m_kinds.size());
    Finish(st, rows);
}

void CRowBatch::RunText(Set set, const SqlValue& text, const SqlValue* first, size_t rows) {
    try {
        m_textStatement->Execute(&text, 1);
        Finish(*m_textStatement, rows);
    } catch (const CDBException& batch) {
        RepeatRowByRow(batch, set, first, rows);
    }
}

size_t CRowBatch::FillText(const SqlValue* first, size_t rows) {
    const size_t columns = m_kinds.size();
    m_text->Clear();
    while (m_text->Rows() < rows && m_text->Add(first + m_text->Rows() * columns, kMaxTextBytes)) {
    }
    return m_text->Rows();
}

bool CRowBatch::LayText(Set set, size_t rows) {
    if (FillText(m_values[set].data(), rows) < rows) return false;
    // The text of the set before is on its way in the other value; this one's was sent before that.
    m_text->SwapValue(m_laidText[set]);
    return true;
}

void CRowBatch::Finish(CStatement& st, size_t rows) {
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
    const size_t rows = std::exchange(m_rows, 0);
    AwaitSentAhead();
    SendRows(m_fill, rows);
}

void CRowBatch::SendRows(Set set, size_t rows) {
    if (m_text) return SendText(set, rows);
    // A single row goes as the same statement's plain run: a one-record section pays for no arrays.
    if (m_inArrays && rows > 1) return SendArrays(set, rows);
    for (size_t done = 0; done < rows;) {
        size_t n = std::min(m_capacity, rows - done);
        SendValues(set, &m_values[set][done * m_kinds.size()], n);
        done += n;
    }
}

void CRowBatch::SendValues(Set set, const SqlValue* first, size_t rows) {
    try {
        Run(set, rows, first);
    } catch (const CDBException& batch) {
        if (rows == 1) throw;
        RepeatRowByRow(batch, set, first, rows);
    }
}

void CRowBatch::SendText(Set set, size_t rows) {
    const size_t columns = m_kinds.size();
    if (std::exchange(m_laid[set], false)) return RunText(set, m_laidText[set], m_values[set].data(), rows);
    for (size_t done = 0; done < rows;) {
        const SqlValue* first = &m_values[set][done * columns];
        const size_t n = FillText(first, rows - done);
        if (n == 0) {
            // A value that cannot travel in the text, or a row too long for one text.
            SendValues(set, first, 1);
            ++done;
            continue;
        }
        RunText(set, m_text->Value(), first, n);
        done += n;
    }
}

void CRowBatch::SendArrays(Set set, size_t rows) {
    const size_t columns = m_kinds.size();
    CColumnArrays& arrays = ArraysOf(set);
    const bool laid = std::exchange(m_laid[set], false);
    for (size_t done = 0; done < rows;) {
        // The driver stops at a failing row and reports it as its own: the rows need no repeat.
        const size_t n = laid ? rows : arrays.Lay(&m_values[set][done * columns], rows - done, kMaxArrayBytes);
        CStatement& st = StatementFor(set, 1);
        st.ExecuteArrays(arrays);
        Finish(st, n);
        done += n;
    }
}

void CRowBatch::RepeatRowByRow(const CDBException& batch, Set set, const SqlValue* first, size_t rows) {
    // The rows one by one, so the error is the failing row's own, as the driver words it.
    for (size_t r = 0; r < rows; ++r) {
        try {
            Run(set, 1, first + r * m_kinds.size());
        } catch (const CDBException& row) {
            // After an error some servers refuse every statement until the rollback.
            if (row.m_strSqlState == "25P02") throw batch;
            throw;
        }
    }
}
