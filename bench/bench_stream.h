#pragma once
// Long streams merged section after section into a new database: seconds per MB of stream as
// the database grows from about 100 MB to 1 GB, the read calls made meanwhile, and the peak memory.
#include "test_db.h"

#include <vector>

namespace bench {

// Streams of each size (MB) on each backend, reps times in rotated order; prints a markdown table.
void StreamBench(const std::vector<TestBackend>& backends, const std::vector<double>& sizesMb, int reps);

}  // namespace bench
