// The merge of a table section against raw prepared inserts of the same rows through the same driver.
//   build/bench/ferrund_bench --benchmark_filter=Merge
// PostgreSQL runs when the test server is up (scripts/pg-test-server start build/test-env).
#include "db/schema.h"
#include "export_writer.h"
#include "tables/well/well.h"
#include "test_db.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kColumns = 78;

std::vector<unsigned char> WellSection(int rows) {
    ExportWriter w;
    w.BeginTable("TQ_WELL", "DELETE FROM TQ_WELL", "INSERT", static_cast<uint16_t>(rows));
    for (int r = 0; r < rows; ++r) {
        CWellSet shape(nullptr);
        const auto& cols = shape.DescribeColumns();
        for (int c = 0; c < kColumns; ++c) {
            switch (cols[c].kind) {
            case CFieldExchange::kTimestamp: w.Timestamp(ExportWriter::MakeTimestamp(2020, 1, 1 + r % 28)); break;
            case CFieldExchange::kNumber: w.Num(std::to_string(r % 1000) + ".25"); break;
            default: w.Str(c == 0 ? "B" + std::to_string(r) : "text " + std::to_string(c)); break;
            }
        }
    }
    return w.Bytes();
}

void Prepare(TestDatabase& tdb) { CreateSchema(tdb.Db(), true); }

// Rows per second of the raw inserts, by backend, for the merge's ratio.
double g_rawRate[2] = {0, 0};

void BM_MergeSection(benchmark::State& state, TestBackend backend) {
    if (backend == TestBackend::PostgreSQL && !TestOdbc::PgAvailable()) {
        state.SkipWithError("PostgreSQL test server not running");
        return;
    }
    TestDatabase tdb(backend);
    Prepare(tdb);
    int rows = static_cast<int>(state.range(0));
    auto bytes = WellSection(rows);
    for (auto _ : state) {
        CArchive ar(bytes);
        ar.ReadCString();
        ar.ReadCString();
        CWellSet set(&tdb.Db());
        set.m_strVersion = "2016.0.2.0";
        set.m_strUWI = "B0";
        CString error;
        if (!set.ImportTable(ar, nullptr, true, &error)) state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate);

}

void BM_RawPreparedInsert(benchmark::State& state, TestBackend backend) {
    if (backend == TestBackend::PostgreSQL && !TestOdbc::PgAvailable()) {
        state.SkipWithError("PostgreSQL test server not running");
        return;
    }
    TestDatabase tdb(backend);
    Prepare(tdb);
    int rows = static_cast<int>(state.range(0));
    CWellSet shape(nullptr);
    const auto& cols = shape.DescribeColumns();
    std::string names, marks;
    for (const auto& c : cols) {
        names += (names.empty() ? "" : ", ") + SqlIdentifier(c.name, tdb.Db().GetBackend());
        marks += marks.empty() ? "?" : ", ?";
    }
    for (auto _ : state) {
        CDatabase& db = tdb.Db();
        db.BeginTrans();
        db.ExecuteSQL("DELETE FROM TQ_WELL");
        CStatement st(db);
        st.Prepare("INSERT INTO TQ_WELL (" + names + ") VALUES (" + marks + ")");
        std::vector<SqlValue> values(cols.size());
        for (int r = 0; r < rows; ++r) {
            for (size_t c = 0; c < cols.size(); ++c) {
                switch (cols[c].kind) {
                case CFieldExchange::kTimestamp:
                    values[c] = SqlValue::MakeTimestamp(ExportWriter::MakeTimestamp(2020, 1, 1 + r % 28));
                    break;
                case CFieldExchange::kNumber: values[c] = SqlValue::MakeNumber(std::to_string(r % 1000) + ".25"); break;
                default:
                    values[c] = SqlValue::MakeText(c == 0 ? "B" + std::to_string(r) : "text " + std::to_string(c));
                    break;
                }
            }
            st.Execute(values);
        }
        db.CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_RawPreparedInsert, SQLite, TestBackend::SQLite)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeSection, SQLite, TestBackend::SQLite)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawPreparedInsert, PostgreSQL, TestBackend::PostgreSQL)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeSection, PostgreSQL, TestBackend::PostgreSQL)->Arg(65535)->Unit(benchmark::kMillisecond);

// Reports each merge's rows per second beside the raw inserts' and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            auto it = r.counters.find("rows_per_s");
            if (it == r.counters.end()) continue;
            double rate = it->second.value;
            const std::string name = r.benchmark_name();
            bool pg = name.find("PostgreSQL") != std::string::npos;
            if (name.find("RawPreparedInsert") != std::string::npos) {
                g_rawRate[pg ? 1 : 0] = rate;
            } else if (g_rawRate[pg ? 1 : 0] > 0) {
                std::printf("%s: merge %.0f rows/s, raw prepared inserts %.0f rows/s, ratio %.2f\n",
                            pg ? "PostgreSQL" : "SQLite", rate, g_rawRate[pg ? 1 : 0], rate / g_rawRate[pg ? 1 : 0]);
            }
        }
    }
};

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
