/*
 * Runs one pass over the export files: for each it checks the connection, tests exclusive access,
 * imports with each configured password in turn, logs one line, and then copies the file into a
 * history subfolder and removes the original. DecideOutcome and FaultOutcome turn a result code or
 * an environment fault into that line's status, detail, message and subfolder. Hooks may replace
 * the access test, copy and removal, and a CUserException ends the pass with *cancelFlag set to 2.
 */
#include "app/core/import_pass.h"

#include "platform/exceptions.h"

// 1 goes to oldfiles with detail "log [well]" (log "L1", well "W" gives "L1 [W]"); kFileBusy gets
// an empty subfolder and stays; 0, -1 and -2 are FAILED and any other code UNKNOWN, both into
// badfiles.
ImportOutcome DecideOutcome(int status, const CString& message, const CString& logName, const CString& wellName) {
    switch (status) {
    case 1: return {"ok", message, logName + " [" + wellName + "]", "oldfiles"};
    case kFileBusy: return {kWaitStatus, message, "", ""};
    case 0:
    case -1:
    case -2: return {"FAILED", message, "", "badfiles"};
    default: return {"UNKNOWN", message, "", "badfiles"};
    }
}

// The empty subfolder leaves a file that met an environment fault where it is.
ImportOutcome FaultOutcome(EnvironmentFault fault, const CString& message) {
    // A log line is one line, whatever the driver's text holds.
    return {kWaitStatus, FaultText(fault), message.substr(0, message.find('\n')), ""};
}

namespace {

// A connection closed after it was lost is opened again; false, with one line, when it cannot be.
bool ConnectionReady(const CStation& station, const ImportPassHooks& hooks) {
    // A missing database object counts as ready, as does an open one; only a closed one is
    // reopened.
    CDatabase* db = station.m_pDatabase.get();
    if (db == nullptr || db->IsOpen()) return true;
    CString error;
    try {
        if (db->Reopen()) return true;
    } catch (const CException& e) {
        error = e.what();
    }
    // Logged with no file name; a Reopen that answers false without throwing leaves the detail
    // empty.
    hooks.log(kWaitStatus, "", error.substr(0, error.find('\n')), kNoConnectionText);
    return false;
}

}  // namespace

std::vector<ExportEntry> ListExportFiles(const CString& exportDir) { return ListDirectory(exportDir, ".exp", true); }

std::vector<CString> PassPasswords(const CStation& station) {
    return {station.m_strPassword1, station.m_strPassword2, station.m_strPassword3};
}

bool RunImportPass(const std::vector<ExportEntry>& files, const std::vector<CString>& passwords,
                   const CStation& station, IPassImporter& importer, const ImportPassHooks& hooks, int* cancelFlag) {
    // Hooks left empty fall back to the real file functions.
    auto access = hooks.checkAccess ? hooks.checkAccess
                                    : [](const CString& path, CString* message) { return CheckFileAccess(path, message); };
    auto copy = hooks.copy ? hooks.copy : CopyExportFile;
    auto remove = hooks.remove ? hooks.remove : RemoveExportFile;

    try {
        for (const ExportEntry& file : files) {
            // A connection that cannot be restored ends the loop, leaving the remaining files
            // untouched.
            if (!ConnectionReady(station, hooks)) break;
            size_t tryIndex = 0;
            CString message;
            CString path;
            int status = 0;
            do {
                // The export folder and the name are joined with no separator added.
                path = station.m_strExportDir + file.name;
                // Tries past the list's end use an empty password.
                const CString password = tryIndex < passwords.size() ? passwords[tryIndex] : CString();
                if (hooks.showFile) hooks.showFile(path);
                message.clear();
                status = access(path, &message);
                if (status == 1) {
                    try {
                        // Only -1 repeats, with the next password: with three passwords a file
                        // answering -1 every time is tried three times, then logged FAILED.
                        status = importer.ImportFile(path, password, station.m_strUserId, &message);
                    } catch (const CUserException&) {
                        // Cancellation passes to the outer handler instead of being logged as a
                        // bad file.
                        throw;
                    } catch (const std::exception& e) {
                        // The reader gave no result code: the file cannot be read as an export.
                        status = 0;
                        message = e.what();
                    }
                }
                ++tryIndex;
            } while (status == -1 && tryIndex < passwords.size());

            // The importer's fault is asked only for codes other than 1 and kFileBusy, so neither
            // is blamed on the environment.
            const EnvironmentFault fault = status == 1 || status == kFileBusy ? EnvironmentFault::None : importer.Fault();
            ImportOutcome o = fault != EnvironmentFault::None
                                  ? FaultOutcome(fault, message)
                                  : DecideOutcome(status, message, status == 1 ? importer.LogName() : CString(),
                                                  status == 1 ? importer.WellName() : CString());
            hooks.log(o.status, file.lowerName, o.detail, o.message);
            // Closed, so that the next file (or pass) opens it again first.
            if (fault == EnvironmentFault::ConnectionLost && station.m_pDatabase) station.m_pDatabase->Close();
            if (o.subfolder.empty()) continue;

            const CString destination = station.m_strExportDir + o.subfolder + "/" + file.lowerName;
            if (!copy(path, destination)) {
                // An imported file stays for the next pass; a failed one says why it stays.
                if (status != 1) hooks.log("FAILED", file.lowerName, "", kCopyToBadFilesFailedText);
                continue;
            }
            CString error;
            // The copy stays in the history folder; the log carries the system's reason the source
            // could not go.
            if (!remove(path, &error)) hooks.log("FAILED", file.lowerName, error, kRemoveFailedText);
        }
    } catch (const CUserException&) {
        // 2 tells the caller the pass was cancelled, together with the false answer.
        if (cancelFlag) *cancelFlag = 2;
        return false;
    }
    return true;
}
