// One expanded export stream (header, survey views, table sections) imported into a SQLite
// database through the ODBC layer, as the archive reader does after expansion. Faults of the
// file (archive errors, a refused header, database errors of a section) are expected; a crash,
// a sanitizer report, an exception of another kind, a transaction left open or a file that
// takes longer than its size allows is a finding.
//
// Built twice: fuzz_import_stream reads the stream from memory; fuzz_import_file
// (FERRUND_FUZZ_FILE_READER) reads it from a file through the small buffer the station's reader
// uses, so positions that cross the buffer's refills and seeks back over them are tried too.
#include "db/schema.h"
#include "fuzz_env.h"
#include "import/import_export.h"
#include "platform/settings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A second and 10 ms a kilobyte: several times what a file of records takes under the
// sanitizers, far less than work that grows with the square of the records needs at a few
// thousand of them. Counted in processor time, so a busy machine makes no finding of a slow clock.
std::chrono::milliseconds TimeLimit(size_t size) { return std::chrono::milliseconds(1000 + size / 100); }

// The pictures and views the runs write are swept away now and then, so they stay few.
constexpr int kRunsPerSweep = 1000;

struct Station {
    std::unique_ptr<CDatabase> db;
    std::string home;
    int runs = 0;
    int streamFd = -1;  // the file the file-reading target reads each stream from
};

Station& TheStation() {
    static Station s;
    return s;
}

std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void SweepHome() {
    const Station& s = TheStation();
    std::error_code ec;
    fs::remove_all(s.home, ec);
    fs::create_directories(s.home);
}

#ifdef FERRUND_FUZZ_FILE_READER
constexpr bool kFromFile = true;
#else
constexpr bool kFromFile = false;
#endif

// The stream as the file the station's reader opens: in a file of its own in memory, rewritten
// for each input, read through a stream of its own from the start.
std::FILE* StreamFile(const uint8_t* data, size_t size) {
    const int fd = TheStation().streamFd;
    if (ftruncate(fd, 0) != 0) fuzzenv::Violated("the stream file cannot be emptied");
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) fuzzenv::Violated("the stream file cannot be written");
        done += static_cast<size_t>(n);
    }
    // The stream shares the file's position with the last one, which read to its end.
    if (lseek(fd, 0, SEEK_SET) != 0) fuzzenv::Violated("the stream file cannot be rewound");
    std::FILE* f = fdopen(dup(fd), "rb");
    if (!f) fuzzenv::Violated("the stream file cannot be opened");
    return f;
}

// Imports the stream and answers the processor time it took.
std::chrono::nanoseconds Import(const uint8_t* data, size_t size) {
    Station& s = TheStation();
    CImportExport reader;
    reader.m_pDatabase = s.db.get();
    reader.m_strDbKind = "MICROSOFT JET";
    reader.m_strDbUnits = "M";
    CString error;
    std::FILE* file = kFromFile ? StreamFile(data, size) : nullptr;
    const auto start = ThreadTime();
    s.db->BeginTrans();
    try {
        // The station's reader: a 512-byte buffer over the file.
        CArchive ar = file ? CArchive(file, 512) : CArchive(std::vector<unsigned char>(data, data + size));
        if (reader.SerializeHeader(ar, false, true) &&
            (reader.m_strExportUnits == reader.m_strDbUnits || reader.m_strExportUnits == "G" ||
             reader.m_strExportUnits == "S"))
            reader.ReadTables(ar, true, &error);
    } catch (const CException&) {
        // A damaged stream, or a file error of a view or symbol: the file's fault.
    } catch (const std::exception& e) {
        fuzzenv::Violated(std::string("unexpected exception: ") + e.what());
    }
    // The file's own transaction is a savepoint inside the run's: it must have ended, and
    // must not have ended the run's.
    if (s.db->TransactionDepth() != 1)
        fuzzenv::Violated("the file left its transaction at depth " + std::to_string(s.db->TransactionDepth() - 1));
    s.db->Rollback();
    const auto took = ThreadTime() - start;
    if (file) std::fclose(file);
    return took;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& work = fuzzenv::WorkDir();
    fuzzenv::SilenceMessageBoxes();
    Station& s = TheStation();
    // One database for the whole run: every file's changes are rolled back after it, so each
    // starts from the empty schema without a new connection.
    s.db = fuzzenv::OpenSqliteInMemory();
    CreateSchema(*s.db, false);
    s.home = work + "/home";
    fs::create_directories(work + "/tmp");
    setenv("TMPDIR", (work + "/tmp").c_str(), 1);
    AppProfile().SetPath(work + "/settings.ini");
    AppProfile().WriteProfileString("General", "Home Directory", s.home);
    SweepHome();
    if (kFromFile) {
        s.streamFd = memfd_create("quillmar.dat", MFD_CLOEXEC);
        if (s.streamFd < 0) fuzzenv::Violated("no file for the streams can be made");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Station& s = TheStation();
    if (++s.runs % kRunsPerSweep == 0) SweepHome();
    // A file over its time is tried once more: the first runs of a process pay for memory that
    // later ones reuse, and a loaded machine slows the processor's caches. Slow twice, it is slow.
    auto took = Import(data, size);
    if (took > TimeLimit(size)) took = Import(data, size);
    if (took > TimeLimit(size))
        fuzzenv::Violated("the file took " +
                          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                          " ms for " + std::to_string(size) + " bytes");
    return 0;
}
