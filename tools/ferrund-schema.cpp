// Creates the station's tables and setup row in an empty database.
#include "db/schema.h"

#include <cstdio>
#include <cstring>
#include <string>

static int Usage() {
    std::fprintf(stderr,
                 "usage: ferrund-schema [--drop] (--sqlite FILE | --dsn NAME [--user U] [--password P] | --connect STRING)\n"
                 "       ferrund-schema --print sqlite|postgresql\n");
    return 2;
}

int main(int argc, char** argv) {
    std::string connect, dsn, user, password, print;
    bool drop = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--drop") {
            drop = true;
        } else if (a == "--sqlite") {
            std::string file;
            if (!value(file)) return Usage();
            connect = "DRIVER=SQLite3;Database=" + OdbcQuoteValue(file);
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
    if (!print.empty()) {
        Backend b = print == "postgresql" ? Backend::PostgreSQL : Backend::SQLite;
        for (const auto& sql : SchemaStatements(b)) std::printf("%s;\n", sql.c_str());
        return 0;
    }
    if (connect.empty() && dsn.empty()) return Usage();
    try {
        CDatabase db;
        if (!dsn.empty())
            db.Open(dsn, false, false, "ODBC;UID=" + OdbcQuoteValue(user) + ";PWD=" + OdbcQuoteValue(password));
        else
            db.OpenEx(connect);
        CreateSchema(db, drop);
    } catch (const CException& e) {
        std::fprintf(stderr, "ferrund-schema: %s\n", e.what());
        return 1;
    }
    return 0;
}
