// Throughput of the section merge, per table shape and backend, in one run beside what bounds it:
// the rows written without the driver (the SQLite library's API, one prepared INSERT bound per
// row; libpq COPY), raw per-row prepared statements and, for insert mode, raw multi-row VALUES
// statements through the same driver, and the backend's command-line loader straight into the
// table (sqlite3 .import, psql \copy, with their start-up; not for the long-binary table, whose
// values a CSV file carries only as text); update mode against a raw prepared UPDATE by key. The
// merge also runs with each form its batches of rows can take (RowsForm), the form the dialect
// picks being the one named "merge". Each method's values and connections are made before it is
// timed: the merge's timed part is the merge alone. Wall clock; one markdown table at the end.
//   build/bench/ferrund_bench [--rows N] [--update-rows N] [--one-key-rows N] [--reps R] [--only SQLite|PostgreSQL]
//   build/bench/ferrund_bench --profile insert|update|update-reset SQLite|PostgreSQL TABLE ROWS RUNS [parameters|packed|text|arrays|in-line|ahead|raw|raw-kept]
//     (merges only, for a profiler; in the dialect's form of batches of rows, or the one named, or with full
//     batches sent in line or ahead)
//   build/bench/ferrund_bench --stream 100,330,1000 [--reps R] [--only ...]   (only the long streams, bench_stream.h:
//   seconds per MB as the database grows, the reads and writes meanwhile and the peak memory; the stream is
//   written to the test folder for the run and removed)
// (--update-rows 0 leaves update mode out, --one-key-rows 0 the section whose records share one key).
// Every method works on the same rows inside one transaction; after each run the table is read
// back and its row count and digest compared with the expected ones. The order of the methods
// rotates from one repetition to the next. First, the peak memory of merges streamed from a file of
// half and of the full row count shows whether memory grows with the file. PostgreSQL runs when the test server is up
// (scripts/pg-test-server start build/test-env).
#include "bench_limit.h"
#include "bench_raw.h"
#include "bench_rows.h"
#include "bench_stream.h"
#include "db/schema.h"
#include "export_writer.h"
#include "test_db.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {
using namespace bench;

// Section files of the widest table with half and all of the rows, written by a child process so
// that building them in memory leaves this process's peak untouched.
std::vector<std::pair<int, std::string>> SectionFiles(int rows) {
    std::vector<std::pair<int, std::string>> files;
    for (int n : {std::max(1, rows / 2), rows})
        files.emplace_back(n, "/tmp/ferrund-bench-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".sec");
    pid_t child = fork();
    if (child == 0) {
        Table t("TQ_BIT_RECORD");
        for (const auto& [n, path] : files) {
            auto bytes = Section(t, "DELETE FROM TQ_BIT_RECORD", "INSERT", n, 0);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (status != 0) throw std::runtime_error("could not write the section files");
    return files;
}

// Merges each file, streamed through the archive's small buffer, and prints the peak memory after it.
void PeakMemory(TestBackend backend, const std::vector<std::pair<int, std::string>>& files) {
    TestDatabase tdb(backend);
    CreateSchema(tdb.Db(), true);
    for (const auto& [n, path] : files) {
        CArchive ar(path);
        MergeSection(tdb.Db(), ar);
        std::printf("%-10s peak memory after merging %5d rows (%6.1f MB file): %6.1f MB\n", BackendName(backend).c_str(), n,
                    static_cast<double>(ar.GetLength()) / 1e6, static_cast<double>(PeakKb()) / 1024);
    }
}

bool HasLongBinary(const Table& t) {
    return std::any_of(t.columns.begin(), t.columns.end(),
                       [](const CFieldExchange::Column& c) { return c.kind == CFieldExchange::kLongBinary; });
}

struct Result {
    std::string backend, mode, table, method;
    size_t columns;
    int rows;
    std::vector<double> rates;
    double Median() const { return bench::Median(rates); }
};

class Bench {
public:
    Bench(int rows, int updateRows, int oneKeyRows, int reps)
        : m_insertRows(rows), m_updateRows(updateRows), m_oneKeyRows(oneKeyRows), m_reps(reps) {}

    void Run(TestBackend backend) {
        TestDatabase tdb(backend);
        CDatabase& db = tdb.Db();
        CreateSchema(db, true);
        std::string name = BackendName(backend);
        // A narrow table, 78, 87 and 97 columns, curve data, and curves with their samples as a long binary.
        m_rows = m_insertRows;
        for (const char* table : {"TQ_MUD_TYPE", "TQ_WELL", "TQ_BIT_RECORD", "TQ_SAMPLE_DESCRIPTION",
                                  "TQ_DIGITAL_CURVE_DATA", "TQ_DIGITAL_CURVE"})
            Insert(tdb, name, Table(table));
        m_rows = m_updateRows;
        if (m_rows > 0)
            for (const char* table : {"TQ_MUD_TYPE", "TQ_WELL", "TQ_BIT_RECORD", "TQ_SAMPLE_DESCRIPTION"})
                Update(tdb, name, Table(table));
        if (m_oneKeyRows > 0) OneKey(tdb, name);
    }

    void Print() const {
        std::printf("\n| backend | mode | table | columns | rows | method | rows/s | vs limit | vs raw | vs raw64 | vs bulk |\n");
        std::printf("|---|---|---|---:|---:|---|---:|---:|---:|---:|---:|\n");
        // (one-key rows compare with the insert form of the same section in the "vs raw" column)
        for (const Result& r : m_results) {
            std::printf("| %s | %s | %s | %zu | %d | %s | %.0f |", r.backend.c_str(), r.mode.c_str(), r.table.c_str(),
                        r.columns, r.rows, r.method.c_str(), r.Median());
            for (const std::string& other : {std::string(kLimitSqlite), std::string(kLimitPg),
                                             std::string(r.mode == "onekey" ? "insert" : "raw"), std::string("raw64"),
                                             std::string("bulk")}) {
                // The limit of the row's own backend only.
                if (other == (r.backend == "SQLite" ? kLimitPg : kLimitSqlite)) continue;
                const double base = Find(r, other);
                if (base > 0)
                    std::printf(" %.2f |", r.Median() / base);
                else
                    std::printf(" - |");
            }
            std::printf("\n");
        }
        std::printf("(wall clock, median of %d repetitions, method order rotated, table checked after each run; limit: %s on "
                    "SQLite, %s on PostgreSQL; merge: the dialect's form, merge/FORM: the form set, merge/in line, merge/ahead: full batches of\n"
                    "inserted rows sent in line or ahead of the next batch's reading; libpq row arrays: the merge's statement for inserted "
                    "rows with its texts made before timing)\n",
                    m_reps, kLimitSqlite, kLimitPg);
    }

private:
    static constexpr const char* kLimitSqlite = "sqlite3 API";
    static constexpr const char* kLimitPg = "libpq COPY";

    // A method: what it needs made before it is timed, and the timed part.
    struct Method {
        std::string name;
        std::function<void()> prepare, run;
    };

    // The merge of a section, the set made and the archive opened before it is timed; with a form,
    // every batch of rows takes that form.
    struct PreparedMerge {
        CDatabase& db;
        const std::vector<unsigned char>& bytes;
        std::optional<RowsForm> form;
        std::optional<bool> sendAhead;
        std::unique_ptr<CArchive> ar;
        std::unique_ptr<CExtRecordset> set;
        void Prepare() {
            ar = std::make_unique<CArchive>(bytes);
            ar->ReadCString();
            set = SetFor(db, ar->ReadCString());
        }
        void Run() {
            db.SetRowsForm(form);
            db.SetSendAhead(sendAhead);
            CString error;
            const bool ok = set->ImportTable(*ar, nullptr, true, &error);
            db.SetRowsForm(std::nullopt);
            db.SetSendAhead(std::nullopt);
            set.reset();
            ar.reset();
            if (!ok) throw std::runtime_error("merge failed: " + error);
        }
    };

    // The merge with the dialect's form, and with each form set.
    std::vector<Method> Merges(CDatabase& db, const std::vector<unsigned char>& bytes, bool edits) {
        std::vector<Method> methods;
        std::vector<std::pair<std::string, std::optional<RowsForm>>> forms = {
            {"merge", std::nullopt}, {"merge/parameters", RowsForm::Parameters}, {"merge/text", RowsForm::Text}};
        forms.emplace_back("merge/arrays", RowsForm::Arrays);
        // Packed rows need the library's JSON functions (elsewhere they go as parameters).
        if (edits && db.HasJsonFunctions()) forms.emplace_back("merge/packed", RowsForm::Packed);
        for (const auto& [name, form] : forms) methods.push_back(MergeMethod(name, db, bytes, form, [] {}));
        // Full batches of inserted rows sent in line, and sent ahead of the next batch's reading.
        if (!edits)
            for (bool ahead : {false, true})
                methods.push_back(MergeMethod(ahead ? "merge/ahead" : "merge/in line", db, bytes, std::nullopt, [] {}, ahead));
        return methods;
    }

    // The merge as a method: `ready` makes the table ready, then the merge is prepared, before it is timed.
    static Method MergeMethod(const std::string& name, CDatabase& db, const std::vector<unsigned char>& bytes,
                              std::optional<RowsForm> form, std::function<void()> ready, std::optional<bool> sendAhead = std::nullopt) {
        auto merge = std::make_shared<PreparedMerge>(PreparedMerge{db, bytes, form, sendAhead, nullptr, nullptr});
        return {name, [merge, ready] {
                    ready();
                    merge->Prepare();
                },
                [merge] { merge->Run(); }};
    }

    void Insert(TestDatabase& tdb, const std::string& backend, const Table& t) {
        CDatabase& db = tdb.Db();
        auto bytes = Section(t, "DELETE FROM " + t.name, "INSERT", m_rows, 0);
        Merge(db, bytes);
        std::string csv = TestOdbc::Dir() + "/bench-" + std::to_string(getpid()) + ".csv";
        Digest expected;
        {
            std::ofstream out(csv);
            expected = ReadBack(db, t, &out);
        }
        const std::vector<SqlValue> values = Values(t, m_rows, 0);
        std::unique_ptr<LimitLoader> limit;
        std::vector<Method> methods = Merges(db, bytes, false);
        methods.push_back({"raw", [] {}, [&] { RawInsert(db, t, values, 1); }});
        methods.push_back({"raw64", [] {}, [&] { RawInsert(db, t, values, MergeBatchRows(t.columns.size())); }});
        // The same statements in the form the driver keeps prepared, where it has one.
        if (const std::string lead = db.Dialect().KeptWriteLead(); !lead.empty())
            methods.push_back({"raw64 kept", [] {}, [&, lead] { RawInsert(db, t, values, MergeBatchRows(t.columns.size()), lead); }});
        // One row's statement over parameter arrays of the merge's batch size, laid out before the run.
        const std::vector<CColumnArrays> arrays = HasLongBinary(t) ? std::vector<CColumnArrays>{}
                                                                   : LayArrays(t, values, CRowBatch::kTextRows);
        if (!arrays.empty())
            methods.push_back({"raw arrays kept", [] {}, [&] { RawInsertArrays(db, t, arrays, db.Dialect().KeptWriteLead()); }});
        methods.push_back({tdb.Backend() == TestBackend::SQLite ? kLimitSqlite : kLimitPg,
                           [&] { limit = LimitLoader::For(tdb, t, values); },
                           [&] {
                               limit->Run();
                               limit.reset();
                           }});
        std::unique_ptr<LimitLoader> statement;
        // The merge's statement of rows in one text, where it sends one (not for long binaries).
        if (tdb.Backend() == TestBackend::PostgreSQL && !HasLongBinary(t))
            methods.push_back({"libpq row arrays", [&] { statement = LimitLoader::MergeStatement(tdb, t, values); },
                               [&] {
                                   statement->Run();
                                   statement.reset();
                               }});
        // The loaders read long binaries from a CSV file as text: such a table is left to the others.
        if (!HasLongBinary(t)) methods.push_back({"bulk", [] {}, [&] { BulkLoad(tdb, t, csv); }});
        Measure(db, backend, "insert", t, methods, expected, [] {});
        std::remove(csv.c_str());
    }

    void Update(TestDatabase& tdb, const std::string& backend, const Table& t) {
        CDatabase& db = tdb.Db();
        auto before = Section(t, "DELETE FROM " + t.name, "INSERT", m_rows, 0);
        auto after = Section(t, "DELETE", "UPDATE", m_rows, 1);
        Merge(db, before);
        Merge(db, after);
        Digest expected = ReadBack(db, t);
        const std::vector<SqlValue> values = Values(t, m_rows, 1);
        std::vector<Method> methods = Merges(db, after, true);
        methods.push_back({"raw", [] {}, [&] { RawUpdate(db, t, values); }});
        if (const std::string lead = db.Dialect().KeptWriteLead(); !lead.empty())
            methods.push_back({"raw kept", [] {}, [&, lead] { RawUpdate(db, t, values, lead); }});
        Measure(db, backend, "update", t, methods, expected, [&] { Merge(db, before); });
    }

    void Measure(CDatabase& db, const std::string& backend, const std::string& mode, const Table& t,
                 const std::vector<Method>& methods, const Digest& expected, const std::function<void()>& reset) {
        size_t first = m_results.size();
        for (const auto& m : methods) m_results.push_back({backend, mode, t.name, m.name, t.columns.size(), m_rows, {}});
        for (int rep = 0; rep < m_reps; ++rep) {
            for (size_t i = 0; i < methods.size(); ++i) {
                size_t k = (i + static_cast<size_t>(rep)) % methods.size();
                reset();
                methods[k].prepare();
                double s = Seconds(methods[k].run);
                Digest got = ReadBack(db, t);
                if (!(got == expected))
                    throw std::runtime_error(backend + " " + mode + " " + t.name + " " + methods[k].name +
                                             ": the table does not hold the expected rows (" +
                                             std::to_string(got.rows) + " of " + std::to_string(expected.rows) + ")");
                m_results[first + k].rates.push_back(m_rows / s);
                std::fprintf(stderr, "%s %s %s %s: %.0f rows/s\n", backend.c_str(), mode.c_str(), t.name.c_str(),
                             methods[k].name.c_str(), m_rows / s);
            }
        }
    }

    // Records that all share one key (the mud types of a well, all at one top depth): the same
    // section inserted into an empty table, merged in update mode into an empty table, and merged
    // in update mode over its own rows, where every record edits the next of the key's rows.
    void OneKey(TestDatabase& tdb, const std::string& backend) {
        CDatabase& db = tdb.Db();
        const Table t("TQ_MUD_TYPE");
        const int rows = m_oneKeyRows;
        auto section = [&](const std::string& mode) {
            ExportWriter w;
            w.BeginTable(t.name, "DELETE", mode, static_cast<uint16_t>(rows));
            for (int r = 0; r < rows; ++r) {
                w.Str("W1");
                w.Str("100");
                w.Str(std::to_string(r));
                w.Str("m" + std::to_string(r % 100));
            }
            return w.Bytes();
        };
        const auto insert = section("INSERT"), update = section("UPDATE");
        auto clear = [&] { db.ExecuteSQL("DELETE FROM " + t.name); };
        clear();
        Merge(db, insert);
        const Digest expected = ReadBack(db, t);
        const std::vector<Method> methods = {
            MergeMethod("insert", db, insert, std::nullopt, clear), MergeMethod("update", db, update, std::nullopt, clear),
            MergeMethod("over", db, update, std::nullopt, [&] {
                clear();
                Merge(db, insert);
            })};
        m_rows = rows;
        Measure(db, backend, "onekey", t, methods, expected, [] {});
    }

    double Find(const Result& like, const std::string& method) const {
        for (const Result& r : m_results)
            if (r.backend == like.backend && r.mode == like.mode && r.table == like.table && r.method == method)
                return r.Median();
        return 0;
    }

    int m_insertRows, m_updateRows, m_oneKeyRows;
    int m_rows = 0;  // of the scenario being measured
    int m_reps;
    std::vector<Result> m_results;
};


double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Merges only, for a profiler: insert sections, or update sections alternating between two
// generations of the rows, or (update-reset) generation 1 over the table reset to generation 0
// before each run, as the bench runs them; "raw" or "raw-kept" in place of a form runs the raw
// statements instead (multi-row inserts, or updates by key; "raw-kept" in the form the driver keeps
// prepared), "raw-arrays" the kept one-row insert over parameter arrays.
int ProfileMerges(const std::string& mode, const std::string& backendName, const std::string& table, int rows, int runs,
                  const std::string& form) {
    TestBackend backend = backendName == "PostgreSQL" ? TestBackend::PostgreSQL : TestBackend::SQLite;
    TestDatabase tdb(backend);
    CDatabase& db = tdb.Db();
    CreateSchema(db, true);
    Table t(table);
    std::vector<unsigned char> sections[2] = {Section(t, "DELETE FROM " + t.name, "INSERT", rows, 0)};
    Merge(db, sections[0]);
    if (mode != "insert")
        for (int g = 0; g < 2; ++g) sections[g] = Section(t, "DELETE", "UPDATE", rows, g);
    const std::map<std::string, RowsForm> forms = {{"parameters", RowsForm::Parameters},
                                                   {"packed", RowsForm::Packed},
                                                   {"text", RowsForm::Text},
                                                   {"arrays", RowsForm::Arrays}};
    if (forms.count(form)) db.SetRowsForm(forms.at(form));
    if (form == "in-line" || form == "ahead") db.SetSendAhead(form == "ahead");
    // As the bench runs update mode: the table reset to generation 0 before each run, untimed.
    const bool reset = mode == "update-reset";
    const std::vector<unsigned char> before = reset ? Section(t, "DELETE FROM " + t.name, "INSERT", rows, 0) : sections[0];
    const bool raw = form == "raw" || form == "raw-kept" || form == "raw-arrays";
    const std::string lead = form == "raw" ? std::string() : db.Dialect().KeptWriteLead();
    const std::vector<SqlValue> values = raw ? Values(t, rows, mode == "insert" ? 0 : 1) : std::vector<SqlValue>{};
    const std::vector<CColumnArrays> arrays =
        form == "raw-arrays" ? LayArrays(t, values, CRowBatch::kTextRows) : std::vector<CColumnArrays>{};
    double seconds = 0, cpu = 0;
    for (int r = 0; r < runs; ++r) {
        if (reset) Merge(db, before);
        const double cpuStart = CpuSeconds();
        seconds += Seconds([&] {
            if (!arrays.empty())
                RawInsertArrays(db, t, arrays, lead);
            else if (raw && mode == "insert")
                RawInsert(db, t, values, MergeBatchRows(t.columns.size()), lead);
            else if (raw)
                RawUpdate(db, t, values, lead);
            else
                Merge(db, sections[mode == "insert" ? 0 : reset ? 1 : (r + 1) % 2]);
        });
        cpu += CpuSeconds() - cpuStart;
    }
    // The processor's time too: on a busy machine the wall clock alone says little.
    std::printf("%s %s %s %s: %.0f rows/s (%.0f rows per processor second)\n", backendName.c_str(), mode.c_str(),
                table.c_str(), raw ? form.c_str() : "merge", rows * runs / seconds, rows * runs / cpu);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    int rows = 65535, updateRows = 65535, oneKeyRows = 65535, reps = 3;
    std::string only;
    std::vector<double> streamMb;
    if ((argc == 7 || argc == 8) && std::string(argv[1]) == "--profile")
        return ProfileMerges(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]), argc == 8 ? argv[7] : "");
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--rows")
            rows = std::clamp(std::atoi(argv[i + 1]), 1, 65535);
        else if (a == "--update-rows")
            updateRows = std::clamp(std::atoi(argv[i + 1]), 0, 65535);
        else if (a == "--one-key-rows")
            oneKeyRows = std::clamp(std::atoi(argv[i + 1]), 0, 65535);
        else if (a == "--reps")
            reps = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--only")
            only = argv[i + 1];
        else if (a == "--stream")
            for (const char* p = argv[i + 1]; *p;) {
                char* end = nullptr;
                double mb = std::strtod(p, &end);
                if (end == p) break;
                if (mb > 0) streamMb.push_back(mb);
                p = *end == ',' ? end + 1 : end;
            }
    }
    std::vector<std::pair<int, std::string>> files;
    try {
        std::vector<TestBackend> backends;
        for (TestBackend b : {TestBackend::SQLite, TestBackend::PostgreSQL}) {
            if (!only.empty() && only != BackendName(b)) continue;
            if (b == TestBackend::PostgreSQL && !TestOdbc::PgAvailable()) {
                std::fprintf(stderr, "PostgreSQL test server not running: skipped\n");
                continue;
            }
            backends.push_back(b);
        }
        if (!streamMb.empty()) {
            StreamBench(backends, streamMb, reps);
            return 0;
        }
        files = SectionFiles(rows);
        for (TestBackend b : backends) PeakMemory(b, files);
        Bench bench(rows, updateRows, oneKeyRows, reps);
        for (TestBackend b : backends) bench.Run(b);
        bench.Print();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ferrund_bench: %s\n", e.what());
        for (const auto& f : files) std::remove(f.second.c_str());
        return 1;
    }
    for (const auto& f : files) std::remove(f.second.c_str());
    return 0;
}
