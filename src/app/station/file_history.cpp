#include "app/station/file_history.h"

#include "app/station/export_files.h"
#include "app/station/moves_left_aside.h"

#include <sys/stat.h>

std::time_t HistoryCutOff(std::time_t now, int historyDays) {
    if (historyDays < 0) historyDays = 0;
    return now - static_cast<std::time_t>(historyDays) * 86400;
}

void DeleteOldFiles(const CString& exportDir, int historyDays, const FileHistoryHooks& hooks) {
    auto access = hooks.checkAccess ? hooks.checkAccess : [](const CString& p) { return CheckFileAccess(p, nullptr); };
    auto now = hooks.now ? hooks.now : [] { return std::time(nullptr); };
    auto remove = hooks.remove ? hooks.remove : RemoveExportFile;
    // An empty setting names no folder: the current directory is not ours to clean.
    if (exportDir.empty()) return;

    struct Listing {
        CString folder;
        std::vector<ExportEntry> entries;
        const char* message;
        std::set<std::string> kept;  // names whose files stay whatever their age
    };
    // Both listings are made before anything is deleted. The copy of a file that a killed move
    // left aside is what the next listing tells a finished move by: it stays until then.
    const CString history = exportDir + "oldfiles/";
    Listing listings[] = {
        {history, ListDirectory(history, ".exp"), kDeletedFromHistoryText, NamesLeftAside(exportDir)},
        {exportDir, ListDirectory(exportDir, ""), kDeletedFromExportDirText, {}},
    };
    for (const Listing& l : listings) {
        if (l.entries.empty()) continue;
        const std::time_t cutOff = HistoryCutOff(now(), historyDays);
        for (const ExportEntry& e : l.entries) {
            if (l.kept.count(e.name)) continue;
            const CString path = l.folder + e.name;
            // The age first: the access test looks through every process's open files.
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (st.st_mtime > cutOff) continue;
            if (!S_ISREG(st.st_mode)) continue;
            if (access(path) != 1) continue;
            CString error;
            if (remove(path, &error))
                hooks.log("DELETED", e.lowerName, "", l.message);
            else
                hooks.log("FAILED", e.lowerName, error, kDeleteFailedText);
        }
    }
}
