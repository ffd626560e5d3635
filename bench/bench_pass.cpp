// Files per second of one real import pass over many small export files, wall clock:
//   build/bench/ferrund_pass_bench [--files N] [--wells W] [--reps R] [--only SQLite|PostgreSQL]
//                                  [--look pass|file] [--history H]
// Each run writes N encrypted export files of W wells each (a well row, its lithology group and
// ten lithology rows per well) into a fresh export folder, runs the station's pass over them
// (listing, busy test, reader, move to "oldfiles") into an empty database, and times the pass alone.
// Two busy tests side by side: the pass's own, which looks through the process table once per
// pass, and the same test looking through it for every file. R repetitions, the order of the two
// rotating; --look runs one of them alone. --history: "oldfiles" holds H files of earlier passes
// before each pass, as it does once the station has run a while. After each pass every file must have an "ok" line, be in "oldfiles" and gone from the
// folder, and the tables must hold every file's rows. Printed: files per second of each repetition
// and their median, the pass's time per file split into the import, the move and the rest
// (listing, busy test), and this process's CPU time per file, which the machine's load distorts
// less (the SQLite driver's included, the PostgreSQL server's not). PostgreSQL runs when the test server is up
// (scripts/pg-test-server start build/test-env).
#include "app/station/import_pass.h"
#include "app/station/reader_importer.h"
#include "db/schema.h"
#include "export_file.h"
#include "platform/settings.h"
#include "tables/detail/det_lithology.h"
#include "tables/well/well.h"
#include "test_db.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

namespace fs = std::filesystem;

namespace {

constexpr int kLithologyRows = 10;
int g_history = 0;  // files "oldfiles" holds before each pass
constexpr char kPassword[] = "Bench-Pass-1";

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// CPU seconds of this process so far.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Fixed width, so that a file's wells are one range in any collation.
std::string Uwi(int file, int well) {
    char uwi[32];
    std::snprintf(uwi, sizeof uwi, "BW-%05d-%04d", file, well);
    return uwi;
}

// A small export: each section deletes the file's wells, then holds their records.
ExportWriter SmallExport(int file, int wells) {
    ExportHeader h;
    h.uwi = Uwi(file, 0);
    h.wellName = "Bench well " + std::to_string(file);
    auto del = [&](const std::string& table) {
        return "DELETE FROM " + table + " WHERE UWI BETWEEN '" + Uwi(file, 0) + "' AND '" + Uwi(file, wells - 1) + "'";
    };
    const auto count = static_cast<uint16_t>(wells);
    ExportWriter out;
    out.Header(h);
    CWellSet well;
    out.BeginTable("TQ_WELL", del("TQ_WELL"), "INSERT", count);
    for (int w = 0; w < wells; ++w)
        WriteRecord(out, well, {{"UWI", Uwi(file, w)}, {"WELL_NAME", "Well " + Uwi(file, w)}, {"SPUD_DATE", "2019-04-02"}});
    CDetLithologyGroupSet group;
    out.BeginTable("TQ_DET_LITHOLOGY_GROUP", del("TQ_DET_LITHOLOGY_GROUP"), "INSERT", count);
    for (int w = 0; w < wells; ++w) WriteRecord(out, group, {{"UWI", Uwi(file, w)}, {"GROUP_ID", "G"}});
    CDetLithologySet lithology;
    out.BeginTable("TQ_DET_LITHOLOGY", del("TQ_DET_LITHOLOGY"), "INSERT", static_cast<uint16_t>(wells * kLithologyRows));
    for (int w = 0; w < wells; ++w)
        for (int r = 0; r < kLithologyRows; ++r)
            WriteRecord(out, lithology,
                        {{"UWI", Uwi(file, w)}, {"GROUP_ID", "G"}, {"MD_1", std::to_string(r * 2.5)},
                         {"MAJOR_ROCK_TYPE", "SST"}, {"SEQ_NO", std::to_string(r)}});
    out.End();
    return out;
}

// Forwards to the reader and adds up the time its imports take.
class TimedImporter : public IPassImporter {
public:
    explicit TimedImporter(IPassImporter& reader) : m_reader(reader) {}
    int ImportFile(const CString& path, int fd, const CString& password, const CString& userId,
                   CString* message) override {
        const auto start = Clock::now();
        const int status = m_reader.ImportFile(path, fd, password, userId, message);
        seconds += Since(start);
        return status;
    }
    CString LogName() const override { return m_reader.LogName(); }
    CString WellName() const override { return m_reader.WellName(); }
    EnvironmentFault Fault() const override { return m_reader.Fault(); }
    double seconds = 0;

private:
    IPassImporter& m_reader;
};

struct PassTimes {
    double total = 0, import = 0, move = 0, cpu = 0;
};

long long Count(CDatabase& db, const std::string& table) {
    const auto v = db.QueryColumn("SELECT COUNT(*) FROM " + table, {});
    return v.empty() || !v[0] ? -1 : std::atoll(v[0]->c_str());
}

// Throws unless every file was imported, moved, and its rows are in the tables.
void Check(CDatabase& db, const std::string& dir, int files, int wells, const std::vector<std::string>& lines) {
    auto fail = [](const std::string& what) { throw std::runtime_error("pass check: " + what); };
    if (static_cast<int>(lines.size()) != files) fail(std::to_string(lines.size()) + " lines for " + std::to_string(files) + " files");
    for (const std::string& l : lines)
        if (l.rfind("ok\t", 0) != 0) fail("not imported: " + l);
    int moved = 0, left = 0;
    for (const auto& e : fs::directory_iterator(dir + "oldfiles"))
        moved += e.path().extension() == ".exp" && e.path().filename().string().rfind("bw", 0) == 0;
    for (const auto& e : fs::directory_iterator(dir)) left += e.path().extension() == ".exp";
    if (moved != files || left != 0) fail(std::to_string(moved) + " moved, " + std::to_string(left) + " left");
    const long long n = static_cast<long long>(files) * wells;
    if (Count(db, "TQ_WELL") != n || Count(db, "TQ_DET_LITHOLOGY_GROUP") != n ||
        Count(db, "TQ_DET_LITHOLOGY") != n * kLithologyRows)
        fail("row counts differ from the files'");
    const auto last = db.QueryColumn("SELECT WELL_NAME FROM TQ_WELL WHERE UWI = ?", {SqlValue::MakeText(Uwi(files - 1, wells - 1))});
    if (last.size() != 1 || last[0] != "Well " + Uwi(files - 1, wells - 1)) fail("the last file's well is not as written");
}

// One pass over freshly written files into an empty database; lookPerFile: the busy test looks
// through the process table for every file.
PassTimes OnePass(TestBackend backend, const std::string& root, int files, int wells, bool lookPerFile) {
    TestDatabase tdb(backend);
    CreateSchema(tdb.Db(), true);
    const std::string dir = root + "/export/";
    fs::remove_all(dir);
    for (const char* d : {"oldfiles", "badfiles"}) fs::create_directories(dir + d);
    for (int h = 0; h < g_history; ++h) {
        char name[32];
        std::snprintf(name, sizeof name, "oldfiles/old%06d.exp", h);
        std::FILE* f = std::fopen((dir + name).c_str(), "w");
        if (f) std::fclose(f);
    }
    for (int f = 0; f < files; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "bw%04d.exp", f);
        WriteExportFile(dir + name, SmallExport(f, wells), ziptest::Encryption::Aes256, kPassword);
    }

    CStation station;
    station.m_pDatabase = std::make_unique<CDynaDatabase>();
    if (!station.m_pDatabase->OpenEx(tdb.ConnectionString())) throw std::runtime_error("cannot connect");
    station.m_strDbKind = "MICROSOFT JET";
    station.m_strUnits = "M";
    station.m_strExportDir = dir;
    station.m_strPassword1 = kPassword;
    CImportExport reader;
    int cancel = 0;
    PrepareImporter(reader, station, &cancel, nullptr);
    CReaderImporter readerImporter(reader);
    TimedImporter importer(readerImporter);

    PassTimes t;
    std::vector<std::string> lines;
    ImportPassHooks hooks;
    hooks.log = [&](const CString& status, const CString& file, const CString& detail, const CString& message) {
        lines.push_back(status + "\t" + file + "\t" + detail + "\t" + message);
    };
    hooks.copy = [&](int source, const CString& destination, CString* error) {
        const auto start = Clock::now();
        const bool ok = CopyExportFile(source, destination, error);
        t.move += Since(start);
        return ok;
    };
    hooks.remove = [&](const CString& path, const struct stat& imported, CString* error) {
        const auto start = Clock::now();
        const RemoveResult removed = RemoveImportedFile(path, imported, error);
        t.move += Since(start);
        return removed;
    };
    CUnmovedFiles unmoved;
    hooks.unmoved = &unmoved;
    if (lookPerFile) hooks.checkAccess = [](const CString& path, CString* message, CString* cause) {
            return CheckFileAccess(path, message, cause);
        };

    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    const bool finished = RunImportPass(ListExportFiles(dir), PassPasswords(station), station, importer, hooks, &cancel);
    t.total = Since(start);
    t.cpu = CpuSeconds() - cpuStart;
    t.import = importer.seconds;
    if (!finished) throw std::runtime_error("the pass was cancelled");
    station.m_pDatabase->Close();
    Check(tdb.Db(), dir, files, wells, lines);
    fs::remove_all(dir);
    return t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Method {
    const char* name;
    bool lookPerFile;
    std::vector<double> rates, import, move, rest, cpu;
};

void Run(TestBackend backend, const std::string& root, int files, int wells, int reps, const std::string& look) {
    std::vector<Method> methods;
    if (look != "file") methods.push_back({"pass look", false, {}, {}, {}, {}, {}});
    if (look != "pass") methods.push_back({"file look", true, {}, {}, {}, {}, {}});
    for (int r = 0; r < reps; ++r) {
        for (size_t i = 0; i < methods.size(); ++i) {
            Method& m = methods[(i + r) % methods.size()];
            const PassTimes t = OnePass(backend, root, files, wells, m.lookPerFile);
            m.rates.push_back(files / t.total);
            m.import.push_back(1000 * t.import / files);
            m.move.push_back(1000 * t.move / files);
            m.rest.push_back(1000 * (t.total - t.import - t.move) / files);
            m.cpu.push_back(1000 * t.cpu / files);
        }
    }
    for (const Method& m : methods) {
        std::printf("%-10s %-9s %5d %5d  ", BackendName(backend).c_str(), m.name, files, wells);
        for (double rate : m.rates) std::printf(" %7.1f", rate);
        std::printf("  %7.1f %7.2f   %7.2f %7.2f %7.2f %7.2f\n", Median(m.rates), Median(m.rates) / Median(methods.back().rates),
                    Median(m.import), Median(m.move), Median(m.rest), Median(m.cpu));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int files = 200, wells = 1, reps = 3;
    std::string only, look;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--files") files = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--wells") wells = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
        else if (a == "--reps") reps = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--only") only = argv[i + 1];
        else if (a == "--look") look = argv[i + 1];
        else if (a == "--history") g_history = std::max(0, std::atoi(argv[i + 1]));
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/ferrund-pass-bench-XXXXXX";
    if (!::mkdtemp(root.data())) {
        std::perror("ferrund_pass_bench: mkdtemp");
        return 1;
    }
    // The reader's settings: a file of this run's own, not the user's.
    AppProfile().SetPath(root + "/settings.ini");
    int status = 0;
    try {
        std::printf("%-10s %-9s %5s %5s   %-*s %7s %7s   %7s %7s %7s %7s\n", "backend", "busy test", "files", "wells",
                    8 * reps, "files/s per repetition", "median", "vs file", "import", "move", "rest", "cpu ms/file");
        for (TestBackend b : {TestBackend::SQLite, TestBackend::PostgreSQL}) {
            if (!only.empty() && only != BackendName(b)) continue;
            if (b == TestBackend::PostgreSQL && !TestOdbc::PgAvailable()) {
                std::fprintf(stderr, "PostgreSQL test server not running: skipped\n");
                continue;
            }
            Run(b, root, files, wells, reps, look);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ferrund_pass_bench: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
