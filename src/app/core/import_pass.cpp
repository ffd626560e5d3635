#include "app/core/import_pass.h"

#include "platform/exceptions.h"

ImportOutcome DecideOutcome(int status, const CString& message, const CString& logName, const CString& wellName) {
    switch (status) {
    case 1: return {"ok", message, logName + " [" + wellName + "]", "oldfiles"};
    case kFileBusy: return {"WAIT", message, "", ""};
    case 0:
    case -1:
    case -2: return {"FAILED", message, "", "badfiles"};
    default: return {"UNKNOWN", message, "", "badfiles"};
    }
}

std::vector<ExportEntry> ListExportFiles(const CString& exportDir) { return ListDirectory(exportDir, ".exp", true); }

std::vector<CString> PassPasswords(const CStation& station) {
    return {station.m_strPassword1, station.m_strPassword2, station.m_strPassword3};
}

bool RunImportPass(const std::vector<ExportEntry>& files, const std::vector<CString>& passwords,
                   const CStation& station, IPassImporter& importer, const ImportPassHooks& hooks, int* cancelFlag) {
    auto access = hooks.checkAccess ? hooks.checkAccess
                                    : [](const CString& path, CString* message) { return CheckFileAccess(path, message); };
    auto copy = hooks.copy ? hooks.copy : CopyExportFile;
    auto remove = hooks.remove ? hooks.remove : RemoveExportFile;

    try {
        for (const ExportEntry& file : files) {
            size_t tryIndex = 0;
            CString message;
            CString path;
            int status = 0;
            do {
                path = station.m_strExportDir + file.name;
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

            ImportOutcome o = DecideOutcome(status, message, status == 1 ? importer.LogName() : CString(),
                                            status == 1 ? importer.WellName() : CString());
            hooks.log(o.status, file.lowerName, o.detail, o.message);
            if (o.subfolder.empty()) continue;

            const CString destination = station.m_strExportDir + o.subfolder + "/" + file.lowerName;
            if (!copy(path, destination)) {
                // An imported file stays for the next pass; a failed one says why it stays.
                if (status != 1) hooks.log("FAILED", file.lowerName, "", kCopyToBadFilesFailedText);
                continue;
            }
            CString error;
            if (!remove(path, &error)) hooks.log("FAILED", file.lowerName, error, kRemoveFailedText);
        }
    } catch (const CUserException&) {
        if (cancelFlag) *cancelFlag = 2;
        return false;
    }
    return true;
}
