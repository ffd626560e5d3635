/*
 * Gives the fuzz targets one working folder per process, made on first use under TMPDIR (or /tmp),
 * removed at exit and holding the private ODBC configuration. In-memory SQLite databases open only
 * once that folder exists, message boxes answer at once, and a broken property aborts the run.
 */
#include "fuzz_env.h"

#include "platform/msgbox.h"
#include "private_odbc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace fuzzenv {
namespace {

class SilentMessageBox : public IMessageBox {
public:
    int Show(void*, const std::string&, const std::string&, unsigned type) override {
        // The low four bits pick the button set: a Yes/No box gets No, any other box OK.
        const unsigned buttons = type & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
    }
};

std::string MakeWorkDir() {
    const char* env = std::getenv("TMPDIR");
    std::string tmpl = std::string(env && *env ? env : "/tmp") + "/ferrund-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) Violated("no working folder can be made");
    // A static copy, because the atexit lambda cannot capture and must still name the folder.
    static const std::string dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(dir, ec);
    });
    UsePrivateOdbcFolder(dir);
    return dir;
}

}  // namespace

const std::string& WorkDir() {
    // Made once: later calls return the same folder without a second mkdtemp.
    static const std::string dir = MakeWorkDir();
    return dir;
}

std::unique_ptr<CDatabase> OpenSqliteInMemory() {
    // The private ODBC configuration comes with the working folder.
    WorkDir();
    auto db = std::make_unique<CDatabase>();
    db->OpenEx("DRIVER=SQLite3;Database=:memory:;Timeout=5000;SyncPragma=OFF");
    return db;
}

void SilenceMessageBoxes() {
    static SilentMessageBox box;
    SetMessageBoxHandler(&box);
}

void Violated(const std::string& what) {
    std::fprintf(stderr, "PROPERTY VIOLATED: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzzenv
