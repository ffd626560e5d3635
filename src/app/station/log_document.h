#pragma once
// The log file: one line per event, appended; the view shows at most its last 30000 bytes;
// shrinking keeps the most recent 100 lines.
#include "platform/types.h"

#include <ctime>

// Cause numbers of a file error, as "File Error: %d" reports them.
enum FileErrorCause {
    kFileErrorNone = 0,
    kFileErrorGeneric = 1,
    kFileErrorNotFound = 2,
    kFileErrorBadPath = 3,
    kFileErrorTooManyOpen = 4,
    kFileErrorAccessDenied = 5,
    kFileErrorInvalidFile = 6,
    kFileErrorHardIO = 10,
    kFileErrorSharingViolation = 11,
    kFileErrorLockViolation = 12,
    kFileErrorDiskFull = 13,
};
int FileErrorCauseFromErrno(int err);
CString FileErrorText(int cause);  // "File Error: %d"

inline constexpr long kLogTailBytes = 30000;
inline constexpr int kShrinkKeepLines = 100;

// "%s %-10s %-20s %-50s %s\r\n" of time, status, file, message, detail; nothing is cut. A field's
// control characters (and line or paragraph separators, and bytes that are not UTF-8) are written
// as escapes such as "\r", "\x1b" or "\u2028", so one call writes exactly one line.
CString FormatLogLine(const std::tm& localTime, const CString& status, const CString& file, const CString& message,
                      const CString& detail);

// The log's text as a window shows it: every line end (CR LF as written here, CR CR LF as other
// writers of the format store it, a lone CR or LF) becomes one LF, so no line is followed by a gap.
CString LogTextForDisplay(const CString& text);

// The log file behind one log document.
class CLogDocument {
public:
    virtual ~CLogDocument() = default;

    const CString& LogPath() const { return m_strLogPath; }
    void SetLogPath(const CString& path) { m_strLogPath = path; }

    // Appends one line (the file must exist). False with the cause in *cause on failure.
    bool AppendLogLine(const CString& status, const CString& file, const CString& detail, const CString& message,
                       int* cause);
    // Reads the tail of the log into text and sets m_nTailStart/m_nTailEnd. False when the file cannot be read.
    bool ReadLogTail(CString& text);
    // Keeps the most recent lines; the rest of the file is replaced at once by rename.
    bool ShrinkLogFile(int* cause);

    long m_nTailStart = 0;
    long m_nTailEnd = -1;

protected:
    // The local time written into each line; tests fix it.
    virtual std::tm Now() const;

private:
    CString m_strLogPath;
};
