#pragma once
// What the merge is measured against: the same rows written raw through the same driver, one
// prepared statement per row or per batch of rows, updated by key, or given to the backend's
// own bulk loader.
#include "bench_rows.h"
#include "test_db.h"

#include <string>

namespace bench {

// Deletes the table's rows and inserts rows 0 to rows - 1 in one transaction, `batch` rows per
// prepared multi-row VALUES statement (1: a plain per-row insert).
void RawInsert(CDatabase& db, const Table& t, int rows, size_t batch);
// Rows per statement of the merge's own batches, for a table of this many columns.
size_t MergeBatchRows(size_t columns);
// Writes generation 1 over rows 0 to rows - 1, one prepared UPDATE by key per row.
void RawUpdate(CDatabase& db, const Table& t, int rows);
// The backend's own loader over the rows of a CSV file, with the same delete, in one transaction.
void BulkLoad(TestDatabase& tdb, const Table& t, const std::string& csv);

}  // namespace bench
