#pragma once
// What differs in SQL between the kinds of database: every text and decision that depends on the
// backend is asked of its dialect. The connection picks the dialect when it is made.
#include "platform/odbc/value.h"

#include <string>
#include <vector>

enum class Backend { SQLite, PostgreSQL, Other };

// What a database error says of the database itself, as opposed to the statement or its values.
enum class DbFault { None, Busy, ReadOnly, Full, Io, ConnectionLost };

// How a batch of a table's rows travels: each value a parameter of a multi-row statement; the
// texts and numbers of each row in short JSON arrays, one parameter each, in a multi-row statement;
// or the whole batch as one text that the statement expands (an array of the table's row type, or
// JSON).
enum class RowsForm { Parameters, Packed, Text, Arrays };

// Standard SQL without row locators, JSON rows or lock-wait settings (a database of another kind).
class CDialect {
public:
    virtual ~CDialect() = default;
    static const CDialect& Of(Backend backend);
    // Settings of the libraries behind the drivers that must come before a driver starts them:
    // called before every connection is made, whichever its backend.
    static void PrepareLibraries();

    // A reserved word as a quoted name that matches how the server folds bare names.
    virtual std::string QuotedName(const std::string& name) const { return "\"" + name + "\""; }

    // Row locators: the name of the row's own locator, the query column that reads it as text
    // (qualified by the table when one is named), and the parameter marker one is bound with. An
    // empty name: rows have no locator.
    virtual std::string LocatorName() const { return {}; }
    virtual std::string LocatorColumn(const std::string& /*table*/) const { return {}; }
    virtual std::string LocatorParameter() const { return "?"; }
    // The condition that finds a row by its locator, bound as one parameter.
    std::string LocatorCondition() const { return LocatorName() + " = " + LocatorParameter(); }
    // The tail of a statement that writes rows so that each answers its locator (qualified by the
    // table when one is named); empty where rows keep the locator they have and the added ones
    // are counted from the last.
    virtual std::string ReturnLocator(const std::string& /*table*/) const { return {}; }
    // Where rows added do not answer: the highest locator of a table, whether a column of the
    // table's own (its name bound) is the locator, and the locator of the last row added.
    virtual std::string HighestLocatorQuery(const std::string&) const { return {}; }
    virtual std::string OwnLocatorQuery() const { return {}; }
    virtual std::string LastLocatorQuery() const { return {}; }

    // Whether a full batch of inserted rows, `values` values in all, goes to the server while the
    // next batch is read (measured, bench/bench_merge.cpp: merge/in line, merge/ahead).
    virtual bool SendsAhead(size_t /*values*/) const { return false; }

    // What a statement that writes rows and runs many times begins with, so that the driver keeps
    // it prepared from one run to the next.
    virtual std::string KeptWriteLead() const { return {}; }

    // A parameter marker cast to its value kind, where a VALUES list is typed by its first row.
    virtual std::string TypedParameter(SqlValue::Kind) const { return "?"; }

    // JSON rows: the query that tells whether the library has the JSON functions (empty: it
    // has them always, or has none), the query column that holds the values (SQL texts joined by
    // ", ") as a JSON array, and one element of an array parameter. Empty texts: no JSON rows.
    virtual std::string JsonProbe() const { return {}; }
    virtual bool JsonRowsAlways() const { return false; }
    virtual std::string JsonArray(const std::string&) const { return {}; }
    virtual std::string JsonElement(const std::string&, size_t) const { return {}; }

    // A batch of rows as one JSON parameter (CJsonBatch): whether a kind of value can travel in it,
    // the texts of a date and of a binary as the column takes them, the query that answers
    // "name type" for each column of a table (its name bound; empty: the types are not needed)
    // and a column's name as it answers it, and the query that expands the parameter into the
    // rows in their order, one column per id (the columns as SQL text) with its type.
    virtual bool JsonCarries(SqlValue::Kind) const { return false; }
    virtual std::string TimestampText(const TIMESTAMP_STRUCT& ts) const;
    virtual std::string BinaryText(const std::vector<unsigned char>&) const { return {}; }
    virtual std::string ColumnTypesQuery() const { return {}; }
    virtual std::string JsonColumnName(const std::string& column) const { return column; }
    // The form of a batch of rows to insert, and of held-back edits (joined to the table by
    // locator), of these kinds. Packed and Text need the JSON functions (Packed is for edits
    // only); Arrays runs one row's statement over parameter arrays (edits only where no row moves
    // when it is written); where the rows cannot go in the form asked, they go in the nearest one
    // that they can.
    virtual RowsForm InsertForm(const std::vector<SqlValue::Kind>&) const { return RowsForm::Parameters; }
    virtual RowsForm EditForm(const std::vector<SqlValue::Kind>&) const { return RowsForm::Parameters; }
    virtual std::string JsonRowsSource(const std::vector<std::string>& /*ids*/,
                                       const std::vector<std::string>& /*types*/) const {
        return {};
    }
    // A batch of rows as one array of the table's row type (CRowArrayBatch): the query that lists
    // the table's columns in their order (its name bound), and the query that expands the
    // parameter into the rows, one column per id, in their order where asked. Empty: no such form.
    virtual std::string TableColumnsQuery() const { return {}; }
    virtual std::string RowArraySource(const std::string& /*table*/, const std::vector<std::string>& /*ids*/,
                                       bool /*inOrder*/) const {
        return {};
    }
    // Keys looked up together: a FROM item over one parameter, a JSON array that holds each key as
    // an array of its values' texts, with a row for each key: "batch_key_at", its place in the
    // array from 0, and "batch_key_1" on, its values, each compared as a parameter of its kind
    // would be. Empty where keys are looked up one at a time.
    virtual std::string KeyRows(const std::vector<SqlValue::Kind>& /*kinds*/) const { return {}; }
    // The condition of that join that finds a table's row by a locator text.
    virtual std::string LocatorMatches(const std::string& /*value*/, const std::string& /*table*/) const { return {}; }
    // The FROM clause that joins those key rows to the table's rows the condition names, so that
    // each key's rows are found by the table's index, and the table's columns and its locator
    // are read by their usual names.
    virtual std::string KeyRowsJoin(const std::string& keys, const std::string& table, const std::string& condition) const {
        return keys + " CROSS JOIN " + table + " WHERE (" + condition + ")";
    }

    // One column of the stable order: byte order for texts and NULLs first, as SQLite orders by default.
    virtual std::string OrderTerm(const std::string& id, bool /*text*/) const { return id; }

    // The statement that keeps a lock held elsewhere from blocking the unattended station for
    // good; empty where the driver limits the wait itself.
    virtual std::string LockWaitLimit() const { return {}; }

    // The statement that sizes the connection's own page cache; empty where the server keeps it.
    virtual std::string PageCacheSize() const { return {}; }

    // The query of the database's journal mode, and the statement that makes the session keep its
    // rollback journal between transactions given that mode; both empty where there is none.
    virtual std::string JournalModeQuery() const { return {}; }
    virtual std::string KeptJournal(const std::string& /*mode*/) const { return {}; }

    // The query of the database's sync level, and the statement that makes a commit survive a
    // power loss given that level; both empty where the server sees to it.
    virtual std::string SyncLevelQuery() const { return {}; }
    virtual std::string DurableCommits(const std::string& /*level*/) const { return {}; }

    // A lock named by one text parameter, held until the transaction ends; empty where the
    // database has none (a file database that one writer holds whole).
    virtual std::string NamedLock() const { return {}; }

    // The column type of long binaries.
    virtual std::string LongBinaryType() const { return "BLOB"; }
    // The query that lists the names of the schema's tables, or of its indexes; empty where
    // nothing is known, so that every schema statement runs.
    virtual std::string CatalogueQuery(bool /*indexes*/) const { return {}; }

    // What an error of the driver says of the database, by its SQLSTATE and native code.
    virtual DbFault Fault(const std::string& /*state*/, long /*native*/) const { return DbFault::None; }
};

// A column name as SQL text for the backend (reserved words quoted).
std::string SqlIdentifier(const std::string& name, const CDialect& dialect);
