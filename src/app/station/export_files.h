#pragma once
// File operations of the import pass and the clean-up: the exclusive-access test,
// listing the export directory, and copies that are on disk before the source goes.
#include "app/station/open_files.h"
#include "platform/types.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

inline constexpr int kFileBusy = -100;
inline constexpr char kFileAccessErrorText[] = "File access error. Try again later.";
// Why a file is busy, where the system gives no reason of its own.
inline constexpr char kNotRegularFileText[] = "Not a regular file";
inline constexpr char kOpenElsewhereText[] = "Open in another program";
inline constexpr char kLockedElsewhereText[] = "Locked by another program";
inline constexpr char kReplacedWhileCheckedText[] = "Replaced while it was checked";
inline constexpr char kReadOnlyFileText[] = "Read-only file";
inline constexpr size_t kCopyChunkBytes = 30000;

// How long a file whose writers the station cannot see must stay unchanged before it counts
// as finished.
inline constexpr std::chrono::seconds kSettleTime{30};

// The folder of a path: "." for a bare name, "/" for a name at the root.
std::string DirectoryOf(const std::string& path);

// Whether two looks at a file show the same file (device and inode) with the same size and
// modification time: as far as its status tells, the same bytes.
bool SameFileUnchanged(const struct stat& then, const struct stat& now);

// What the station saw of each file at its earlier looks. Another user's program writing a
// file shows only through the file changing when the station may not lease it: such a file
// counts as finished once its size and times have stayed the same for the settle time.
class CFileLooks {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit CFileLooks(std::chrono::steady_clock::duration settle = kSettleTime, Clock clock = {});

    // Notes this look at the file (st: its status now); true when the file is the same as at
    // a look at least the settle time ago.
    bool Settled(const CString& path, const struct stat& st);
    // How many files are remembered (the files that have gone are forgotten now and then).
    size_t Remembered() const { return m_looks.size(); }
    // The settle time as a person reads it: "30 seconds".
    CString SettleText() const;

private:
    using Signature = std::array<long long, 7>;
    struct Look {
        Signature signature;
        std::chrono::steady_clock::time_point since;
    };
    void ForgetGoneFiles();

    std::chrono::steady_clock::duration m_settle;
    Clock m_clock;
    std::map<CString, Look> m_looks;
    size_t m_forgetAt = 256;
};

// The looks of the running station.
CFileLooks& StationFileLooks();

// 1 when the file can be had exclusively: it is a regular file of its own in the folder (a
// link is never followed), it opens for reading (never created), someone may write it, an
// exclusive lock is granted at once, no other open handle on it exists (in this process or
// any other whose handles we may see), and nobody has it open for writing: a write lease is
// granted to a handle that may write it, or, where the station may not lease it or its mode
// lets the station only read it, the file has not changed for the settle time (looks).
// Otherwise stores kFileAccessErrorText through message (when given) and answers kFileBusy,
// with why through cause (when given): the system's reason where there is one, otherwise what
// holds the file or what the station waits for.
// passOpenFiles: what a pass saw open at its start. A granted lease shows that no one else
// has the file open now, so the process table is looked through again for this file only when
// the pass saw it open then, or the file cannot be leased; without passOpenFiles, always.
int CheckFileAccess(const CString& path, CString* message, CFileLooks& looks, COpenFiles* passOpenFiles = nullptr,
                    CString* cause = nullptr);
// The same with the station's looks.
int CheckFileAccess(const CString& path, CString* message, CString* cause = nullptr);

// Copies source to destination in chunks of kCopyChunkBytes: into a new file beside the
// destination, flushed to disk, then renamed over it, and the folder flushed too, before
// answering true. Any failure leaves no part of the copy behind and an older copy at the
// destination whole. Links are not followed at either end (only a regular file is
// replaced), and the copy is readable by no one whom the source's permissions, or the
// older copy's, keep out.
// error (when given): the system's reason of a failure.
bool CopyExportFile(const CString& source, const CString& destination, CString* error = nullptr);
// The same from an open file, read from its start whatever its offset. A file that changes
// (size or modification time) while it is copied leaves no copy.
bool CopyExportFile(int source, const CString& destination, CString* error = nullptr);
// Removes from a folder the part-written copies of stations killed while copying; never one
// a living process is still writing.
void RemoveLeftCopies(const CString& folder);

// The process id in a name "<prefix><pid>-<n>" that a station's process made; -1 for any other name.
long ProcessOfName(const char* name, const char* prefix);
// Whether no process has that id any more; an id no process can have counts as gone.
bool ProcessGone(long pid);

// Renames the entry from (in the folder fromDir) to to (in toDir) without replacing anything at
// the new name; false with errno set otherwise (EEXIST: the name is taken). Where the file system
// cannot say so atomically, a name that is taken is not renamed over.
bool RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);

// A descriptor that is closed when it goes.
struct ScopedFd {
    explicit ScopedFd(int f = -1) : fd(f) {}
    ~ScopedFd() {
        if (fd >= 0) ::close(fd);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    void Reset(int f) {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
    int fd;
};

// Removes a file; false with the system's reason in *error.
bool RemoveExportFile(const CString& path, CString* error);

// One entry of a listing: the name as stored, which its copies in the history folders keep,
// and the lower-case name the log shows.
struct ExportEntry {
    CString name;
    CString lowerName;
};

// The entries of a folder in name order without regard to case (names compared upper-cased;
// names that differ only in case in byte order), the same on every machine. extension: only names
// ending in it, compared without regard to case (empty: every entry, "." and ".." included).
// regularFilesOnly: no links, folders, pipes or devices. An empty dir lists nothing.
// error (when given): the system's reason when the folder cannot be read; left as it is otherwise.
std::vector<ExportEntry> ListDirectory(const CString& dir, const CString& extension, bool regularFilesOnly = false,
                                       CString* error = nullptr);
