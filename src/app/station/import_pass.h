#pragma once
// One import pass over the export directory, apart from any window: password tries, the
// outcome of each file, its log line and its move to "oldfiles/" or "badfiles/".
#include "app/station/export_files.h"
#include "app/station/imported_file.h"
#include "app/station/station.h"
#include "db/environment_fault.h"
#include "platform/msgbox.h"

#include <sys/stat.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

inline constexpr char kCopyToBadFilesFailedText[] = "Failed to copy file to badfiles directory";
inline constexpr char kCopyToOldFilesFailedText[] = "Failed to copy file to oldfiles directory";
inline constexpr char kRemoveFailedText[] = "Failed to remove file from export directory.";
// The line of a file imported at an earlier pass once its move has succeeded.
inline constexpr char kMovedStatus[] = "MOVED";
inline constexpr char kMovedAfterImportText[] = "Imported before. Moved to oldfiles directory.";
// Said of a file whose name stands for another file, or a changed one, once it was imported:
// the file now there stays and is imported by a later pass.
inline constexpr char kChangedDuringImportText[] = "Changed while it was imported; left for the next pass.";
// What changed, as the detail of such a "WAIT" line (or the system's reason when the name is gone).
inline constexpr char kWrittenDuringImportText[] = "Written to while it was imported";
inline constexpr char kReplacedDuringImportText[] = "Another file took its name";

// Files imported at an earlier pass whose move to "oldfiles/" failed: the next passes only
// move them. Each is known by what it was then (device, inode, size, modification time), so
// a file changed or replaced under the same name is a new file and is imported again.
class CUnmovedFiles {
public:
    // Notes the imported file at path (st: its status when the import opened it) with the
    // detail of its "ok" line.
    void Remember(const CString& path, const struct stat& st, const CString& detail);
    // The detail of the earlier import while the file at path (with status st, when given) is
    // the one remembered; null otherwise, and a remembered file that has changed or gone is
    // forgotten.
    const CString* Find(const CString& path);
    const CString* Find(const CString& path, const struct stat& st);
    void Forget(const CString& path) { m_files.erase(path); }
    // Forgets every file that has changed or gone.
    void ForgetChanged();
    size_t Count() const { return m_files.size(); }

private:
    using Key = std::array<long long, 5>;
    static Key KeyOf(const struct stat& st);
    bool Same(const CString& path, const Key& key) const;
    struct File {
        Key key;
        CString detail;
    };
    std::map<CString, File> m_files;
};

// The files of the running station; kept for its run.
CUnmovedFiles& StationUnmovedFiles();

// The one line of a pass whose lost connection cannot be opened again; its files wait.
inline constexpr char kNoConnectionText[] = "No database connection. Try again later.";
// Its detail where the driver gave no reason.
inline constexpr char kNotReconnectedText[] = "The connection could not be opened again";
// Status word of a file that stays for a later pass (busy, or a fault of the environment).
inline constexpr char kWaitStatus[] = "WAIT";

// One try at one file; the archive reader behind it.
class IPassImporter {
public:
    virtual ~IPassImporter() = default;
    // Result code of the reader (1, 0, -1 ... -4); may raise CUserException on cancel. fd: the
    // file at path, opened by the pass; every read of the file goes through it.
    virtual int ImportFile(const CString& path, int fd, const CString& password, const CString& userId,
                           CString* message) = 0;
    // Header values of the file imported last.
    virtual CString LogName() const = 0;
    virtual CString WellName() const = 0;
    // After a failed try: the fault of the environment that caused it, None when the file is to blame.
    virtual EnvironmentFault Fault() const { return EnvironmentFault::None; }
};

// What becomes of a file with a given status.
struct ImportOutcome {
    CString status;     // log status word
    CString message;    // 50-wide column
    CString detail;     // last column
    CString subfolder;  // "oldfiles", "badfiles", or empty: the file stays
};
// The text up to its first line end (LF, CR or CR LF): a log line takes one line of a box or a driver.
CString FirstLine(const CString& text);
ImportOutcome DecideOutcome(int status, const CString& message, const CString& logName, const CString& wellName);
// A file that failed through a fault of the environment: a "WAIT" line that says why (the
// failure's own text, first line, as detail) and the file stays.
ImportOutcome FaultOutcome(EnvironmentFault fault, const CString& message);

// Status word of a line that says what a question nobody was asked kept as it was.
inline constexpr char kKeptStatus[] = "KEPT";
inline constexpr char kNotAskedText[] = "Not asked; nothing replaced.";
// The outcome's message with the first line of every box the file's import showed, each once
// and none that the line already says; the log, not the box, is what the night leaves.
CString WithBoxTexts(const ImportOutcome& outcome, const std::vector<UnattendedNote>& notes);

// status, file, detail, message
using PassLog = std::function<void(const CString&, const CString&, const CString&, const CString&)>;

struct ImportPassHooks {
    PassLog log;
    // The file path of the current try, for the progress window.
    std::function<void(const CString& path)> showFile;
    // Defaults: CheckFileAccess (with what the pass saw open at its start), CopyExportFile (from
    // the descriptor the import read), RemoveImportedFile. cause and error: the system's reason.
    std::function<int(const CString& path, CString* message, CString* cause)> checkAccess;
    std::function<bool(int source, const CString& destination, CString* error)> copy;
    std::function<RemoveResult(const CString& path, const struct stat& imported, CString* error)> remove;
    // Defaults: the station's.
    CUnmovedFiles* unmoved = nullptr;
    CFileLooks* looks = nullptr;
    // Told each time the default access test looks through the process table: once a pass, and
    // again for a file only where its lease cannot vouch for it (it cannot be leased, or the
    // pass's look saw it open).
    std::function<void()> processTableLooked;
    // Asked before each file: true ends the pass there, and the files left stay for a later pass.
    std::function<bool()> stopRequested;
};

// The export files of the directory, in listing order: regular files (never links) whose
// names end in ".exp" in any case. Nothing when exportDir is empty.
std::vector<ExportEntry> ListExportFiles(const CString& exportDir);
// The same for a pass, after what moves of killed passes left aside is settled
// (SettleMovesLeftAside): a directory that cannot be read (a share not mounted) gets one "WAIT"
// line through log, with the folder and the system's reason as its detail.
inline constexpr char kExportDirUnreadableText[] = "Cannot read the export directory. Try again later.";
std::vector<ExportEntry> ListExportFiles(const CString& exportDir, const PassLog& log);

// The passwords of one pass, in order, empty ones included.
std::vector<CString> PassPasswords(const CStation& station);

// Runs the files through the importer. The export directory and user ID are read from the
// station before every try, so a Setup during the pass applies to its remaining files.
// A file that fails through a fault of the environment stays; a lost connection is closed and
// opened again before the next file (or pass): when that fails, one line says so and the
// pass's remaining files stay untried.
// No box waits on a person meanwhile: a question takes the answer that keeps things as they are
// and gets a "KEPT" line before the file's outcome line; the text of any other box goes into
// the outcome line.
// Every read of a file's import comes from one descriptor, and the file moves (copied from that
// descriptor, into the subfolder, made when missing) only while its name still names it
// unchanged; otherwise its outcome line says it changed and whatever bears the name stays.
// A cancel (CUserException) ends the pass: *cancelFlag becomes 2 and the answer is false; a
// stop request ends it before the next file.
bool RunImportPass(const std::vector<ExportEntry>& files, const std::vector<CString>& passwords,
                   const CStation& station, IPassImporter& importer, const ImportPassHooks& hooks, int* cancelFlag);
