#include "bench_stream.h"

#include "bench_rows.h"
#include "db/schema.h"

#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

namespace bench {
namespace {

// Sections of one well whose keys repeat from section to section: each section's rows fall
// between those stored before it, all over the key index, the hardest case for a page cache.
// Each section's delete, which finds nothing, looks its rows up by the key.
constexpr char kTable[] = "TQ_BIT_RECORD";
constexpr int kSectionRows = 16384;

std::string Delete(int section) {
    return std::string("DELETE FROM ") + kTable + " WHERE UWI = 'W1' AND BIT_NO = 'X" + std::to_string(section) + "'";
}

// The stream, written by a child process so that building its sections leaves this process's
// peak untouched; answers the end of each section.
std::vector<uint64_t> WriteStream(const std::string& path, double mb) {
    const std::string ends = path + ".ends";
    pid_t child = fork();
    if (child == 0) {
        try {
            Table t(kTable);
            std::ofstream out(path, std::ios::binary), endsOut(ends);
            uint64_t size = 0;
            for (int s = 0; size < mb * 1e6; ++s) {
                auto bytes = Section(t, Delete(s), "INSERT", kSectionRows, 0);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                size += bytes.size();
                endsOut << size << '\n';
            }
            // _exit flushes nothing.
            out.close();
            endsOut.close();
            _exit(out && endsOut ? 0 : 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "stream writer: %s\n", e.what());
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::vector<uint64_t> out;
    std::ifstream in(ends);
    for (uint64_t end; in >> end;) out.push_back(end);
    std::remove(ends.c_str());
    if (status != 0 || out.empty()) throw std::runtime_error("could not write the stream");
    return out;
}

// Bytes this process has read ("rchar:") or written ("wchar:") through system calls so far.
double IoBytes(const std::string& which) {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == which) return static_cast<double>(value);
    return 0;
}

// Starts the peak memory afresh, so that each run reports its own.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Run {
    double seconds = 0, streamMb = 0, readMb = 0, writtenMb = 0, peakMb = 0;
};

// The stream's first sections merged into a new database.
Run MergeStream(TestBackend backend, const std::string& path, const std::vector<uint64_t>& ends, size_t sections) {
    TestDatabase tdb(backend);
    CDatabase& db = tdb.Db();
    CreateSchema(db, true);
    Run run;
    ResetPeak();
    const double readBefore = IoBytes("rchar:"), writtenBefore = IoBytes("wchar:");
    // One file's sections commit together, as the station imports them.
    run.seconds = Seconds([&] {
        CArchive ar(path);
        CTransactionScope file(&db);
        for (size_t s = 0; s < sections; ++s) MergeSection(db, ar);
        file.Commit();
    });
    run.peakMb = static_cast<double>(PeakKb()) / 1024;
    run.streamMb = static_cast<double>(ends[sections - 1]) / 1e6;
    // The database's own reads, without the stream's.
    run.readMb = (IoBytes("rchar:") - readBefore - static_cast<double>(ends[sections - 1])) / 1e6;
    run.writtenMb = (IoBytes("wchar:") - writtenBefore) / 1e6;
    const auto count = db.QueryColumn("SELECT COUNT(*) FROM " + std::string(kTable));
    const long long expected = static_cast<long long>(sections) * kSectionRows;
    if (count.empty() || std::atoll(count[0].value_or("0").c_str()) != expected)
        throw std::runtime_error(BackendName(backend) + " stream: the table does not hold the " +
                                 std::to_string(expected) + " rows merged");
    db.ExecuteSQL("DROP TABLE " + std::string(kTable));
    return run;
}

}  // namespace

void StreamBench(const std::vector<TestBackend>& backends, const std::vector<double>& sizesMb, int reps) {
    const double largest = *std::max_element(sizesMb.begin(), sizesMb.end());
    struct statvfs fs {};
    const std::string dir = TestOdbc::Dir();
    // The stream and a database of about twice its size at a time.
    if (statvfs(dir.c_str(), &fs) == 0 && static_cast<double>(fs.f_bavail) * fs.f_frsize < 4 * largest * 1e6)
        throw std::runtime_error("not enough free disk space in " + dir + " for a " + std::to_string(largest) + " MB stream");
    const std::string path = dir + "/stream-" + std::to_string(getpid()) + ".sec";
    std::vector<uint64_t> ends;
    std::map<std::pair<int, size_t>, std::vector<Run>> runs;  // (backend, size) -> runs
    try {
        ends = WriteStream(path, largest);
        std::vector<size_t> sections;
        for (double mb : sizesMb) {
            size_t n = 1;
            while (n < ends.size() && static_cast<double>(ends[n - 1]) < mb * 1e6) ++n;
            sections.push_back(n);
        }
        for (int rep = 0; rep < reps; ++rep)
            for (TestBackend b : backends)
                for (size_t i = 0; i < sizesMb.size(); ++i) {
                    size_t k = (i + static_cast<size_t>(rep)) % sizesMb.size();
                    Run r = MergeStream(b, path, ends, sections[k]);
                    std::fprintf(stderr, "%s stream %.0f MB: %.1f s, %.4f s/MB, %.0f MB read, %.0f MB written, peak %.1f MB\n",
                                 BackendName(b).c_str(), r.streamMb, r.seconds, r.seconds / r.streamMb, r.readMb,
                                 r.writtenMb, r.peakMb);
                    runs[{static_cast<int>(b), k}].push_back(r);
                }
    } catch (...) {
        std::remove(path.c_str());
        throw;
    }
    std::remove(path.c_str());
    std::printf("\n| backend | stream MB | s/MB | vs smallest | MB read besides the stream | MB written | peak memory MB |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (TestBackend b : backends) {
        double first = 0;
        for (size_t k = 0; k < sizesMb.size(); ++k) {
            const auto& rs = runs[{static_cast<int>(b), k}];
            std::vector<double> perMb, reads, writes, peaks;
            for (const Run& r : rs) {
                perMb.push_back(r.seconds / r.streamMb);
                reads.push_back(r.readMb);
                writes.push_back(r.writtenMb);
                peaks.push_back(r.peakMb);
            }
            if (k == 0) first = Median(perMb);
            std::printf("| %s | %.0f | %.4f | %.2f | %.0f | %.0f | %.1f |\n", BackendName(b).c_str(), rs.front().streamMb,
                        Median(perMb), Median(perMb) / first, Median(reads), Median(writes),
                        *std::max_element(peaks.begin(), peaks.end()));
        }
    }
    std::printf("(wall clock, median of %d repetitions, sizes in rotated order, row count checked after each run;"
                " peak memory: the highest of the runs)\n",
                reps);
}

}  // namespace bench
