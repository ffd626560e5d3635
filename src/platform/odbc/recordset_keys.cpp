#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"
#include "platform/odbc/recordset.h"

#include <cstdlib>
#include <utility>

namespace {
// The keys' values as one JSON array of arrays of texts, in the keys' order.
SqlValue KeysAsJson(const std::vector<const CFilter*>& keys) {
    SqlValue json = SqlValue::MakeText("[");
    for (size_t k = 0; k < keys.size(); ++k) {
        json.text += k ? ",[" : "[";
        std::vector<SqlValue> values = keys[k]->Params();
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) json.text += ',';
            AppendJson(json.text, values[i]);
        }
        json.text += ']';
    }
    json.text += ']';
    return json;
}
}  // namespace

bool CRecordset::LookUpKeys(const std::vector<const CFilter*>& keys,
                            const std::function<bool(size_t, const SqlValue&)>& each, bool values) {
    if (!m_bOpen && !m_select) throw CDBException("The recordset is not open.", "HY010");
    if (keys.empty()) return true;
    const CDialect& dialect = m_pDatabase->Dialect();
    if (!m_hasLocator || m_table.empty() || keys[0]->IsEmpty() || keys[0]->MatchesNothing()) return false;
    if (!dialect.JsonRowsAlways() && !m_pDatabase->HasJsonFunctions()) return false;
    // A date travels as a structure the drivers convert themselves: such keys go one at a time.
    std::vector<SqlValue::Kind> kinds;
    for (const SqlValue& value : keys[0]->Params()) {
        if (value.kind != SqlValue::Text && value.kind != SqlValue::Number) return false;
        kinds.push_back(value.kind);
    }
    KeyJoin join{dialect.KeyRows(kinds), {}, {}};
    if (join.from.empty()) return false;
    for (size_t i = 0; i < kinds.size(); ++i) join.values.push_back("batch_key_" + std::to_string(i + 1));

    // As for Open, the order shows only where a key finds two rows: most keys find one, and
    // sorting every row of the batch by every column costs as much as finding them. The keys
    // that find more are read again, ordered.
    struct First {
        SqlValue locator;
        std::vector<SqlValue> values;
        size_t rows = 0;
    };
    std::vector<First> first(keys.size());
    RunKeyQuery(join, keys, false, values, [&](size_t k, const SqlValue& locator) {
        if (first[k].rows++ > 0) return;
        first[k].locator = locator;
        if (!values) return;
        ReadRow();
        first[k].values = m_fetched;
    });
    std::vector<const CFilter*> several;
    std::vector<size_t> severalAt;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (first[k].rows > 1) {
            several.push_back(keys[k]);
            severalAt.push_back(k);
        } else if (first[k].rows == 1 && each(k, first[k].locator)) {
            m_kept[first[k].locator.text] = std::move(first[k].values);
        }
    }
    if (several.empty()) return true;
    RunKeyQuery(join, several, true, values, [&](size_t k, const SqlValue& locator) {
        if (!each(severalAt[k], locator)) return;
        std::vector<SqlValue>& kept = m_kept[locator.text];
        if (!values) return;
        ReadRow();
        kept = m_fetched;
    });
    return true;
}

void CRecordset::RunKeyQuery(const KeyJoin& join, const std::vector<const CFilter*>& keys, bool ordered, bool values,
                             const std::function<void(size_t, const SqlValue&)>& each) {
    // The condition has the shape of the keys' filters, with the key rows' values for markers.
    std::string text;
    if (values) {
        CFilter filter = std::exchange(m_strFilter, *keys[0]);
        bool located = false;
        text = SelectText(m_table, located, ordered, &join);
        m_strFilter = std::move(filter);
    } else {
        text = KeyLocatorsText(join, *keys[0], ordered);
    }
    const SQLUSMALLINT keyAt = values ? m_keyAt : kLocatorsKeyAt;
    std::unique_ptr<CStatement>& query = m_keyQueries[text];
    if (!query) {
        query = std::make_unique<CStatement>(*m_pDatabase);
        query->Prepare(text);
    }
    const SqlValue json = KeysAsJson(keys);
    m_bOpen = true;
    m_nEditMode = noMode;
    m_bBOF = m_bEOF = true;
    // Held-back edits only touch rows the lookups pass over, as for Open.
    query->Execute(&json, 1, m_skip ? m_edits.get() : nullptr);
    m_cursor = query.get();
    m_exhausted = false;
    SqlValue locator, at;
    while (NextLocator(locator)) {
        m_cursor->GetText(keyAt, at);
        const size_t key = std::strtoull(at.text.c_str(), nullptr, 10);
        if (key >= keys.size()) throw CDBException("The database returned a row that cannot be read.", "HY000");
        each(key, locator);
    }
}

void CRecordset::KeepRows(const std::vector<std::string>& locators, bool values) {
    if (!m_bOpen && !m_select) throw CDBException("The recordset is not open.", "HY010");
    const CDialect& dialect = m_pDatabase->Dialect();
    if (locators.empty() || !m_hasLocator || m_table.empty()) return;
    if (!dialect.JsonRowsAlways() && !m_pDatabase->HasJsonFunctions()) return;
    KeyJoin join{dialect.KeyRows({SqlValue::Text}), {}, dialect.LocatorMatches("batch_key_1", m_table)};
    if (join.from.empty() || join.condition.empty()) return;
    // Each locator travels as a key of one text.
    std::vector<CFilter> filters;
    filters.reserve(locators.size());
    for (const std::string& locator : locators) filters.push_back(CFilter().AddText(dialect.LocatorName(), locator));
    std::vector<const CFilter*> keys;
    for (const CFilter& filter : filters) keys.push_back(&filter);
    RunKeyQuery(join, keys, false, values, [&](size_t, const SqlValue& locator) {
        std::vector<SqlValue>& kept = m_kept[locator.text];
        if (!values) return;
        ReadRow();
        kept = m_fetched;
    });
}

bool CRecordset::OpenKept(const SqlValue& locator) {
    auto it = m_kept.find(locator.text);
    if (it == m_kept.end()) return false;
    m_rowRead = !it->second.empty();
    if (m_rowRead) m_fetched = std::move(it->second);
    m_kept.erase(it);
    m_bOpen = true;
    m_nEditMode = noMode;
    // The row stands alone: the set has no further rows until it is opened again.
    m_cursor = nullptr;
    m_exhausted = true;
    m_bBOF = m_bEOF = false;
    m_locator = locator;
    if (m_rowRead) RunFieldExchange(CFieldExchange::Fetch, &m_fetched);
    return true;
}

void CRecordset::ReadCurrentRow() {
    const SqlValue locator = m_locator;
    if (!OpenAt(locator)) ThrowNoted(CDBException(kTextChangedMeanwhile, kStateChangedMeanwhile));
}

bool CRecordset::AnyRowMatches(const CFilter& filter) {
    if (!m_pDatabase || !m_pDatabase->IsOpen()) throw CDBException("The database is not open.", "08003");
    std::string sql = "SELECT 1 WHERE EXISTS (SELECT 1 FROM " + GetDefaultSQL();
    if (!filter.IsEmpty()) sql += " WHERE (" + filter.ToSql(m_pDatabase->Dialect()) + ")";
    sql += ")";
    CStatement& query = Prepared(m_exists, sql);
    const std::vector<SqlValue> params = filter.Params();
    query.Execute(params.data(), params.size());
    const bool found = query.Fetch();
    query.CloseCursor();
    return found;
}
