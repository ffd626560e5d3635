/*
 * Writes, reads and trims the log file behind one log document. FormatLogLine builds each line
 * from fields that OneLineField has made single-line, walking them as UTF-8 with Utf8CharAt.
 * AppendLogLine adds that line to a file that must already exist, and ReadLogTail reads at most
 * the last kLogTailBytes and records where that text lies. ShrinkLogFile rewrites the file through
 * a temporary copy renamed over it. A small descriptor holder closes files on every return, and
 * errno values become file error causes through FileErrorCauseFromErrno.
 */
#include "app/station/log_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

// The bytes of the UTF-8 character at s[i], 0 when none starts there (a stray or cut byte, an
// overlong form, a surrogate); its code point in *cp.
size_t Utf8CharAt(const std::string& s, size_t i, char32_t* cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t n = 0;
    char32_t value = 0;
    // Only the second byte has narrowed bounds: E0 and F0 leads raise the low bound to reject
    // overlong forms, ED lowers the high bound to reject surrogates, and F4 lowers it to stop
    // above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length check comes before any byte past the lead is read, so a cut sequence at the end
    // of the string returns 0 without reading out of range.
    if (i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Example: E2 80 A8 gives value 2, then 0x80, then 0x2028.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    *cp = value;
    return n;
}

// A field as one line of text: control characters, and the characters a text view may break a
// line at, become visible escapes, as does any byte that is not UTF-8; other text stays as it is.
// Whatever a file's name or contents hold, an outcome stays one line.
std::string OneLineField(const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t n = Utf8CharAt(s, i, &cp);
        if (n == 0) {
            // The byte that could not start a character is escaped alone, and decoding resumes at
            // the next byte, so one bad byte never swallows valid text after it.
            const auto b = static_cast<unsigned char>(s[i++]);
            out += {'\\', 'x', hex[b >> 4], hex[b & 0xF]};
            continue;
        }
        if (cp == '\r') out += "\\r";
        else if (cp == '\n') out += "\\n";
        else if (cp == '\t') out += "\\t";
        else if (cp < 0x20 || cp == 0x7F) out += {'\\', 'x', hex[cp >> 4], hex[cp & 0xF]};
        else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029)
            out += {'\\', 'u', hex[cp >> 12], hex[(cp >> 8) & 0xF], hex[(cp >> 4) & 0xF], hex[cp & 0xF]};
        else out.append(s, i, n);
        i += n;
    }
    return out;
}

// Pads to a width counted in characters, so columns line up whatever the script.
std::string PadRight(const std::string& s, size_t width) {
    size_t n = Utf8Length(s);
    // A field already at or over the width comes back unchanged, so padding never cuts text.
    return n >= width ? s : s + std::string(width - n, ' ');
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Hands the descriptor over without closing it, so the caller can check what close returns.
    int Release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // A short write is continued from where it stopped, and EINTR retries the same chunk.
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// On failure *err holds errno from the open or read that failed; out may then hold part of the
// file.
bool ReadWhole(const std::string& path, std::string& out, int* err) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        *err = errno;
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(f.fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        if (r == 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "a/b" gives "a", "/x" gives "/", and a bare "x" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int FileErrorCauseFromErrno(int err) {
    switch (err) {
    case 0: return kFileErrorNone;
    case ENOENT: return kFileErrorNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return kFileErrorBadPath;
    case EMFILE:
    case ENFILE: return kFileErrorTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kFileErrorAccessDenied;
    case EBADF: return kFileErrorInvalidFile;
    case EIO: return kFileErrorHardIO;
    case ETXTBSY:
    case EBUSY: return kFileErrorSharingViolation;
    case EWOULDBLOCK: return kFileErrorLockViolation;
    case ENOSPC:
    case EDQUOT: return kFileErrorDiskFull;
    // Any errno not listed here, including a nonzero unknown one, reports the generic cause.
    default: return kFileErrorGeneric;
    }
}

CString FileErrorText(int cause) { return "File Error: " + std::to_string(cause); }

CString FormatLogLine(const std::tm& localTime, const CString& status, const CString& file, const CString& message,
                      const CString& detail) {
    char when[32];
    // The date and time take 19 characters, within the 32-byte buffer.
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &localTime);
    return std::string(when) + " " + PadRight(OneLineField(status), 10) + " " + PadRight(OneLineField(file), 20) + " " +
           PadRight(OneLineField(message), 50) + " " + OneLineField(detail) + "\r\n";
}

std::tm CLogDocument::Now() const {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

bool CLogDocument::AppendLogLine(const CString& status, const CString& file, const CString& detail,
                                 const CString& message, int* cause) {
    const std::string line = FormatLogLine(Now(), status, file, message, detail);
    // Never created here: a log that vanished is an error the user must see.
    Fd f{m_strLogPath.empty() ? -1 : ::open(m_strLogPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC)};
    // An empty path is treated as a missing file, so the caller gets the not-found cause.
    int err = m_strLogPath.empty() ? ENOENT : errno;
    if (f.fd >= 0) {
        // Closing through Release lets an error from close count as a failed append, and stops the
        // holder from closing the descriptor a second time.
        if (WriteAll(f.fd, line.data(), line.size()) && ::close(f.Release()) == 0) return true;
        err = errno;
    }
    if (cause) *cause = FileErrorCauseFromErrno(err);
    return false;
}

bool CLogDocument::ReadLogTail(CString& text) {
    Fd f{::open(m_strLogPath.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) return false;
    const long length = static_cast<long>(st.st_size);
    long start = 0;
    // Example: a 50000-byte log gives start 20000, and 30000 bytes are read.
    if (length > kLogTailBytes) start = length - kLogTailBytes;
    std::string bytes(static_cast<size_t>(length - start), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t r = ::pread(f.fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(start + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    if (start > 0) {
        // Begin at a whole line when there is one.
        size_t crlf = bytes.find("\r\n");
        if (crlf != std::string::npos) {
            // start moves past the first CRLF, so with a CRLF at index 40 the text begins at file
            // offset 20042.
            start += static_cast<long>(crlf + 2);
            bytes.erase(0, crlf + 2);
        }
    }
    m_nTailStart = start;
    // The offset of the file's last byte; an empty file gives -1.
    m_nTailEnd = length - 1;
    text = std::move(bytes);
    return true;
}

bool CLogDocument::ShrinkLogFile(int* cause) {
    auto fail = [&](int err) {
        if (cause) *cause = FileErrorCauseFromErrno(err);
        return false;
    };
    std::string content;
    int err = 0;
    if (!ReadWhole(m_strLogPath, content, &err)) return fail(err);

    // Every line counts once, however long it is.
    size_t lines = 0;
    for (char c : content)
        if (c == '\n') ++lines;
    // A last line without a newline still counts, so "a\nb" is two lines.
    if (!content.empty() && content.back() != '\n') ++lines;
    if (lines <= static_cast<size_t>(kShrinkKeepLines)) return true;

    // Example: 150 lines leave 50 to skip, and pos ends just after the 50th LF. There are always
    // at least that many LFs, because at most one line lacks one.
    size_t skip = lines - kShrinkKeepLines;
    size_t pos = 0;
    while (skip > 0) {
        pos = content.find('\n', pos) + 1;
        --skip;
    }

    // Beside the log, so the rename below stays on one file system and never mixes up two logs' folders.
    std::string tmp = DirectoryOf(m_strLogPath) + "/ferrund.tmp";
    // When the log itself bears the temporary name, a further suffix keeps the temporary from
    // being the log.
    if (tmp == m_strLogPath) tmp += ".tmp";
    struct stat st {};
    mode_t mode = ::stat(m_strLogPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // The copy is created owner-only and only gets the log's own mode (or 0644 when the log cannot
    // be examined) once its content is written.
    Fd out{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    if (out.fd < 0) return fail(errno);
    if (!WriteAll(out.fd, content.data() + pos, content.size() - pos) || ::fchmod(out.fd, mode) != 0 ||
        ::fsync(out.fd) != 0 || ::close(out.Release()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return fail(e);
    }
    if (::rename(tmp.c_str(), m_strLogPath.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        return fail(e);
    }
    return true;
}

CString LogTextForDisplay(const CString& text) {
    CString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        // A run of CRs, with or without its LF, ends one line.
        while (i + 1 < text.size() && text[i + 1] == '\r') ++i;
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += '\n';
    }
    return out;
}
