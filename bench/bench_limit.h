#pragma once
// What a loader reaches without the driver: the SQLite library's own API, one prepared INSERT
// bound per row, and libpq's COPY; on PostgreSQL also the merge's own statement through libpq. Each connects and lays out its values before it is timed;
// the run itself deletes the table's rows and writes the new ones in one transaction.
#include "bench_rows.h"
#include "test_db.h"

#include <memory>
#include <string>
#include <vector>

namespace bench {

// Every value of rows 0 to rows - 1, row after row, laid out before a run is timed.
std::vector<SqlValue> Values(const Table& t, int rows, int generation);

class LimitLoader {
public:
    virtual ~LimitLoader() = default;
    // Connects to the test database and lays out the rows; not timed.
    static std::unique_ptr<LimitLoader> For(TestDatabase& tdb, const Table& t, const std::vector<SqlValue>& rows);
    // The merge's own statement for inserted rows with its texts written before it is timed, where
    // it is a statement of rows in one text (PostgreSQL); else null.
    static std::unique_ptr<LimitLoader> MergeStatement(TestDatabase& tdb, const Table& t,
                                                       const std::vector<SqlValue>& rows);
    // Deletes the table's rows and writes the laid-out ones in one transaction.
    virtual void Run() = 0;
    // The method's name in the bench's table.
    virtual std::string Name() const = 0;
};

}  // namespace bench
