/*
 * Writes a table's rows straight through the driver, without the merge, in the ways the bench sets
 * against it: prepared multi-row INSERTs, parameter arrays, one keyed UPDATE per row, or the
 * backend's command-line loader. Each insert path deletes the table's rows inside the same
 * transaction it inserts in. LayArrays builds the arrays before a run, so RawInsertArrays spends
 * its time only preparing and executing. BulkLoad writes a script beside the CSV that ReadBack
 * produced and hands it to sqlite3 or psql through the shell.
 */
#include "bench_raw.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace bench {

// Rows that fit under the parameter cap, clamped to at least 1 and at most kRows. Zero columns
// count as one, and a table wider than kMaxParameters still gets one row per statement.
size_t MergeBatchRows(size_t columns) {
    return std::clamp<size_t>(CRowBatch::kMaxParameters / std::max<size_t>(columns, 1), 1, CRowBatch::kRows);
}

// Number-as-text columns bind as numbers, and every kind not listed here, text included, binds as
// Text.
SqlValue::Kind KindOf(const CFieldExchange::Column& c) {
    switch (c.kind) {
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText: return SqlValue::Number;
    case CFieldExchange::kTimestamp: return SqlValue::Timestamp;
    case CFieldExchange::kLongBinary: return SqlValue::Binary;
    default: return SqlValue::Text;
    }
}

// values holds the rows back to back, columns values per row, so its size is taken to be a
// multiple of the column count. With 250 rows and a batch of 100, statements for 100 and for 50
// rows are prepared and run 100, 100, 50.
void RawInsert(CDatabase& db, const Table& t, const std::vector<SqlValue>& values, size_t batch, const std::string& lead) {
    const Backend b = db.GetBackend();
    const size_t columns = t.columns.size();
    std::vector<SqlValue::Kind> kinds;
    std::string first = "(", row = "(";
    for (size_t c = 0; c < columns; ++c) {
        kinds.push_back(KindOf(t.columns[c]));
        // As the merge's batches do: the server types a VALUES list by its first row. A single
        // row goes as plain markers.
        first += (c ? ", " : "") + (batch > 1 ? CDialect::Of(b).TypedParameter(kinds.back()) : std::string("?"));
        row += c ? ", ?" : "?";
    }
    first += ")";
    row += ")";
    db.BeginTrans();
    db.ExecuteSQL("DELETE FROM " + t.name);
    // One prepared statement per row count. With a fixed batch only full batches and a last
    // remainder occur, so at most two are prepared.
    std::map<size_t, std::unique_ptr<CStatement>> statements;  // by row count
    auto statementFor = [&](size_t n) -> CStatement& {
        auto& st = statements[n];
        if (!st) {
            std::string sql = lead + "INSERT INTO " + t.name + " (" + ColumnList(t, b) + ") VALUES ";
            // Only the first row carries typed markers; the following rows use plain ones.
            for (size_t r = 0; r < n; ++r) sql += r ? ", " + row : first;
            st = std::make_unique<CStatement>(db);
            st->Prepare(sql);
            std::vector<SqlValue::Kind> all;
            for (size_t r = 0; r < n; ++r) all.insert(all.end(), kinds.begin(), kinds.end());
            // Every marker of the n rows gets its column's kind: the table's kinds repeated n
            // times.
            st->SetNullKinds(all);
        }
        return *st;
    };
    const size_t rows = values.size() / columns;
    for (size_t done = 0; done < rows;) {
        const size_t n = std::min(batch, rows - done);
        // The statement reads n * columns values starting at the first value of row done.
        statementFor(n).Execute(&values[done * columns], n * columns);
        done += n;
    }
    db.CommitTrans();
}

std::vector<CColumnArrays> LayArrays(const Table& t, const std::vector<SqlValue>& values, size_t batch) {
    const size_t columns = t.columns.size();
    std::vector<SqlValue::Kind> kinds;
    for (const auto& c : t.columns) kinds.push_back(KindOf(c));
    std::vector<CColumnArrays> arrays;
    for (size_t done = 0, rows = values.size() / columns; done < rows;) {
        arrays.emplace_back(kinds);
        // done advances by what Lay reports, so a short array leaves its rows to the next one.
        done += arrays.back().Lay(&values[done * columns], std::min(batch, rows - done), SIZE_MAX);
    }
    return arrays;
}

void RawInsertArrays(CDatabase& db, const Table& t, const std::vector<CColumnArrays>& arrays, const std::string& lead) {
    std::string marks;
    for (size_t c = 0; c < t.columns.size(); ++c) marks += c ? ", ?" : "?";
    db.BeginTrans();
    db.ExecuteSQL("DELETE FROM " + t.name);
    CStatement st(db);
    st.Prepare(lead + "INSERT INTO " + t.name + " (" + ColumnList(t, db.GetBackend()) + ") VALUES (" + marks + ")");
    // Each array runs in one ExecuteArrays call of the same one-row INSERT.
    for (const CColumnArrays& a : arrays) st.ExecuteArrays(a);
    db.CommitTrans();
}

// The SET list covers every column, key columns included, and the WHERE markers follow it. With
// columns A, B, C and key B, each row binds A, B, C, B, and keyAt is {1}.
void RawUpdate(CDatabase& db, const Table& t, const std::vector<SqlValue>& values, const std::string& lead) {
    Backend b = db.GetBackend();
    std::string sets, where;
    for (const auto& c : t.columns) sets += (sets.empty() ? "" : ", ") + SqlIdentifier(c.name, CDialect::Of(b)) + " = ?";
    for (const auto& k : t.key) where += (where.empty() ? "" : " AND ") + SqlIdentifier(k, CDialect::Of(b)) + " = ?";
    std::vector<size_t> keyAt;
    for (const auto& k : t.key)
        for (size_t c = 0; c < t.columns.size(); ++c)
            if (t.columns[c].name == k) keyAt.push_back(c);
    db.BeginTrans();
    CStatement st(db);
    st.Prepare(lead + "UPDATE " + t.name + " SET " + sets + " WHERE " + where);
    // Each row's values, then its key's: the key's are laid out beside them before the run.
    std::vector<SqlValue> row(t.columns.size() + keyAt.size());
    for (size_t at = 0; at < values.size(); at += t.columns.size()) {
        std::copy(values.begin() + static_cast<std::ptrdiff_t>(at),
                  values.begin() + static_cast<std::ptrdiff_t>(at + t.columns.size()), row.begin());
        // Copies each key value from its column's position into the trailing WHERE slots.
        for (size_t k = 0; k < keyAt.size(); ++k) row[t.columns.size() + k] = row[keyAt[k]];
        st.Execute(row);
    }
    db.CommitTrans();
}

namespace {
void Shell(const std::string& command) {
    // Any nonzero status from the shell throws, quoting at most the first 60 characters of the
    // command.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("bulk loader failed: " + command.substr(0, 60));
}

}  // namespace

void BulkLoad(TestDatabase& tdb, const Table& t, const std::string& csv) {
    const std::string& connect = tdb.ConnectionString();
    Backend b = tdb.Db().GetBackend();
    std::string script = csv + ".sql";
    std::ofstream out(script);
    if (b == Backend::SQLite) {
        // Straight into the table. .import would write an empty field as an empty text, not NULL:
        // the bench's rows hold no NULL.
        out << ".bail on\nBEGIN;\nDELETE FROM " << t.name << ";\n.import --csv " << csv << " " << t.name << "\nCOMMIT;\n";
        out.close();
        // The connection string's Database attribute names the SQLite file that sqlite3 opens.
        Shell("sqlite3 " + Attribute(connect, "Database") + " < " + script);
    } else {
        // 15 is the length of "search_path TO ". The schema runs from there to the next '}' in the
        // connection string.
        std::string schema = connect.substr(connect.find("search_path TO ") + 15);
        schema = schema.substr(0, schema.find('}'));
        out << "SET search_path TO " << schema << ";\nDELETE FROM " << t.name << ";\n\\copy " << t.name << " ("
            << ColumnList(t, b) << ") FROM '" << csv << "' WITH (FORMAT csv)\n";
        out.close();
        // The throwaway server's password goes through the environment, never the command line.
        setenv("PGPASSWORD", Attribute(connect, "Password").c_str(), 1);
        // -1 runs the script as one transaction, and ON_ERROR_STOP=1 makes a failing statement
        // give psql a nonzero exit, which Shell turns into an exception. -X skips the user's
        // psqlrc.
        Shell("psql -X -q -v ON_ERROR_STOP=1 -1 -h " + Attribute(connect, "Servername") + " -p " +
              Attribute(connect, "Port") + " -U " + Attribute(connect, "Username") + " -d " +
              Attribute(connect, "Database") + " -f " + script + " >/dev/null");
    }
    std::remove(script.c_str());
}


}  // namespace bench
