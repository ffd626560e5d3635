#include "app/station/import_pass.h"

#include "platform/exceptions.h"

#include <algorithm>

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
    auto it = m_files.find(path);
    if (it == m_files.end()) return nullptr;
    if (Same(path, it->second.key)) return &it->second.detail;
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
    auto firstLine = [](const CString& text) { return text.substr(0, text.find('\n')); };
    const CString detail = firstLine(outcome.detail);
    std::vector<CString> lines;
    if (!outcome.message.empty()) lines.push_back(firstLine(outcome.message));
    for (const UnattendedNote& note : notes) {
        if (note.kept) continue;
        const CString line = firstLine(note.text);
        if (!line.empty() && line != detail && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    }
    CString joined;
    for (const CString& line : lines) joined += (joined.empty() ? "" : "; ") + line;
    return joined;
}

ImportOutcome FaultOutcome(EnvironmentFault fault, const CString& message) {
    // A log line is one line, whatever the driver's text holds.
    return {kWaitStatus, FaultText(fault), message.substr(0, message.find('\n')), ""};
}

namespace {

using CopyFn = std::function<bool(const CString&, const CString&)>;
using RemoveFn = std::function<bool(const CString&, CString*)>;

// Copies the file at path into the subfolder of the export directory and removes it; a
// failure of either is logged. True when the file has moved. The copy keeps the name as it
// stands: "WELL.EXP" and "well.exp" are two files here, and neither may replace the other's copy.
bool MoveFile(const CString& path, const CString& exportDir, const CString& subfolder, const ExportEntry& file,
              const CopyFn& copy, const RemoveFn& remove, const ImportPassHooks& hooks) {
    if (!copy(path, exportDir + subfolder + "/" + file.name)) {
        hooks.log("FAILED", file.lowerName, "",
                  subfolder == "oldfiles" ? kCopyToOldFilesFailedText : kCopyToBadFilesFailedText);
        return false;
    }
    CString error;
    if (remove(path, &error)) return true;
    hooks.log("FAILED", file.lowerName, error, kRemoveFailedText);
    return false;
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
    hooks.log(kWaitStatus, "", error.substr(0, error.find('\n')), kNoConnectionText);
    return false;
}

// Imports the file with each password in turn while the reader says the password is wrong; the
// access test comes first every time, since the file may be taken meanwhile.
int ImportWithPasswords(const CString& path, const std::vector<CString>& passwords, const CStation& station,
                        IPassImporter& importer, const ImportPassHooks& hooks,
                        const std::function<int(const CString&, CString*)>& access, CString& message) {
    size_t tryIndex = 0;
    int status = 0;
    do {
        const CString password = tryIndex < passwords.size() ? passwords[tryIndex] : CString();
        if (hooks.showFile) hooks.showFile(path);
        message.clear();
        status = access(path, &message);
        if (status == 1) {
            try {
                status = importer.ImportFile(path, password, station.m_strUserId, &message);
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

std::vector<CString> PassPasswords(const CStation& station) {
    return {station.m_strPassword1, station.m_strPassword2, station.m_strPassword3};
}

bool RunImportPass(const std::vector<ExportEntry>& files, const std::vector<CString>& passwords,
                   const CStation& station, IPassImporter& importer, const ImportPassHooks& hooks, int* cancelFlag) {
    // One look at every process's open files serves the whole pass.
    COpenFiles openFiles(hooks.processTableLooked);
    auto access = hooks.checkAccess ? hooks.checkAccess : [&openFiles](const CString& path, CString* message) {
        return CheckFileAccess(path, message, StationFileLooks(), &openFiles);
    };
    auto copy = hooks.copy ? hooks.copy : CopyExportFile;
    auto remove = hooks.remove ? hooks.remove : RemoveExportFile;
    CUnmovedFiles& unmoved = hooks.unmoved ? *hooks.unmoved : StationUnmovedFiles();
    unmoved.ForgetChanged();
    CUnattendedBoxes unattended;

    try {
        for (const ExportEntry& file : files) {
            if (hooks.stopRequested && hooks.stopRequested()) break;
            const CString first = station.m_strExportDir + file.name;
            if (const CString* detail = unmoved.Find(first)) {
                // Imported at an earlier pass: only its move is left.
                if (hooks.showFile) hooks.showFile(first);
                CString message;
                const int available = access(first, &message);
                if (available != 1) {
                    const ImportOutcome o = DecideOutcome(available, message, "", "");
                    hooks.log(o.status, file.lowerName, o.detail, o.message);
                } else if (MoveFile(first, station.m_strExportDir, "oldfiles", file, copy, remove, hooks)) {
                    hooks.log(kMovedStatus, file.lowerName, *detail, kMovedAfterImportText);
                    unmoved.Forget(first);
                }
                continue;
            }
            if (!ConnectionReady(station, hooks)) break;
            // What the file is before its import: the key it is remembered by when it cannot move.
            struct stat before {};
            const bool seen = ::lstat(first.c_str(), &before) == 0;

            unattended.TakeNotes();  // what came before belongs to no file
            const CString path = station.m_strExportDir + file.name;
            CString message;
            const int status = ImportWithPasswords(path, passwords, station, importer, hooks, access, message);

            const EnvironmentFault fault = status == 1 || status == kFileBusy ? EnvironmentFault::None : importer.Fault();
            ImportOutcome o = fault != EnvironmentFault::None
                                  ? FaultOutcome(fault, message)
                                  : DecideOutcome(status, message, status == 1 ? importer.LogName() : CString(),
                                                  status == 1 ? importer.WellName() : CString());
            const std::vector<UnattendedNote> notes = unattended.TakeNotes();
            for (const UnattendedNote& note : notes)
                if (note.kept) hooks.log(kKeptStatus, file.lowerName, note.text, kNotAskedText);
            o.message = WithBoxTexts(o, notes);
            hooks.log(o.status, file.lowerName, o.detail, o.message);
            // Closed, so that the next file (or pass) opens it again first.
            if (fault == EnvironmentFault::ConnectionLost && station.m_pDatabase) station.m_pDatabase->Close();
            if (o.subfolder.empty()) continue;

            if (MoveFile(path, station.m_strExportDir, o.subfolder, file, copy, remove, hooks)) continue;
            // Imported but still here: the next passes move it without importing it again.
            if (status == 1 && seen && path == first) unmoved.Remember(path, before, o.detail);
        }
    } catch (const CUserException&) {
        if (cancelFlag) *cancelFlag = 2;
        return false;
    }
    return true;
}
