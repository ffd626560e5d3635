// The guard over a table section's delete statement. Property: a statement it accepts, run on
// the database, changes nothing but rows of the section's table, and only by deleting them;
// other tables (the section's older alias among them), the schema and the section's remaining
// rows stay as they were. Every statement is also parsed for PostgreSQL, where the accepted SQL
// must have the same shape.
#include "db/delete_statement.h"
#include "fuzz_env.h"

#include <algorithm>
#include <string>

namespace {

const char* const kTable = "TQ_SECTION";
const char* const kAlias = "TQ_SECTION_OLD";
const char* const kOthers[] = {"TQ_OTHER", "TQ_SECTION_OLD"};

std::unique_ptr<CDatabase>& Db() {
    static std::unique_ptr<CDatabase> db;
    return db;
}

std::string g_schema;  // the schema as the database describes it, before any statement

std::string Schema() {
    std::string out;
    for (const auto& v : Db()->QueryColumn("SELECT type || ' ' || name || ' ' || COALESCE(sql, '') FROM sqlite_master "
                                           "ORDER BY type, name"))
        out += v.value_or("") + "\n";
    return out;
}

// The SQL must be the plain delete on the target table with one marker per bound value.
void CheckShape(const SafeDelete& del, const std::string& statement) {
    static const std::string head = std::string("DELETE FROM ") + kTable;
    if (del.sql.compare(0, head.size(), head) != 0 || (del.sql.size() > head.size() && del.sql[head.size()] != ' '))
        fuzzenv::Violated("accepted SQL is not a delete on the section's table: " + del.sql + " from " + statement);
    if (static_cast<size_t>(std::count(del.sql.begin(), del.sql.end(), '?')) != del.params.size())
        fuzzenv::Violated("markers and bound values differ: " + del.sql);
    for (char c : {';', '\'', '#', '-', '/'})
        if (del.sql.find(c) != std::string::npos) fuzzenv::Violated("a literal or second statement in: " + del.sql);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory: each statement's transaction writes no journal to disk.
    Db() = fuzzenv::OpenSqliteInMemory();
    CDatabase& db = *Db();
    db.ExecuteSQL("CREATE TABLE FUZZ_CHANGES (WHAT VARCHAR(100))");
    for (const char* t : {kTable, kOthers[0], kOthers[1]}) {
        db.ExecuteSQL(std::string("CREATE TABLE ") + t +
                      " (UWI VARCHAR(255), ID NUMERIC, REMARK VARCHAR(255), REPORT_DATE TIMESTAMP)");
        for (int i = 0; i < 6; ++i)
            db.ExecuteSQL(std::string("INSERT INTO ") + t + " VALUES (?, ?, ?, ?)",
                          {SqlValue::MakeText(i % 2 ? "W1" : "W2"), SqlValue::MakeNumber(std::to_string(i)),
                           SqlValue::MakeText("r" + std::to_string(i)),
                           SqlValue::MakeTimestamp(TIMESTAMP_STRUCT{2020, 1, static_cast<SQLUSMALLINT>(1 + i), 0, 0, 0, 0})});
    }
    // Every change to another table, and any insert or update of the section's, is noted.
    auto note = [&](const std::string& table, const std::string& op) {
        db.ExecuteSQL("CREATE TRIGGER FUZZ_" + table + "_" + op + " AFTER " + op + " ON " + table +
                      " BEGIN INSERT INTO FUZZ_CHANGES VALUES ('" + op + " " + table + "'); END");
    };
    for (const char* t : kOthers)
        for (const char* op : {"INSERT", "UPDATE", "DELETE"}) note(t, op);
    note(kTable, "INSERT");
    note(kTable, "UPDATE");
    g_schema = Schema();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string statement(reinterpret_cast<const char*>(data), size);
    static const std::set<std::string> allowed = {kTable, kAlias};

    SafeDelete pg = ParseDeleteStatement(statement, allowed, kTable, CDialect::Of(Backend::PostgreSQL));
    if (pg.ok) CheckShape(pg, statement);
    SafeDelete del = ParseDeleteStatement(statement, allowed, kTable, CDialect::Of(Backend::SQLite));
    if (del.ok != pg.ok) fuzzenv::Violated("the backends disagree on: " + statement);
    if (!del.ok) return 0;
    CheckShape(del, statement);

    CDatabase& db = *Db();
    db.BeginTrans();
    try {
        db.ExecuteSQL(del.sql, del.params);
    } catch (const CDBException&) {
        // A statement the database refuses (an unknown column, say) changes nothing.
    }
    const auto changes = db.QueryColumn("SELECT WHAT FROM FUZZ_CHANGES");
    if (!changes.empty()) fuzzenv::Violated("accepted statement changed " + changes[0].value_or("?") + ": " + statement);
    if (Schema() != g_schema) fuzzenv::Violated("accepted statement changed the schema: " + statement);
    db.Rollback();
    return 0;
}
