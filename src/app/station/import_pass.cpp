#include "app/station/import_pass.h"

#include "app/station/moves_left_aside.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

CString FirstLine(const CString& text) { return text.substr(0, text.find_first_of("\r\n")); }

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

CUnmovedFiles::Key CUnmovedFiles::KeyOf(const struct stat& st) {
    return {static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino), static_cast<long long>(st.st_size),
            st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool CUnmovedFiles::Same(const CString& path, const Key& key) const {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && KeyOf(st) == key;
}

void CUnmovedFiles::Remember(const CString& path, const struct stat& st, const CString& detail) {
    m_files[path] = File{KeyOf(st), detail};
}

const CString* CUnmovedFiles::Find(const CString& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        m_files.erase(path);
        return nullptr;
    }
    return Find(path, st);
}

const CString* CUnmovedFiles::Find(const CString& path, const struct stat& st) {
    auto it = m_files.find(path);
    if (it == m_files.end()) return nullptr;
    if (KeyOf(st) == it->second.key) return &it->second.detail;
    m_files.erase(it);
    return nullptr;
}

void CUnmovedFiles::ForgetChanged() {
    std::erase_if(m_files, [this](const auto& f) { return !Same(f.first, f.second.key); });
}

CUnmovedFiles& StationUnmovedFiles() {
    static CUnmovedFiles files;
    return files;
}

CString WithBoxTexts(const ImportOutcome& outcome, const std::vector<UnattendedNote>& notes) {
    const CString detail = FirstLine(outcome.detail);
    std::vector<CString> lines;
    if (!outcome.message.empty()) lines.push_back(FirstLine(outcome.message));
    for (const UnattendedNote& note : notes) {
        if (note.kept) continue;
        const CString line = FirstLine(note.text);
        if (!line.empty() && line != detail && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    }
    CString joined;
    for (const CString& line : lines) joined += (joined.empty() ? "" : "; ") + line;
    return joined;
}

ImportOutcome FaultOutcome(EnvironmentFault fault, const CString& message) {
    // A log line is one line, whatever the driver's text holds.
    return {kWaitStatus, FaultText(fault), FirstLine(message), ""};
}

namespace {

using AccessFn = std::function<int(const CString&, CString*, CString*)>;
using CopyFn = std::function<bool(int, const CString&, CString*)>;
using RemoveFn = std::function<RemoveResult(const CString&, const struct stat&, CString*)>;

enum class Moved { Yes, Failed, Changed };

// Copies the imported file, from the descriptor the import read, into the subfolder of the
// export directory (made when missing) and takes it out of the export directory; a failure of
// either is logged with the system's reason. Changed: the file no longer holds what was
// imported, or its name stands for another file now; nothing of it has moved. The copy keeps
// the name as it stands: "WELL.EXP" and "well.exp" are two files here, and neither may replace
// the other's copy.
Moved MoveFile(const CImportedFile& imported, const CString& path, const CString& exportDir,
               const CString& subfolder, const ExportEntry& file, const CopyFn& copy, const RemoveFn& remove,
               const ImportPassHooks& hooks) {
    if (!imported.Unchanged()) return Moved::Changed;
    const CString folder = exportDir + subfolder;
    CString error;
    // Removed while the station runs: made again, as at start-up.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) error = std::strerror(errno);
    if (!error.empty() || !copy(imported.Fd(), folder + "/" + file.name, &error)) {
        // A file written meanwhile leaves no copy; that is no fault of the folder.
        if (!imported.Unchanged()) return Moved::Changed;
        hooks.log("FAILED", file.lowerName, error,
                  subfolder == "oldfiles" ? kCopyToOldFilesFailedText : kCopyToBadFilesFailedText);
        return Moved::Failed;
    }
    switch (remove(path, imported.Opened(), &error)) {
    case RemoveResult::Removed: return Moved::Yes;
    case RemoveResult::NotOurs: return Moved::Changed;
    case RemoveResult::Failed: break;
    }
    hooks.log("FAILED", file.lowerName, error, kRemoveFailedText);
    return Moved::Failed;
}

// The access test, then the file opened for its import (the handle of an earlier try closed
// first: the test wants no handle of ours on the file). kFileBusy, with the message and the
// system's reason where there is one, when either fails.
int TakeFile(const CString& path, const AccessFn& access, CImportedFile& imported, CString& message,
             CString& cause) {
    imported.Close();
    message.clear();
    cause.clear();
    // The test cannot run while we hold the file open (our handle would count as another's), so the
    // file is opened after it: only when the name still names, unchanged, what it named before the
    // test is the file opened the file tested.
    struct stat tested {};
    const bool seen = ::lstat(path.c_str(), &tested) == 0;
    const int status = access(path, &message, &cause);
    if (status != 1) return status;
    if (imported.Open(path, &cause) && seen && SameFileUnchanged(tested, imported.Opened())) return 1;
    if (cause.empty()) cause = kReplacedWhileCheckedText;
    imported.Close();
    message = kFileAccessErrorText;
    return kFileBusy;
}

// Why the name no longer names, unchanged, the file that was imported.
CString ChangeCause(const CImportedFile& imported, const CString& path) {
    if (!imported.Unchanged()) return kWrittenDuringImportText;
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0) return std::strerror(errno);
    return kReplacedDuringImportText;
}

// A connection closed after it was lost is opened again; false, with one line, when it cannot be.
bool ConnectionReady(const CStation& station, const ImportPassHooks& hooks) {
    CDatabase* db = station.m_pDatabase.get();
    if (db == nullptr || db->IsOpen()) return true;
    CString error;
    try {
        if (db->Reopen()) return true;
    } catch (const CException& e) {
        error = e.what();
    }
    hooks.log(kWaitStatus, "", error.empty() ? CString(kNotReconnectedText) : FirstLine(error), kNoConnectionText);
    return false;
}

// Imports the file with each password in turn while the reader says the password is wrong; the
// access test comes first every time, since the file may be taken meanwhile. imported: the file
// the last try read.
int ImportWithPasswords(const CString& path, const std::vector<CString>& passwords, const CStation& station,
                        IPassImporter& importer, const ImportPassHooks& hooks, const AccessFn& access,
                        CImportedFile& imported, CString& message, CString& cause) {
    size_t tryIndex = 0;
    int status = 0;
    do {
        const CString password = tryIndex < passwords.size() ? passwords[tryIndex] : CString();
        if (hooks.showFile) hooks.showFile(path);
        status = TakeFile(path, access, imported, message, cause);
        if (status == 1) {
            try {
                status = importer.ImportFile(path, imported.Fd(), password, station.m_strUserId, &message);
            } catch (const CUserException&) {
                throw;
            } catch (const std::exception& e) {
                // The reader gave no result code: the file cannot be read as an export.
                status = 0;
                message = e.what();
            }
        }
        ++tryIndex;
    } while (status == -1 && tryIndex < passwords.size());
    return status;
}

}  // namespace

std::vector<ExportEntry> ListExportFiles(const CString& exportDir) { return ListDirectory(exportDir, ".exp", true); }

std::vector<ExportEntry> ListExportFiles(const CString& exportDir, const PassLog& log) {
    // A file a killed move left aside is listed again, or goes where its copy is.
    SettleMovesLeftAside(exportDir, log);
    CString error;
    std::vector<ExportEntry> files = ListDirectory(exportDir, ".exp", true, &error);
    if (!error.empty()) {
        const CString folder = exportDir.size() > 1 && exportDir.ends_with('/') ? exportDir.substr(0, exportDir.size() - 1)
                                                                               : exportDir;
        log(kWaitStatus, "", folder + ": " + error, kExportDirUnreadableText);
    }
    return files;
}

std::vector<CString> PassPasswords(const CStation& station) {
    return {station.m_strPassword1, station.m_strPassword2, station.m_strPassword3};
}

bool RunImportPass(const std::vector<ExportEntry>& files, const std::vector<CString>& passwords,
                   const CStation& station, IPassImporter& importer, const ImportPassHooks& hooks, int* cancelFlag) {
    // One look at every process's open files serves the whole pass.
    COpenFiles openFiles(hooks.processTableLooked);
    CFileLooks& looks = hooks.looks ? *hooks.looks : StationFileLooks();
    AccessFn access = hooks.checkAccess ? hooks.checkAccess
                                        : [&](const CString& path, CString* message, CString* cause) {
                                              return CheckFileAccess(path, message, looks, &openFiles, cause);
                                          };
    CopyFn copy = hooks.copy ? hooks.copy : [](int source, const CString& destination, CString* error) {
        return CopyExportFile(source, destination, error);
    };
    RemoveFn remove = hooks.remove ? hooks.remove : RemoveImportedFile;
    CUnmovedFiles& unmoved = hooks.unmoved ? *hooks.unmoved : StationUnmovedFiles();
    unmoved.ForgetChanged();
    // Once a pass, not at every copy: the folders hold every file of the history.
    if (!station.m_strExportDir.empty())
        for (const char* subfolder : {"oldfiles", "badfiles"}) RemoveLeftCopies(station.m_strExportDir + subfolder);
    CUnattendedBoxes unattended;
    // The folder the pass's removals shared goes with the pass, however it ends.
    struct AsideFolderOfThePass {
        ~AsideFolderOfThePass() { DropAsideFolder(); }
    } asideFolder;

    try {
        for (const ExportEntry& file : files) {
            if (hooks.stopRequested && hooks.stopRequested()) break;
            const CString path = station.m_strExportDir + file.name;
            CImportedFile imported;
            CString message, cause;
            if (unmoved.Find(path)) {
                // Imported at an earlier pass: only its move is left, while it is that file.
                if (hooks.showFile) hooks.showFile(path);
                const int available = TakeFile(path, access, imported, message, cause);
                if (available != 1) {
                    const ImportOutcome o = DecideOutcome(available, message, "", "");
                    hooks.log(o.status, file.lowerName, cause, o.message);
                    continue;
                }
                if (const CString* detail = unmoved.Find(path, imported.Opened())) {
                    const CString line = *detail;
                    switch (MoveFile(imported, path, station.m_strExportDir, "oldfiles", file, copy, remove, hooks)) {
                    case Moved::Yes:
                        hooks.log(kMovedStatus, file.lowerName, line, kMovedAfterImportText);
                        unmoved.Forget(path);
                        break;
                    case Moved::Changed:
                        hooks.log(kWaitStatus, file.lowerName, ChangeCause(imported, path), kChangedDuringImportText);
                        unmoved.Forget(path);
                        break;
                    case Moved::Failed: break;
                    }
                    continue;
                }
                // Replaced since it was looked at: a new file, imported as any other.
            }
            if (!ConnectionReady(station, hooks)) break;

            unattended.TakeNotes();  // what came before belongs to no file
            const int status =
                ImportWithPasswords(path, passwords, station, importer, hooks, access, imported, message, cause);

            const EnvironmentFault fault = status == 1 || status == kFileBusy ? EnvironmentFault::None : importer.Fault();
            ImportOutcome o = fault != EnvironmentFault::None
                                  ? FaultOutcome(fault, message)
                                  : DecideOutcome(status, message, status == 1 ? importer.LogName() : CString(),
                                                  status == 1 ? importer.WellName() : CString());
            if (status == kFileBusy) o.detail = cause;
            const std::vector<UnattendedNote> notes = unattended.TakeNotes();
            for (const UnattendedNote& note : notes)
                if (note.kept) hooks.log(kKeptStatus, file.lowerName, note.text, kNotAskedText);
            o.message = WithBoxTexts(o, notes);
            // What was imported must still be the file of that name for the name to move.
            const bool changed = !o.subfolder.empty() && !imported.StillAt(path);
            if (changed) o.message += (o.message.empty() ? "" : "; ") + CString(kChangedDuringImportText);
            hooks.log(o.status, file.lowerName, o.detail, o.message);
            // Closed, so that the next file (or pass) opens it again first.
            if (fault == EnvironmentFault::ConnectionLost && station.m_pDatabase) station.m_pDatabase->Close();
            if (o.subfolder.empty()) continue;

            switch (MoveFile(imported, path, station.m_strExportDir, o.subfolder, file, copy, remove, hooks)) {
            case Moved::Yes: break;
            case Moved::Changed:
                // Changed after its line was written: one more line says so.
                if (!changed)
                    hooks.log(kWaitStatus, file.lowerName, ChangeCause(imported, path), kChangedDuringImportText);
                break;
            case Moved::Failed:
                // Imported but still here: the next passes move it without importing it again.
                if (status == 1) unmoved.Remember(path, imported.Opened(), o.detail);
                break;
            }
        }
    } catch (const CUserException&) {
        if (cancelFlag) *cancelFlag = 2;
        return false;
    }
    return true;
}
