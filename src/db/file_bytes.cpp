#include "db/file_bytes.h"

#include "platform/exceptions.h"
#include "platform/msgbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

bool IsFolder(const CString& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ShowOpenFailure(const CString& path) { AfxMessageBox("Failed to open " + path, MB_OK | MB_ICONERROR); }

// Writes everything; false on any write or close error (the descriptor is closed either way).
bool WriteAllAndClose(int fd, const CByteArray& bytes) {
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

int OpenTruncated(const CString& path) { return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); }

// A write or close error is a file error: reported, and the save answers false.
bool WriteOrReport(int fd, const CByteArray& bytes, const CString& path) {
    if (WriteAllAndClose(fd, bytes)) return true;
    ShowOpenFailure(path);
    return false;
}

}  // namespace

bool LoadFileBytes(CByteArray& bytes, const CString& path) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st{};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        bytes.clear();
        ShowOpenFailure(path);
        return false;
    }
    if (got != bytes.size()) {
        bytes.clear();
        return false;
    }
    return true;
}

bool SaveFileBytes(CByteArray& bytes, const CString& path, bool& replaceAnswer) {
    if (bytes.empty()) return false;

    size_t lastSlash = path.rfind('/');
    CString folder = lastSlash == CString::npos ? CString() : path.substr(0, lastSlash);
    bool symbolM = Contains(ToLower(path), "symbolm");

    if (!IsFolder(folder)) {
        // Every folder on the way; failures (existing parents, the root) are expected.
        for (size_t p = path.find('/'); p != CString::npos; p = path.find('/', p + 1)) {
            if (p > 0) ::mkdir(path.substr(0, p).c_str(), 0777);
        }
        if (!IsFolder(folder)) return false;
    }

    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        ShowOpenFailure(path);
        return false;
    }
    if (st.st_size == 0) return WriteOrReport(fd, bytes, path);
    ::close(fd);

    CString fileName = lastSlash == CString::npos ? path : path.substr(lastSlash + 1);
    CByteArray existing;
    if (!LoadFileBytes(existing, path)) return false;
    if (SameBytes(existing, bytes)) return true;

    if (symbolM) {
        // The second copy of a symbol follows the answer given for the first.
        if (!replaceAnswer) return true;
        replaceAnswer = false;
        fd = OpenTruncated(path);
        if (fd < 0) return false;
        return WriteOrReport(fd, bytes, path);
    }

    replaceAnswer = false;
    int answer = TaskModalMessageBox(nullptr,
                                     "File exists....\n\n\t" + fileName +
                                         "\n\nDo you want to replace this file with the one in the EXP file?",
                                     "Symbol File Import Options", MB_YESNOCANCEL | MB_ICONERROR);
    if (answer != IDYES) return true;
    fd = OpenTruncated(path);
    if (fd < 0) return false;
    replaceAnswer = true;
    return WriteOrReport(fd, bytes, path);
}

bool SameBytes(const CByteArray& a, const CByteArray& b) { return a == b; }

bool IsSafeRelativePath(const CString& name) {
    if (name.find('\0') != CString::npos) return false;
    CString n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (!n.empty() && n[0] == '/') return false;
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == CString::npos) end = n.size();
        if (n.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

CString JoinInside(const CString& base, const CString& name) {
    if (!IsSafeRelativePath(name))
        throw CFileException(name, "Refused the file name \"" + name + "\" from the export file: it leads out of " +
                                       (base.empty() ? CString("its folder") : base));
    CString n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.empty()) return base;
    if (base.empty()) return n;
    return base.back() == '/' ? base + n : base + "/" + n;
}
