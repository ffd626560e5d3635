#include "platform/odbc/recordset.h"

#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"
#include "platform/odbc/row_array_batch.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
// The locator the row a statement just wrote returned; NULL when it wrote none.
SqlValue ReturnedLocator(CStatement& st) {
    SqlValue v = st.Fetch() ? st.GetText(1) : SqlValue{};
    st.CloseCursor();
    return v;
}
}  // namespace

void CRecordset::AddNew() {
    if (!m_bOpen) throw CDBException("The recordset is not open.", "HY010");
    RunFieldExchange(CFieldExchange::Reset, nullptr);
    m_nullFlags.assign(m_columns.size(), true);
    m_nEditMode = addnew;
}

void CRecordset::Edit() {
    if (!m_bOpen) throw CDBException("The recordset is not open.", "HY010");
    if (m_bEOF || m_bBOF) throw CDBException("No current record.", "HY109");
    m_nEditMode = edit;
}

bool CRecordset::Update() {
    if (m_nEditMode == noMode) throw CDBException("Update without AddNew or Edit.", "HY010");
    if (m_table.empty()) throw CDBException("The recordset cannot be updated.", "HY000");
    m_written = SqlValue{};
    if (m_nEditMode == addnew)
        UpdateInsert();
    else if (m_hasLocator && m_bBatchEdits)
        UpdateBatchedEdit();
    else
        UpdateEdit();
    m_nEditMode = noMode;
    return true;
}

void CRecordset::UpdateInsert() {
    const bool located = m_bLocateAdded && m_hasLocator;
    if (m_insert && m_insertLocated != located) std::exchange(m_insert, nullptr)->Send();
    if (!m_insert) {
        m_insert = MakeInsertBatch(located);
        m_insertLocated = located;
    }
    StoreFields(m_insert->NextRow());
    m_insert->RowStored();
}

std::unique_ptr<CRowBatch> CRecordset::MakeInsertBatch(bool located) {
    std::string columns;
    for (size_t i = 0; i < m_ids.size(); ++i) columns += (i ? ", " : "") + m_ids[i];
    const CDialect& dialect = m_pDatabase->Dialect();
    const std::string head = dialect.KeptWriteLead() + "INSERT INTO " + m_table + " (" + columns + ") ";
    std::vector<SqlValue::Kind> kinds;
    for (const auto& c : m_columns) kinds.push_back(ValueKind(c.kind));
    size_t rows = m_bBatchInserts ? CRowBatch::kRows : 1;
    std::string returning = located ? dialect.ReturnLocator({}) : std::string();
    std::unique_ptr<CRowBatch> batch;
    if (!located || !returning.empty()) {
        CRowBatch::ResultRow onResult;
        // Each row the statement adds answers with its locator.
        if (!returning.empty()) onResult = [this](CStatement& st) {
            if (m_moved) m_moved(st.GetText(1));
        };
        batch = std::make_unique<CRowBatch>(*m_pDatabase, head + "VALUES ", kinds, rows, returning, std::move(onResult));
    } else {
        // A statement's rows take the locators after the highest one, in order, unless the highest
        // is at the end of the range or a column of the table's own is the locator. Otherwise each
        // row goes alone.
        auto highest = m_pDatabase->QueryColumn(dialect.HighestLocatorQuery(m_table));
        auto alias = m_pDatabase->QueryColumn(dialect.OwnLocatorQuery(), {SqlValue::MakeText(m_table)});
        if ((!highest.empty() && highest[0] && std::strtoll(highest[0]->c_str(), nullptr, 10) >= (1LL << 62)) ||
            (!alias.empty() && alias[0] && *alias[0] == "1"))
            rows = 1;
        batch = std::make_unique<CRowBatch>(*m_pDatabase, head + "VALUES ", kinds, rows);
        batch->SetAfterRun([this, lastQuery = dialect.LastLocatorQuery()](size_t added) {
            auto last = m_pDatabase->QueryColumn(lastQuery);
            if (last.empty() || !last[0] || !m_moved) return;
            const long long end = std::strtoll(last[0]->c_str(), nullptr, 10);
            for (long long id = end - static_cast<long long>(added) + 1; id <= end; ++id)
                m_moved(SqlValue::MakeText(std::to_string(id)));
        });
    }
    const RowsForm form = rows > 1 ? m_pDatabase->InsertForm(kinds) : RowsForm::Parameters;
    if (form == RowsForm::Text) SetRowsText(*batch, head, kinds, returning);
    // The SQLite driver stores a binary of parameter arrays changed (longer than it was), and no
    // driver answers each row of arrays: those rows go as parameters.
    if (form == RowsForm::Arrays && returning.empty() &&
        std::find(kinds.begin(), kinds.end(), SqlValue::Binary) == kinds.end())
        batch->SetArrayRows(CRowBatch::kTextRows);
    return batch;
}

// Many rows to a statement: where the backend can, they travel as one text, an array of the
// table's row type or JSON, so the statement has one expression per column rather than a
// parameter per value.
void CRecordset::SetRowsText(CRowBatch& batch, const std::string& head, const std::vector<SqlValue::Kind>& kinds,
                             const std::string& returning) {
    // A binary goes faster as a parameter of its own than as text in a batch (twice as fast on
    // PostgreSQL; SQLite's JSON cannot carry one at all).
    if (std::find(kinds.begin(), kinds.end(), SqlValue::Binary) != kinds.end()) return;
    const CDialect& dialect = m_pDatabase->Dialect();
    std::vector<std::string> names;
    for (const auto& c : m_columns) names.push_back(c.name);
    auto array = std::make_unique<CRowArrayBatch>(dialect, kinds);
    // Rows that answer with their locators go in order; the others in any.
    if (std::string source = array->Source(*m_pDatabase, m_table, names, m_ids, !returning.empty()); !source.empty())
        return batch.SetTextRows(std::move(array), head + source + returning, CRowBatch::kTextRows);
    if (!dialect.JsonRowsAlways() && !m_pDatabase->HasJsonFunctions()) return;
    auto json = std::make_unique<CJsonBatch>(dialect, kinds);
    std::string source = json->Carries() ? json->Source(*m_pDatabase, m_table, names, m_ids) : std::string();
    if (!source.empty()) batch.SetTextRows(std::move(json), head + source + returning, CRowBatch::kTextRows);
}

void CRecordset::UpdateBatchedEdit() {
    if (!m_edits) m_edits = MakeEditBatch();
    StoreEdit(m_edits->NextRow());
    m_edits->RowStored();
    m_written = m_locator;
}

void CRecordset::UpdateEdit() {
    const CDialect& dialect = m_pDatabase->Dialect();
    std::vector<SqlValue>& values = m_stored;
    values.resize(m_columns.size());
    StoreFields(values.data());
    // Where an updated row moves, its new locator comes back from the statement.
    const std::string returning = m_hasLocator ? dialect.ReturnLocator({}) : std::string();
    const bool moves = !returning.empty();
    // By locator the statement is the same every time; by values it depends on which were NULL.
    if (!m_hasLocator || !m_update.statement) {
        std::string sets;
        for (size_t i = 0; i < m_columns.size(); ++i) sets += (i ? ", " : "") + m_ids[i] + " = ?";
        std::string where;
        if (m_hasLocator) {
            where = dialect.LocatorCondition();
        } else {
            // No row locator: the row is the one whose every value is still what was fetched.
            for (size_t i = 0; i < m_columns.size(); ++i)
                where += (i ? " AND " : "") + m_ids[i] + (m_original[i].kind == SqlValue::Null ? " IS NULL" : " = ?");
        }
        Prepared(m_update, "UPDATE " + m_table + " SET " + sets + " WHERE " + where + returning);
    }
    if (m_hasLocator) {
        values.push_back(m_locator);
    } else {
        for (const SqlValue& original : m_original)
            if (original.kind != SqlValue::Null) values.push_back(original);
    }
    CStatement& st = *m_update.statement;
    st.Execute(values);
    if (moves) {
        m_locator = ReturnedLocator(st);
        if (m_locator.kind == SqlValue::Null) ThrowNoted(CDBException(kTextChangedMeanwhile, kStateChangedMeanwhile));
        m_written = m_locator;
    } else if (m_hasLocator) {
        m_written = m_locator;
    }
}



// A row of held-back edits is the locator, then the values. Where the dialect says so, a batch
// of them travels as one JSON text that the statement expands into rows and joins to the table by
// locator, so the statement is prepared once and holds one expression per column. A row the JSON
// cannot carry goes alone in the VALUES form, which is also the form where no batch can travel as
// JSON at all: there, on SQLite, whose driver prepares every statement again each time it runs at
// a cost that grows with its parameters, the texts and numbers of a row travel as short JSON
// arrays, and only dates and binaries as parameters. Each json_extract parses its whole array for
// every row, so an array holds only a few values.
std::unique_ptr<CRowBatch> CRecordset::MakeEditBatch() {
    const CDialect& dialect = m_pDatabase->Dialect();
    std::vector<SqlValue::Kind> kinds = {SqlValue::Text};
    for (const auto& c : m_columns) kinds.push_back(ValueKind(c.kind));
    const RowsForm form = m_pDatabase->EditForm(kinds);
    // Parameter arrays of the one-row statement, where no row answers and no value is a binary
    // (the SQLite driver stores a binary of parameter arrays changed).
    if (form == RowsForm::Arrays && dialect.ReturnLocator(m_table).empty() &&
        std::find(kinds.begin(), kinds.end(), SqlValue::Binary) == kinds.end())
        return MakeEditArrays();
    std::string jsonSql;
    std::unique_ptr<CJsonBatch> json;
    if (form == RowsForm::Text && (dialect.JsonRowsAlways() || m_pDatabase->HasJsonFunctions())) {
        json = std::make_unique<CJsonBatch>(dialect, kinds);
        jsonSql = json->Carries() ? JsonEditStatement(*json) : std::string();
    }
    // A library without the JSON functions: every value is a parameter.
    const bool packed = jsonSql.empty() && form != RowsForm::Parameters && m_pDatabase->HasJsonFunctions();
    m_editLocator = 0;
    kinds.resize(1);  // the VALUES row: the locator, then the parameters laid out below
    m_editSlot.assign(m_columns.size(), -1);
    m_editInJson.assign(m_columns.size(), false);
    m_editArrays.clear();
    std::string sets;
    size_t inArray = kJsonValues;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        SqlValue::Kind kind = ValueKind(m_columns[i].kind);
        std::string value;
        if (packed && (kind == SqlValue::Text || kind == SqlValue::Number)) {
            if (inArray == kJsonValues) {
                m_editArrays.push_back(static_cast<int>(kinds.size()));
                kinds.push_back(SqlValue::Text);
                inArray = 0;
            }
            m_editSlot[i] = m_editArrays.back();
            m_editInJson[i] = true;
            value = dialect.JsonElement("v.column" + std::to_string(m_editArrays.back() + 1), inArray++);
        } else {
            m_editSlot[i] = static_cast<int>(kinds.size());
            kinds.push_back(kind);
            value = "v.column" + std::to_string(kinds.size());
        }
        sets += (i ? ", " : "") + m_ids[i] + " = " + value;
    }
    std::string tail = ") AS v WHERE " + m_table + "." + dialect.LocatorName() + " = v.column1";
    CRowBatch::ResultRow onResult;
    if (std::string returning = dialect.ReturnLocator(m_table); !returning.empty()) {
        tail += returning;
        onResult = [this](CStatement& st) {
            SqlValue moved = st.GetText(1);
            if (m_moved) m_moved(moved);
        };
    }
    // A server that types a VALUES list by its first row has each value cast there to its
    // column's kind, so that every parameter reaches it as it would for the column itself.
    std::string firstRow = "(" + dialect.LocatorParameter();
    for (size_t k = 1; k < kinds.size(); ++k) firstRow += ", " + dialect.TypedParameter(kinds[k]);
    firstRow += ")";
    // JSON arrays cost the statement few parameters: more rows share one preparation.
    auto batch = std::make_unique<CRowBatch>(*m_pDatabase,
                                             dialect.KeptWriteLead() + "UPDATE " + m_table + " SET " + sets + " FROM (VALUES ",
                                             std::move(kinds), packed ? 4 * CRowBatch::kRows : CRowBatch::kRows,
                                             std::move(tail), std::move(onResult));
    batch->SetFirstRow(std::move(firstRow));
    if (!jsonSql.empty()) batch->SetTextRows(std::move(json), jsonSql, CRowBatch::kTextRows);
    return batch;
}

// The edit of one row by its locator, run over parameter arrays of the rows: the row is the
// columns' values in order, then the locator (StoreEdit writes the fields straight into it).
std::unique_ptr<CRowBatch> CRecordset::MakeEditArrays() {
    const CDialect& dialect = m_pDatabase->Dialect();
    std::vector<SqlValue::Kind> kinds;
    std::string sets;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        kinds.push_back(ValueKind(m_columns[i].kind));
        sets += (i ? ", " : "") + m_ids[i] + " = ?";
    }
    m_editLocator = static_cast<int>(kinds.size());
    kinds.push_back(SqlValue::Text);
    const std::string sql =
        dialect.KeptWriteLead() + "UPDATE " + m_table + " SET " + sets + " WHERE " + dialect.LocatorCondition();
    auto batch = std::make_unique<CRowBatch>(*m_pDatabase, std::string(), std::move(kinds), 1);
    batch->SetArrayRows(CRowBatch::kTextRows, sql);
    return batch;
}

// The edits of a JSON batch: its rows (the locator, then every column's value) joined to the
// table's rows by locator; empty where the table does not say what the dialect needs.
std::string CRecordset::JsonEditStatement(const CJsonBatch& json) {
    const CDialect& dialect = m_pDatabase->Dialect();
    std::vector<std::string> names = {dialect.LocatorName()}, ids = {"batch_locator"};
    std::string sets;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        names.push_back(m_columns[i].name);
        ids.push_back("batch_value_" + std::to_string(i + 1));
        sets += (i ? ", " : "") + m_ids[i] + " = v." + ids.back();
    }
    const std::string source = json.Source(*m_pDatabase, m_table, names, ids);
    if (source.empty()) return {};
    return dialect.KeptWriteLead() + "UPDATE " + m_table + " SET " + sets + " FROM (" + source + ") AS v WHERE " + m_table + "." +
           dialect.LocatorName() + " = v.batch_locator" + dialect.ReturnLocator(m_table);
}

void CRecordset::StoreEdit(SqlValue* row) {
    // The values in the columns' order, then the locator: the row is the fields as they stand.
    if (m_editLocator == static_cast<int>(m_columns.size())) {
        StoreFields(row);
        row[m_editLocator] = m_locator;
        return;
    }
    m_stored.resize(m_columns.size());
    StoreFields(m_stored.data());
    row[m_editLocator] = m_locator;
    for (int slot : m_editArrays) {
        row[slot].kind = SqlValue::Text;
        row[slot].text.assign("[");
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        SqlValue& param = row[m_editSlot[i]];
        if (!m_editInJson[i]) {
            param = m_stored[i];
            continue;
        }
        if (param.text.size() > 1) param.text += ',';
        AppendJson(param.text, m_stored[i]);
    }
    for (int slot : m_editArrays) row[slot].text += ']';
}
