#pragma once
// The history clean-up: files in "oldfiles/" and in the export directory whose last change
// lies more than the configured number of days back are deleted, each with a "DELETED" line.
#include "platform/types.h"

#include <ctime>
#include <functional>

inline constexpr char kDeletedFromHistoryText[] = "File too old. Deleted from history.";
inline constexpr char kDeletedFromExportDirText[] = "File too old. Deleted from export directory.";
inline constexpr char kDeleteFailedText[] = "Failed to delete old file.";

struct FileHistoryHooks {
    // status, file, detail, message
    std::function<void(const CString&, const CString&, const CString&, const CString&)> log;
    // The exclusive-access test (CheckFileAccess without a message by default).
    std::function<int(const CString& path)> checkAccess;
    std::function<std::time_t()> now;
    // RemoveExportFile by default.
    std::function<bool(const CString& path, CString* error)> remove;
};

// The point in time at and before which a file counts as old; a negative history counts as 0.
std::time_t HistoryCutOff(std::time_t now, int historyDays);

// exportDir ends in "/"; empty: nothing is done. Only regular files go (no folders, links
// or devices), and of those only the old ones are tested for access.
void DeleteOldFiles(const CString& exportDir, int historyDays, const FileHistoryHooks& hooks);
