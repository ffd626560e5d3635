#include "platform/odbc/recordset.h"

#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"

#include <algorithm>
#include <utility>

CRecordset::CRecordset(CDatabase* db) : m_pDatabase(db) {}

CRecordset::~CRecordset() {
    try {
        Close();
    } catch (...) {
    }
}

const std::vector<CFieldExchange::Column>& CRecordset::DescribeColumns() {
    CFieldExchange fx(CFieldExchange::Describe, this);
    DoFieldExchange(&fx);
    m_columns = std::move(fx.m_columns);
    m_columnOf.clear();
    for (size_t i = 0; i < m_columns.size(); ++i) m_columnOf.emplace(m_columns[i].member, static_cast<int>(i));
    // Describing an open set must not forget which of the current row's fields are NULL.
    if (m_nullFlags.size() != m_columns.size()) m_nullFlags.assign(m_columns.size(), true);
    return m_columns;
}

int CRecordset::ColumnOf(const void* member) const {
    // Records read their columns mostly in order: the one after the last found comes first.
    size_t next = m_lastColumn + 1;
    if (next < m_columns.size() && m_columns[next].member == member) return static_cast<int>(m_lastColumn = next);
    auto it = m_columnOf.find(member);
    if (it == m_columnOf.end()) return -1;
    m_lastColumn = static_cast<size_t>(it->second);
    return it->second;
}

int CRecordset::BoundWidth(const void* member) const {
    int i = ColumnOf(member);
    if (i < 0) return 0;
    const auto& c = m_columns[static_cast<size_t>(i)];
    switch (c.kind) {
    case CFieldExchange::kText: return c.size;
    case CFieldExchange::kNumberAsText:
    case CFieldExchange::kNumber: return 255;
    default: return 0;
    }
}

void CRecordset::RunFieldExchange(CFieldExchange::Operation op, std::vector<SqlValue>* values, int target) {
    CFieldExchange fx(op, this);
    fx.m_pValues = values;
    fx.m_nTarget = target;
    DoFieldExchange(&fx);
}

void CRecordset::StoreFields(SqlValue* out) {
    CFieldExchange fx(CFieldExchange::Store, this);
    fx.m_pOut = out;
    DoFieldExchange(&fx);
}

static bool IsSelect(const std::string& sql) {
    std::string u = ToUpper(sql.substr(0, 7));
    return u.rfind("SELECT", 0) == 0;
}

// The same order of rows on every backend.
static std::string StableOrder(const std::vector<CFieldExchange::Column>& columns, const std::vector<std::string>& ids,
                               const CDialect& dialect) {
    std::string order;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (c.kind == CFieldExchange::kLongBinary) continue;
        order += order.empty() ? " ORDER BY " : ", ";
        order += dialect.OrderTerm(ids[i], c.kind == CFieldExchange::kText);
    }
    return order;
}

// Rows of keys looked up together: by key, then each key's in the stable order.
static std::string KeysOrder(const std::vector<CFieldExchange::Column>& columns, const std::vector<std::string>& ids,
                             const CDialect& dialect) {
    std::string order = StableOrder(columns, ids, dialect);
    return " ORDER BY batch_key_at" + (order.empty() ? "" : ", " + order.substr(10));
}

std::string CRecordset::SelectText(const std::string& source, bool& locator, bool ordered, const KeyJoin* keys) {
    const CDialect& dialect = m_pDatabase->Dialect();
    std::string text;
    locator = false;
    m_ids.clear();
    for (const auto& c : m_columns) m_ids.push_back(SqlIdentifier(c.name, dialect));
    m_fetchAt.clear();
    m_fetchJson.clear();
    m_fetchArrays.clear();
    if (IsSelect(source)) {
        text = source;
        m_table.clear();
    } else {
        m_table = source;
        // A set over an aggregate ("MAX(ID)") has no rows of its own to locate.
        bool aggregate = std::any_of(m_columns.begin(), m_columns.end(),
                                     [](const CFieldExchange::Column& c) { return Contains(c.name, "("); });
        std::string cols;
        bool json = false;
        auto InJson = [this](size_t i) {
            SqlValue::Kind kind = ValueKind(m_columns[i].kind);
            return kind == SqlValue::Text || kind == SqlValue::Number;
        };
        if (!aggregate && !dialect.LocatorName().empty()) {
            cols = dialect.LocatorColumn(keys ? m_table : std::string());
            locator = true;
            json = dialect.JsonRowsAlways() || m_pDatabase->HasJsonFunctions();
        }
        SQLUSMALLINT next = locator ? 2 : 1;
        m_fetchAt.assign(m_columns.size(), 0);
        if (json) {
            // Both drivers spend more on each column of a row than on its value (the SQLite one
            // copies each, psqlODBC describes each on every run): texts and numbers come in JSON
            // arrays, with the same text each column gives on its own.
            for (size_t i = 0; i < m_columns.size(); ++i)
                if (InJson(i)) m_fetchJson.push_back(i);
            for (size_t at = 0; at < m_fetchJson.size(); at += kJsonRead) {
                std::string array;
                for (size_t k = at; k < std::min(at + kJsonRead, m_fetchJson.size()); ++k)
                    array += (k > at ? ", " : "") + m_ids[m_fetchJson[k]];
                cols += ", " + dialect.JsonArray(array);
                m_fetchArrays.push_back(next++);
            }
        }
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (json && InJson(i)) continue;
            cols += (cols.empty() ? "" : ", ") + m_ids[i];
            m_fetchAt[i] = next++;
        }
        if (keys) {
            m_keyAt = next++;
            text = "SELECT " + cols + ", batch_key_at FROM " +
                   dialect.KeyRowsJoin(keys->from, m_table,
                                       keys->condition.empty() ? m_strFilter.ToSql(dialect, keys->values)
                                                               : keys->condition);
        } else {
            text = "SELECT " + cols + " FROM " + m_table;
        }
    }
    if (m_fetchAt.empty())
        for (size_t i = 0; i < m_columns.size(); ++i) m_fetchAt.push_back(static_cast<SQLUSMALLINT>(i + 1));
    if (!m_strFilter.IsEmpty() && !keys)
        text += (Contains(ToUpper(text), " WHERE ") ? " AND (" : " WHERE (") + m_strFilter.ToSql(dialect) + ")";
    if (ordered && !m_table.empty()) text += keys ? KeysOrder(m_columns, m_ids, dialect) : StableOrder(m_columns, m_ids, dialect);
    return text;
}

std::string CRecordset::KeyLocatorsText(const KeyJoin& keys, const CFilter& shape, bool ordered) const {
    const CDialect& dialect = m_pDatabase->Dialect();
    std::string text = "SELECT " + dialect.LocatorColumn(m_table) + ", batch_key_at FROM " +
                       dialect.KeyRowsJoin(keys.from, m_table,
                                           keys.condition.empty() ? shape.ToSql(dialect, keys.values) : keys.condition);
    if (ordered) text += KeysOrder(m_columns, m_ids, dialect);
    return text;
}

bool CRecordset::Open(unsigned openType, const char* sql, unsigned) {
    std::string source = sql && *sql ? std::string(sql) : GetDefaultSQL();
    std::string shape = m_strFilter.Shape();
    bool locator = m_hasLocator;
    // Opened again for rows of the same shape (another key over the same columns): the prepared
    // query runs with the new values, without describing the columns or preparing it anew.
    bool again = m_bOpen && m_select && m_pDatabase && m_pDatabase->IsOpen() && source == m_selectSource &&
                 shape == m_selectShape && m_bStableOrder == m_selectOrdered;
    if (again) {
        // Until the query has run again the set has no rows, as after closing it.
        m_bOpen = false;
        m_bBOF = m_bEOF = true;
        m_nEditMode = noMode;
        // Held-back rows go first, as closing the set sends them.
        if (m_insert) m_insert->Send();
    } else {
        if (source != m_selectSource) {
            // The statements that write rows name the table: another source needs its own.
            m_update.reset();
            m_at.reset();
            m_keyQueries.clear();
            m_kept.clear();
            if (std::unique_ptr<CRowBatch> edits = std::move(m_edits)) edits->Send();
        }
        CloseQuery();
        if (!m_pDatabase || !m_pDatabase->IsOpen()) throw CDBException("The database is not open.", "08003");
        DescribeColumns();
        std::string text = SelectText(source, locator, m_bStableOrder && !locator);
        m_select = std::make_unique<CStatement>(*m_pDatabase);
        m_select->Prepare(text);
        if (m_bStableOrder && locator) {
            m_ordered = std::make_unique<CStatement>(*m_pDatabase);
            m_ordered->Prepare(SelectText(source, locator, true));
        }
        m_orderNeeded = false;
        m_selectSource = source;
        m_selectShape = shape;
        m_selectOrdered = m_bStableOrder;
    }
    m_nOpenType = openType == useDefault ? static_cast<unsigned>(snapshot) : openType;
    std::vector<SqlValue> params = m_strFilter.IsEmpty() ? std::vector<SqlValue>{} : m_strFilter.Params();
    auto run = [&](CStatement& query) {
        // Held-back edits only touch rows the lookups pass over, so they may wait (SkipRows).
        const IPendingRows* unaffected = m_skip ? m_edits.get() : nullptr;
        // A set opened to add rows matches none: the query need not run, but what it would send
        // ahead of itself goes as ever.
        const bool none = m_strFilter.MatchesNothing();
        if (none && (unaffected == nullptr || m_pDatabase->Pending() != unaffected)) m_pDatabase->SendPending();
        if (!none) query.Execute(params.data(), params.size(), unaffected);
        m_cursor = &query;
        m_exhausted = none;
        m_bBOF = m_bEOF = false;
        MoveNext();
    };
    m_bOpen = true;
    m_locator = SqlValue{};
    m_hasLocator = locator;
    // The order shows only when two rows are read: a key that finds one row (the common case) is
    // read without sorting, and once a key of this shape finds more, the ordered query runs.
    if (m_ordered && !m_orderNeeded) {
        run(*m_select);
        if (!m_bEOF) {
            SqlValue next;
            if (NextLocator(next)) {
                m_orderNeeded = true;
                run(*m_ordered);
            } else {
                m_exhausted = true;
            }
        }
    } else {
        run(m_ordered ? *m_ordered : *m_select);
    }
    m_bBOF = m_bEOF;
    return true;
}

bool CRecordset::NextLocator(SqlValue& locator) {
    while (!m_exhausted && m_cursor->Fetch()) {
        m_cursor->GetText(1, locator);
        if (!(m_skip && m_skip(locator))) return true;
    }
    m_exhausted = true;
    return false;
}

void CRecordset::FetchCurrent() {
    ReadRow();
    m_rowRead = true;
    // Without a locator an edit finds its row by the values it had.
    if (!m_hasLocator) m_original = m_fetched;
    RunFieldExchange(CFieldExchange::Fetch, &m_fetched);
}

void CRecordset::ReadRow() {
    m_fetched.resize(m_columns.size());
    for (size_t a = 0; a < m_fetchArrays.size(); ++a) {
        m_cursor->GetText(m_fetchArrays[a], m_fetchedJson);
        m_jsonTargets.clear();
        for (size_t k = a * kJsonRead; k < std::min((a + 1) * kJsonRead, m_fetchJson.size()); ++k)
            m_jsonTargets.push_back(&m_fetched[m_fetchJson[k]]);
        ReadJsonRow(m_fetchedJson.text, m_jsonTargets);
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // The locator, when there is one, is the first column and has been read already.
        SQLUSMALLINT col = m_fetchAt[i];
        if (col == 0) continue;
        switch (m_columns[i].kind) {
        case CFieldExchange::kTimestamp: m_fetched[i] = m_cursor->GetTimestamp(col); break;
        case CFieldExchange::kLongBinary: m_fetched[i] = m_cursor->GetBinary(col); break;
        default: m_cursor->GetText(col, m_fetched[i]); break;
        }
    }
}

void CRecordset::MoveNext() {
    if (!m_bOpen) throw CDBException("The recordset is not open.", "HY010");
    if (m_bEOF) throw CDBException("Attempt to move past the end of the recordset.", "HY109");
    if (m_hasLocator) {
        if (NextLocator(m_locator)) {
            FetchCurrent();
            return;
        }
    } else if (!m_exhausted && m_cursor->Fetch()) {
        FetchCurrent();
        return;
    }
    m_exhausted = true;
    m_bEOF = true;
}

bool CRecordset::RestLocators(const std::function<void(const SqlValue&)>& each, size_t most) {
    if (!m_bOpen || m_bEOF || !m_hasLocator) return false;
    SqlValue locator;
    for (size_t n = 0; n < most; ++n) {
        if (!NextLocator(locator)) return false;
        each(locator);
    }
    if (!NextLocator(locator)) return false;
    // The query is left unread; the current row stays current.
    m_exhausted = true;
    return true;
}

bool CRecordset::OpenAt(const SqlValue& locator) {
    if (!m_bOpen && !m_select) throw CDBException("The recordset is not open.", "HY010");
    if (!m_hasLocator || m_table.empty()) throw CDBException("The recordset cannot locate rows.", "HY000");
    if (!m_at.statement) {
        // The same columns as the set's query, so the row is read the same way.
        CFilter filter = std::exchange(m_strFilter, CFilter());
        bool located = false;
        std::string text = SelectText(m_table, located, false);
        m_strFilter = std::move(filter);
        Prepared(m_at, text + " WHERE " + m_pDatabase->Dialect().LocatorCondition());
    }
    m_bOpen = true;
    m_nEditMode = noMode;
    // Held-back rows are rows the section wrote, never the one asked for.
    m_at.statement->Execute(&locator, 1, m_skip ? m_edits.get() : nullptr);
    m_cursor = m_at.statement.get();
    m_exhausted = false;
    m_bBOF = m_bEOF = false;
    MoveNext();
    m_bBOF = m_bEOF;
    return !m_bEOF;
}

void CRecordset::SetBatchedEdits(bool on, std::function<void(const SqlValue&)> moved) {
    if (m_edits) {
        std::unique_ptr<CRowBatch> edits = std::move(m_edits);
        edits->Send();
    }
    m_bBatchEdits = on;
    m_moved = std::move(moved);
}

void CRecordset::Close() {
    m_update.reset();
    m_at.reset();
    m_exists.reset();
    m_keyQueries.clear();
    m_kept.clear();
    CloseQuery();
    // Held-back edits go last: nothing read after them depends on them but what comes next.
    if (std::unique_ptr<CRowBatch> edits = std::move(m_edits)) edits->Send();
}

void CRecordset::CloseQuery() {
    std::unique_ptr<CRowBatch> insert = std::move(m_insert);
    m_cursor = nullptr;
    m_select.reset();
    m_ordered.reset();
    m_selectSource.clear();
    m_selectShape.clear();
    m_bOpen = false;
    m_bBOF = m_bEOF = true;
    m_nEditMode = noMode;
    // Rows still held back go now; the set is closed whether or not they arrive.
    if (insert) insert->Send();
}

CStatement& CRecordset::Prepared(PreparedStatement& kept, const std::string& sql) {
    if (!kept.statement || kept.sql != sql) {
        kept.statement.reset();
        auto st = std::make_unique<CStatement>(*m_pDatabase);
        st->Prepare(sql);
        kept = {std::move(st), sql};
    }
    return *kept.statement;
}

void CRecordset::SetFieldNull(void* field, bool null) {
    if (m_columns.empty()) DescribeColumns();
    if (field == nullptr) {
        m_nullFlags.assign(m_columns.size(), null);
        if (null) RunFieldExchange(CFieldExchange::Reset, nullptr, -1);
        return;
    }
    int i = ColumnOf(field);
    if (i < 0) return;
    m_nullFlags[static_cast<size_t>(i)] = null;
    // A NULL field holds its empty value, which is what gets written.
    if (null) RunFieldExchange(CFieldExchange::Reset, nullptr, i);
}

bool CRecordset::IsFieldNull(const void* field) const {
    int i = ColumnOf(field);
    return i >= 0 && m_nullFlags[static_cast<size_t>(i)];
}
