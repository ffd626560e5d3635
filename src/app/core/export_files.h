#pragma once
// File operations of the import pass and the clean-up: the exclusive-access test,
// listing the export directory, and copies that are on disk before the source goes.
#include "platform/types.h"

#include <vector>

inline constexpr int kFileBusy = -100;
inline constexpr char kFileAccessErrorText[] = "File access error. Try again later.";
inline constexpr size_t kCopyChunkBytes = 30000;

// 1 when the file can be had exclusively: it opens for reading and writing (never created),
// is a regular file that someone may write, an exclusive lock is granted at once, and no
// other open handle on it exists (in this process or any other whose handles we may see).
// Otherwise stores kFileAccessErrorText through message (when given) and answers kFileBusy.
int CheckFileAccess(const CString& path, CString* message);

// Whether any open descriptor other than ignoreFd (of this process) refers to the
// device and inode given, looking through /proc/*/fd.
bool IsOpenElsewhere(unsigned long long dev, unsigned long long ino, int ignoreFd);

// Copies source to destination (emptied when it exists) in chunks of kCopyChunkBytes,
// under an exclusive lock, and flushes the copy and its folder to disk before answering
// true. A destination written in part stays.
bool CopyExportFile(const CString& source, const CString& destination);

// Removes a file; false with the system's reason in *error.
bool RemoveExportFile(const CString& path, CString* error);

// One entry of a listing: the name as stored, and the lower-case name the log and the
// history folders use.
struct ExportEntry {
    CString name;
    CString lowerName;
};

// The entries of a folder in the order the file system gives them. extension: only names
// ending in it, compared without regard to case (empty: every entry, "." and ".." included).
std::vector<ExportEntry> ListDirectory(const CString& dir, const CString& extension);
