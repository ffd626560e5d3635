/*
 * Builds loaders that write a table's rows through SQLite's C API or libpq instead of the driver.
 * Values lays out the rows, For picks SqliteRows on SQLite and PgCopy on any other backend, and
 * MergeStatement builds PgRowArrays on PostgreSQL only. Each constructor connects and prepares all
 * its data, so Run does only the timed work: it begins a transaction, deletes the rows, writes the
 * new ones and commits. The loaders keep references to the Table, and SqliteRows also to the value
 * vector, so both must outlive the loader.
 */
#include "bench_limit.h"

#include "bench_raw.h"
#include "platform/odbc/row_array_batch.h"
#include "platform/odbc/row_batch.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace bench {

// Row-major: the value of row r, column c sits at index r * columns + c. With 3 columns and 2 rows
// that gives 6 values, and row 1, column 2 is at index 5.
std::vector<SqlValue> Values(const Table& t, int rows, int generation) {
    std::vector<SqlValue> out;
    out.reserve(static_cast<size_t>(rows) * t.columns.size());
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < t.columns.size(); ++c) out.push_back(Value(t, c, r, generation));
    return out;
}

namespace {

// One prepared INSERT bound per row, as a program that links the library writes rows. Its
// settings are the driver connection's: the same synchronous writes and page cache.
class SqliteRows : public LimitLoader {
public:
    SqliteRows(TestDatabase& tdb, const Table& t, const std::vector<SqlValue>& rows)
        : m_table(t), m_columns(t.columns.size()), m_rows(rows) {
        CDatabase& db = tdb.Db();
        // The driver connection's setting is read before the second connection opens, so both
        // write with the same durability. at(0) throws std::out_of_range if the query returns no
        // row.
        const auto sync = db.QueryColumn("PRAGMA synchronous");
        if (sqlite3_open_v2(Attribute(tdb.ConnectionString(), "Database").c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("sqlite3_open_v2 failed");
        // The driver's connection holds the same file open, so a lock held by it is waited on for
        // up to 5 seconds rather than failing at once.
        sqlite3_busy_timeout(m_db, 5000);
        // A null setting falls back to 2.
        Exec("PRAGMA synchronous = " + sync.at(0).value_or("2"));
        Exec(db.Dialect().PageCacheSize());
        std::string markers;
        // One marker per column; for 3 columns this gives "?, ?, ?".
        for (size_t c = 0; c < m_columns; ++c) markers += c ? ", ?" : "?";
        const std::string sql = "INSERT INTO " + t.name + " (" + ColumnList(t, Backend::SQLite) + ") VALUES (" + markers + ")";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_insert, nullptr) != SQLITE_OK) Fail("prepare");
        // Dates as the driver stores them: their text, laid out beside the other values.
        for (const SqlValue& v : rows)
            if (v.kind == SqlValue::Timestamp) m_dates.push_back(db.Dialect().TimestampText(v.ts));
    }
    ~SqliteRows() override {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    std::string Name() const override { return "sqlite3 API"; }

    void Run() override {
        Exec("BEGIN");
        Exec("DELETE FROM " + m_table.name);
        size_t date = 0;
        // Each step of at covers one row of m_columns values, so the vector's size must be a whole
        // number of rows.
        for (size_t at = 0; at < m_rows.size(); at += m_columns) {
            for (size_t c = 0; c < m_columns; ++c) {
                const SqlValue& v = m_rows[at + c];
                const int i = static_cast<int>(c + 1);
                int rc = SQLITE_OK;
                switch (v.kind) {
                case SqlValue::Null: rc = sqlite3_bind_null(m_insert, i); break;
                case SqlValue::Timestamp: {
                    const std::string& text = m_dates[date++];
                    // SQLITE_STATIC does not copy the text. It is valid because m_dates and the
                    // caller's rows outlive the step that reads it.
                    rc = sqlite3_bind_text(m_insert, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
                    break;
                }
                case SqlValue::Binary:
                    rc = sqlite3_bind_blob(m_insert, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                    break;
                default: rc = sqlite3_bind_text(m_insert, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
                }
                if (rc != SQLITE_OK) Fail("bind");
            }
            if (sqlite3_step(m_insert) != SQLITE_DONE) Fail("insert");
            // The reset lets the statement be stepped again. Each column is bound anew for every
            // row, so no earlier binding carries over.
            sqlite3_reset(m_insert);
        }
        Exec("COMMIT");
    }

private:
    void Exec(const std::string& sql) {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    [[noreturn]] void Fail(const std::string& what) {
        // Only the first 40 characters of the statement go into the message, which keeps a long
        // INSERT from flooding it.
        throw std::runtime_error("sqlite3 " + what.substr(0, 40) + ": " + sqlite3_errmsg(m_db));
    }

    const Table& m_table;
    size_t m_columns;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    const std::vector<SqlValue>& m_rows;
    std::vector<std::string> m_dates;
};

// A libpq connection to the test database, the driver connection's schema first.
class PgLoader : public LimitLoader {
public:
    explicit PgLoader(TestDatabase& tdb) {
        const std::string& connect = tdb.ConnectionString();
        // The schema is the text after "search_path TO " (15 characters) up to the next '}'. For
        // "...search_path TO bench_1}..." it is "bench_1".
        std::string schema = connect.substr(connect.find("search_path TO ") + 15);
        schema = schema.substr(0, schema.find('}'));
        const char* keys[] = {"host", "port", "user", "password", "dbname", "options", nullptr};
        const std::string values[] = {Attribute(connect, "Servername"), Attribute(connect, "Port"),
                                      Attribute(connect, "Username"),   Attribute(connect, "Password"),
                                      Attribute(connect, "Database"),   "-c search_path=" + schema};
        // libpq takes null-terminated arrays of C strings. They point into values, which lives
        // until PQconnectdbParams returns.
        const char* v[] = {values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(),
                           values[4].c_str(), values[5].c_str(), nullptr};
        m_conn = PQconnectdbParams(keys, v, 0);
        if (PQstatus(m_conn) != CONNECTION_OK) Fail("connect");
    }
    ~PgLoader() override { PQfinish(m_conn); }

protected:
    void Exec(const std::string& sql, ExecStatusType expected) {
        if (!PQsendQuery(m_conn, sql.c_str())) Fail(sql);
        // For COPY only the first result is read, and it must report COPY_IN. The connection is
        // then left in copy mode for PQputCopyData.
        if (expected == PGRES_COPY_IN) {
            PGresult* r = PQgetResult(m_conn);
            const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
            PQclear(r);
            if (!ok) Fail(sql);
            return;
        }
        Result(expected);
    }
    // The statement's results, until there are none.
    void Result(ExecStatusType expected) {
        bool ok = true;
        // PQgetResult returns null once the command is finished. Draining every result is required
        // before the next query can be sent; one result with the wrong status fails the whole
        // command.
        while (PGresult* r = PQgetResult(m_conn)) {
            ok = ok && PQresultStatus(r) == expected;
            PQclear(r);
        }
        if (!ok) Fail("statement");
    }
    [[noreturn]] void Fail(const std::string& what) {
        throw std::runtime_error("libpq " + what.substr(0, 40) + ": " + PQerrorMessage(m_conn));
    }

    PGconn* m_conn = nullptr;
};

// The rows in COPY's text format, sent in one COPY.
class PgCopy : public PgLoader {
public:
    PgCopy(TestDatabase& tdb, const Table& t, const std::vector<SqlValue>& rows) : PgLoader(tdb), m_table(t) {
        const CDialect& dialect = tdb.Db().Dialect();
        const size_t columns = t.columns.size();
        for (size_t i = 0; i < rows.size(); ++i) {
            const SqlValue& value = rows[i];
            switch (value.kind) {
            // \N is COPY's text marker for NULL.
            case SqlValue::Null: m_data += "\\N"; break;
            case SqlValue::Timestamp: Escape(dialect.TimestampText(value.ts)); break;
            case SqlValue::Binary: Escape(dialect.BinaryText(value.bytes)); break;
            default: Escape(value.text);
            }
            // A tab separates values and a new line ends each row. With 3 columns, indexes 0 and 1
            // get a tab and index 2 a new line.
            m_data += (i + 1) % columns ? '\t' : '\n';
        }
        m_copy = "COPY " + t.name + " (" + ColumnList(t, Backend::PostgreSQL) + ") FROM STDIN";
    }
    std::string Name() const override { return "libpq COPY"; }

    void Run() override {
        Exec("BEGIN", PGRES_COMMAND_OK);
        Exec("DELETE FROM " + m_table.name, PGRES_COMMAND_OK);
        Exec(m_copy, PGRES_COPY_IN);
        // The data goes in 1 MiB pieces, so each length fits the int that PQputCopyData takes.
        constexpr size_t kChunk = 1 << 20;
        for (size_t at = 0; at < m_data.size(); at += kChunk)
            if (PQputCopyData(m_conn, m_data.data() + at, static_cast<int>(std::min(kChunk, m_data.size() - at))) != 1)
                Fail("copy data");
        if (PQputCopyEnd(m_conn, nullptr) != 1) Fail("copy end");
        // After the end of the copy, the COPY command's own result must be COMMAND_OK.
        Result(PGRES_COMMAND_OK);
        Exec("COMMIT", PGRES_COMMAND_OK);
    }

private:
    // COPY's text format: a backslash, tab, new line or carriage return escaped.
    void Escape(const std::string& text) {
        for (char c : text) {
            switch (c) {
            case '\\': m_data += "\\\\"; break;
            case '\t': m_data += "\\t"; break;
            case '\n': m_data += "\\n"; break;
            case '\r': m_data += "\\r"; break;
            default: m_data += c;
            }
        }
    }

    const Table& m_table;
    std::string m_data, m_copy;
};

// The merge's own statement for a batch of inserted rows (an array of the table's row type,
// expanded), its texts written before it is timed: what the server spends on the merge's rows
// with no client work at all.
class PgRowArrays : public PgLoader {
public:
    PgRowArrays(TestDatabase& tdb, const Table& t, const std::vector<SqlValue>& rows) : PgLoader(tdb), m_table(t) {
        CDatabase& db = tdb.Db();
        std::vector<SqlValue::Kind> kinds;
        std::vector<std::string> names, ids;
        for (const auto& c : t.columns) {
            kinds.push_back(KindOf(c));
            names.push_back(c.name);
            ids.push_back(SqlIdentifier(c.name, db.Dialect()));
        }
        CRowArrayBatch batch(db.Dialect(), kinds);
        // The statement reads its rows from one marker. Swapping that '?' for $1 lets
        // PQsendQueryParams pass each batch text as its single parameter.
        std::string source = batch.Source(db, t.name, names, ids, false);
        if (source.empty()) throw std::runtime_error("no row-array statement for " + t.name);
        source.replace(source.find('?'), 1, "$1");
        m_sql = "INSERT INTO " + t.name + " (" + ColumnList(t, Backend::PostgreSQL) + ") " + source;
        const size_t columns = t.columns.size();
        // done advances by the rows the last batch took, times the column count, so it always
        // points at the start of the next row not yet batched.
        for (size_t done = 0; done < rows.size(); done += batch.Rows() * columns) {
            batch.Clear();
            // The batch grows until the rows run out, Add refuses a row (by the byte limit, among
            // others), or kTextRows rows are in it.
            while (done + batch.Rows() * columns < rows.size() &&
                   batch.Add(&rows[done + batch.Rows() * columns], CRowBatch::kMaxTextBytes) &&
                   batch.Rows() < CRowBatch::kTextRows) {
            }
            // An empty batch would leave done unchanged and loop forever, so it is an error.
            if (batch.Rows() == 0) throw std::runtime_error("a row the row-array statement cannot carry");
            m_texts.push_back(batch.Value().text);
        }
    }
    std::string Name() const override { return "libpq row arrays"; }

    void Run() override {
        Exec("BEGIN", PGRES_COMMAND_OK);
        Exec("DELETE FROM " + m_table.name, PGRES_COMMAND_OK);
        for (const std::string& text : m_texts) {
            const char* values[] = {text.c_str()};
            // Each batch text is sent as one text-format parameter, and its result is drained
            // before the next batch goes out.
            if (!PQsendQueryParams(m_conn, m_sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0)) Fail(m_sql);
            Result(PGRES_COMMAND_OK);
        }
        Exec("COMMIT", PGRES_COMMAND_OK);
    }

private:
    const Table& m_table;
    std::string m_sql;
    std::vector<std::string> m_texts;
};

}  // namespace

std::unique_ptr<LimitLoader> LimitLoader::For(TestDatabase& tdb, const Table& t, const std::vector<SqlValue>& rows) {
    if (tdb.Backend() == TestBackend::SQLite) return std::make_unique<SqliteRows>(tdb, t, rows);
    return std::make_unique<PgCopy>(tdb, t, rows);
}

std::unique_ptr<LimitLoader> LimitLoader::MergeStatement(TestDatabase& tdb, const Table& t,
                                                         const std::vector<SqlValue>& rows) {
    // Other backends have no such statement, and callers treat null as the method being absent.
    if (tdb.Backend() != TestBackend::PostgreSQL) return nullptr;
    return std::make_unique<PgRowArrays>(tdb, t, rows);
}

}  // namespace bench
