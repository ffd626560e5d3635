#pragma once
// The file a pass imports: one descriptor that every read of it goes through, and what the file
// was when it was opened. Only that file, unchanged, is copied to a history folder and taken out
// of the export directory; a file renamed over its name or rewritten meanwhile stays.
#include "platform/types.h"

#include <sys/stat.h>

class CImportedFile {
public:
    CImportedFile() = default;
    ~CImportedFile() { Close(); }
    CImportedFile(const CImportedFile&) = delete;
    CImportedFile& operator=(const CImportedFile&) = delete;

    // Opens the regular file at path for reading (a link is not followed, nothing blocks);
    // false with the system's reason in *error.
    bool Open(const CString& path, CString* error);
    void Close();
    int Fd() const { return m_fd; }
    // Its status when it was opened.
    const struct stat& Opened() const { return m_opened; }
    // Whether it still holds what it held when it was opened (size and modification time).
    bool Unchanged() const;
    // Whether path still names it, unchanged.
    bool StillAt(const CString& path) const;

private:
    int m_fd = -1;
    struct stat m_opened {};
};

enum class RemoveResult {
    Removed,
    NotOurs,  // the name now stands for another file, a changed one or none: what is there stays
    Failed,   // *error says why
};

// The folder beside the file that its removal puts it in under its own name to look at it:
// "<prefix><pid>-<n>", made by the station's process pid and used by its later removals there.
inline constexpr char kMoveAsidePrefix[] = ".ferrund-moving-";

// Takes path out of its folder only while it names the file `opened`, unchanged. The entry is
// first renamed into a new folder of its own beside it (kMoveAsidePrefix), looked at there and
// put back unless it is that file, so a file that took the name a moment before is never
// removed. The folder stays for the next removals until DropAsideFolder. A file that cannot be
// put back stays there, and *error says where.
RemoveResult RemoveImportedFile(const CString& path, const struct stat& opened, CString* error);
// Takes away the folder the removals put files aside in, unless a file is left in it; a pass
// calls it as it ends.
void DropAsideFolder();
