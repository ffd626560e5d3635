// One expanded export stream (header, survey views, table sections) imported into a SQLite
// database through the ODBC layer, as the archive reader does after expansion. Faults of the
// file (archive errors, a refused header, database errors of a section) are expected; a crash,
// a sanitizer report, an exception of another kind or a transaction left open is a finding.
#include "db/schema.h"
#include "fuzz_env.h"
#include "import/import_export.h"
#include "platform/settings.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The database starts again from its empty copy now and then, so the runs' rows stay few.
constexpr int kRunsPerDatabase = 200;

struct Station {
    std::unique_ptr<CDatabase> db;
    std::string home;
    int runs = 0;
};

Station& TheStation() {
    static Station s;
    return s;
}

void StartAfresh() {
    Station& s = TheStation();
    s.db.reset();
    fuzzenv::CopyFile(fuzzenv::WorkDir() + "/empty.sqlite", fuzzenv::WorkDir() + "/import.sqlite");
    s.db = fuzzenv::OpenSqlite("import.sqlite");
    std::error_code ec;
    fs::remove_all(s.home, ec);
    fs::create_directories(s.home);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& work = fuzzenv::WorkDir();
    fuzzenv::SilenceMessageBoxes();
    {
        auto db = fuzzenv::OpenSqlite("empty.sqlite");
        CreateSchema(*db, false);
    }
    Station& s = TheStation();
    s.home = work + "/home";
    fs::create_directories(work + "/tmp");
    setenv("TMPDIR", (work + "/tmp").c_str(), 1);
    AppProfile().SetPath(work + "/settings.ini");
    AppProfile().WriteProfileString("General", "Home Directory", s.home);
    StartAfresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Station& s = TheStation();
    if (++s.runs % kRunsPerDatabase == 0) StartAfresh();

    CImportExport reader;
    reader.m_pDatabase = s.db.get();
    reader.m_strDbKind = "MICROSOFT JET";
    reader.m_strDbUnits = "M";
    CString error;
    try {
        CArchive ar(std::vector<unsigned char>(data, data + size));
        if (reader.SerializeHeader(ar, false, true) &&
            (reader.m_strExportUnits == reader.m_strDbUnits || reader.m_strExportUnits == "G" ||
             reader.m_strExportUnits == "S"))
            reader.ReadTables(ar, true, &error);
    } catch (const CException&) {
        // A damaged stream, or a file error of a view or symbol: the file's fault.
    } catch (const std::exception& e) {
        fuzzenv::Violated(std::string("unexpected exception: ") + e.what());
    }
    if (s.db->InTransaction()) fuzzenv::Violated("a transaction is left open after the file");
    return 0;
}
