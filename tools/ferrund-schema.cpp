// Creates the station's tables, key indexes and setup row, those that a database lacks.
#include "db/schema.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Prints usage to the stream given: stdout for --help, stderr for argument errors.
static void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: ferrund-schema [--drop] (--sqlite FILE | --dsn NAME [--user U] [--password P] | --connect STRING)\n"
                 "       ferrund-schema --print sqlite|postgresql\n"
                 "Creates the tables, key indexes and setup row that are missing (--drop: drops the tables first).\n");
}

// Every argument error exits with status 2 after printing the usage.
static int Usage() {
    PrintUsage(stderr);
    return 2;
}

// Where the driver manager looked for a data source it did not find, and how to point it elsewhere.
static void PrintDataSourceHint(const std::string& dsn) {
    const char* odbcini = std::getenv("ODBCINI");
    // A non-empty ODBCINI names the user list. Otherwise the hint names ~/.odbc.ini.
    const std::string userList = odbcini && *odbcini ? std::string(odbcini) + " (named by ODBCINI)" : "~/.odbc.ini";
    std::fprintf(stderr,
                 "ferrund-schema: no data source %s in %s or in the system's odbc.ini (or its driver is not in "
                 "odbcinst.ini). A data source file elsewhere is named with ODBCINI: export ODBCINI=/path/to/odbc.ini\n",
                 dsn.c_str(), userList.c_str());
}

// Joins names with ", ": {"A", "B"} gives "A, B", and an empty list gives "".
static std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Says what was made, so that a second run shows the schema was already there.
static void Report(const SchemaChanges& done, const std::string& target) {
    // When nothing was created, the totals of what already exists are printed.
    if (done.Nothing()) {
        std::printf("The schema is already there in %s: %zu tables, %zu key indexes and the setup row. Nothing was "
                    "changed.\n",
                    target.c_str(), done.tableCount, done.indexCount);
        return;
    }
    // When every table and index was created, as in a new database, a one-line count is printed.
    // The setup row is mentioned only if it was added.
    if (done.tables.size() == done.tableCount && done.indexes.size() == done.indexCount) {
        std::printf("Created in %s: %zu tables, %zu key indexes%s%s.\n", target.c_str(), done.tableCount,
                    done.indexCount, done.setupRow ? " and the setup row of version " : "",
                    done.setupRow ? kSetupVersion : "");
        return;
    }
    // Otherwise only the missing pieces that were made are listed.
    std::printf("Created what was missing in %s:\n", target.c_str());
    if (!done.tables.empty()) std::printf("  tables: %s\n", Joined(done.tables).c_str());
    if (!done.indexes.empty()) std::printf("  key indexes: %s\n", Joined(done.indexes).c_str());
    if (done.setupRow) std::printf("  the setup row of version %s\n", kSetupVersion);
}

int main(int argc, char** argv) {
    std::string connect, dsn, user, password, print, sqlite;
    bool drop = false;
    // Options are read in order, and a repeated one overwrites the earlier value. --sqlite sets
    // the connection string, so a later --connect replaces it and a later --sqlite replaces a
    // --connect.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value. It fails when the option is the last
        // argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--help") {
            PrintUsage(stdout);
            return 0;
        } else if (a == "--drop") {
            drop = true;
        } else if (a == "--sqlite") {
            if (!value(sqlite)) return Usage();
            // The file path is quoted into the connection string.
            connect = "DRIVER=SQLite3;Database=" + OdbcQuoteValue(sqlite);
        } else if (a == "--connect") {
            if (!value(connect)) return Usage();
        } else if (a == "--dsn") {
            if (!value(dsn)) return Usage();
        } else if (a == "--user") {
            if (!value(user)) return Usage();
        } else if (a == "--password") {
            if (!value(password)) return Usage();
        } else if (a == "--print") {
            if (!value(print)) return Usage();
        } else {
            return Usage();
        }
    }
    // --print writes the statements without connecting, each ending in ";". Any name other than
    // "postgresql" gives the SQLite statements.
    if (!print.empty()) {
        Backend b = print == "postgresql" ? Backend::PostgreSQL : Backend::SQLite;
        for (const auto& sql : SchemaStatements(CDialect::Of(b))) std::printf("%s;\n", sql.c_str());
        return 0;
    }
    // Without a database to open, the usage is shown.
    if (connect.empty() && dsn.empty()) return Usage();
    // Named without the connection string, which may hold a password.
    const std::string target = !sqlite.empty() ? sqlite : !dsn.empty() ? "the data source " + dsn : "the database";
    try {
        CDatabase db;
        // A data source name wins over a connection string when both are given. --user and
        // --password are used only with a data source name.
        if (!dsn.empty())
            db.Open(dsn, false, false, "ODBC;UID=" + OdbcQuoteValue(user) + ";PWD=" + OdbcQuoteValue(password));
        else
            db.OpenEx(connect);
        // With --drop, CreateSchema is told to drop the tables before creating them.
        const SchemaChanges done = CreateSchema(db, drop);
        Report(done, target);
    } catch (const CDBException& e) {
        // Database errors exit with status 1 after printing the message.
        std::fprintf(stderr, "ferrund-schema: %s\n", e.what());
        // "Data source name not found".
        if (!dsn.empty() && e.m_strSqlState == "IM002") PrintDataSourceHint(dsn);
        return 1;
    } catch (const CException& e) {
        std::fprintf(stderr, "ferrund-schema: %s\n", e.what());
        return 1;
    }
    return 0;
}
