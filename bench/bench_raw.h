#pragma once
// What the merge is measured against: the same rows written raw through the same driver, one
// prepared statement per row or per batch of rows, updated by key, or given to the backend's
// own bulk loader.
#include "bench_rows.h"
#include "platform/odbc/column_arrays.h"
#include "test_db.h"

#include <string>
#include <vector>

namespace bench {

// Deletes the table's rows and inserts the rows laid out in `values` (Values(), bench_limit.h) in
// one transaction, `batch` rows per prepared multi-row VALUES statement (1: a plain per-row insert).
// `lead` begins each statement (the dialect's KeptWriteLead: one the driver keeps prepared).
void RawInsert(CDatabase& db, const Table& t, const std::vector<SqlValue>& values, size_t batch,
               const std::string& lead = {});
// The rows laid out in `values` as parameter arrays of `batch` rows each, made before a run.
std::vector<CColumnArrays> LayArrays(const Table& t, const std::vector<SqlValue>& values, size_t batch);
// Deletes the table's rows and inserts those arrays in one transaction, each in one run of a
// one-row INSERT that begins with `lead`.
void RawInsertArrays(CDatabase& db, const Table& t, const std::vector<CColumnArrays>& arrays, const std::string& lead);
// The kind of value a column binds as.
SqlValue::Kind KindOf(const CFieldExchange::Column& c);
// Rows per statement of the merge's own batches, for a table of this many columns.
size_t MergeBatchRows(size_t columns);
// Writes the rows laid out in `values` (generation 1) over the table's, one prepared UPDATE by key per row.
void RawUpdate(CDatabase& db, const Table& t, const std::vector<SqlValue>& values, const std::string& lead = {});
// The backend's command-line loader (sqlite3 .import, psql \copy, their start-up included) over the
// rows of a CSV file straight into the table, with the same delete, in one transaction.
void BulkLoad(TestDatabase& tdb, const Table& t, const std::string& csv);

}  // namespace bench
