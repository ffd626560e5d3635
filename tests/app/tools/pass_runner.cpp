// Runs one real import pass over an export folder as the station's timer does, the clean-up of
// what killed runs left in the temporary folder first, for tests that stop it from outside
// (SIGKILL at any moment):
//   ferrund-pass-runner CONNECTION-STRING EXPORT-DIR SETTINGS-FILE PASSWORD [IN-MEMORY-BYTES]
// IN-MEMORY-BYTES: the largest member expanded in memory (0: every member goes to a file).
// The log lines go to standard output. Exit status 0 when the pass ran to its end.
#include "app/station/import_pass.h"
#include "app/station/reader_importer.h"
#include "platform/exceptions.h"
#include "platform/settings.h"
#include "platform/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: ferrund-pass-runner CONNECTION-STRING EXPORT-DIR SETTINGS-FILE PASSWORD [IN-MEMORY-BYTES]\n");
        return 2;
    }
    try {
        AppProfile().SetPath(argv[3]);
        CStation station;
        station.m_pDatabase = std::make_unique<CDynaDatabase>();
        if (!station.m_pDatabase->OpenEx(argv[1])) return 3;
        station.m_strDbKind = "MICROSOFT JET";
        station.m_strUnits = "M";
        station.m_strExportDir = std::string(argv[2]) + "/";
        station.m_strPassword1 = argv[4];

        tempdir::RemoveLeftTempDirs();
        CImportExport reader;
        int cancel = 0;
        PrepareImporter(reader, station, &cancel, nullptr);
        if (argc == 6) reader.m_nInMemoryBytes = std::strtoull(argv[5], nullptr, 10);
        CReaderImporter importer(reader);
        ImportPassHooks hooks;
        hooks.log = [](const CString& status, const CString& file, const CString& detail, const CString& message) {
            std::printf("%s\t%s\t%s\t%s\n", status.c_str(), file.c_str(), detail.c_str(), message.c_str());
            std::fflush(stdout);
        };
        const bool finished = RunImportPass(ListExportFiles(station.m_strExportDir, hooks.log), PassPasswords(station),
                                            station, importer, hooks, &cancel);
        return finished ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ferrund-pass-runner: %s\n", e.what());
        return 1;
    }
}
