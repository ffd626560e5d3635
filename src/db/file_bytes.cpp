/*
 * Loads whole files into byte arrays and writes files by creating a hidden file beside the target,
 * writing and syncing it, then renaming it over the target, so the target holds either its old or
 * its new content. ReplaceFileWith runs that sequence and takes the content as a callback;
 * ReplaceFileBytes feeds it from memory and ReplaceFileFromArchive from the stream in pieces.
 * SaveFileBytes adds folder creation, a compare with the existing bytes and the replace prompt,
 * whose answer it keeps in the caller's replaceAnswer flag for SYMBOLM paths. Errors that
 * HomeFolderFault classifies become CEnvironmentException. The name checks keep names from an
 * export file inside their base folder.
 */
#include "db/file_bytes.h"

#include "db/environment_fault.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/msgbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// An empty path counts as no folder, so a path without any "/" (whose folder is empty) is never
// treated as having a folder.
bool IsFolder(const CString& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ShowOpenFailure(const CString& path) { AfxMessageBox("Failed to open " + path, MB_OK | MB_ICONERROR); }

// write may take fewer bytes than asked, so this loops until all are written; EINTR retries, and a
// zero return counts as failure so the loop cannot spin forever.
bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new file beside the target, named so that nothing else takes it for the target.
int CreateBeside(const CString& folder, const CString& name, CString& tmp) {
    // The leading "." hides the file, and the pid plus a counter that only grows keep names apart;
    // O_EXCL never reuses an existing file, so only EEXIST retries, and after 100 tries the result
    // is -1 with errno EEXIST.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = folder + "/." + name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A write refused by the home folder's surroundings (no room, read-only...) stops the file's
// import, so that it waits; a path of the file's own making only fails this save.
void ThrowIfEnvironment(int error, const CString& path) {
    const EnvironmentFault fault = HomeFolderFault(error);
    if (fault != EnvironmentFault::None) throw CEnvironmentException(fault, "Failed to open " + path);
}

// A write error is a file error: reported, and the save answers false.
bool ReplaceOrReport(const CByteArray& bytes, const CString& path) {
    // Failed shows a box, NotOpened does not, but both go through the environment check; a
    // non-regular target reports error 0.
    int error = 0;
    const FileWrite result = ReplaceFileBytes(path, bytes, &error);
    if (result == FileWrite::Failed) ShowOpenFailure(path);
    if (result != FileWrite::Done) ThrowIfEnvironment(error, path);
    return result == FileWrite::Done;
}

}  // namespace

// The size comes from fstat and only regular files are read; an empty file skips fread and answers
// true with no bytes, while a short read (the file shrank) answers false without a box.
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

namespace {

// The new content into the file it is given; false, with errno set, when a write fails.
using ContentWriter = std::function<bool(int fd)>;

FileWrite ReplaceFileWith(const CString& path, const ContentWriter& writeContent, int* error) {
    int ignored = 0;
    // The caller's error pointer is optional; writes go to a local when it is null, so the code
    // below never tests it.
    int& failure = error ? *error : ignored;
    failure = 0;
    CString target = path;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link is followed as an ordinary write would: the file it names is replaced.
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            failure = errno;
            return FileWrite::NotOpened;
        }
        target = real;
        std::free(real);
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // Something other than a regular file is refused before anything is created, leaving the error
    // at 0.
    if (exists && !S_ISREG(st.st_mode)) return FileWrite::NotOpened;

    const size_t slash = target.rfind('/');
    // "a/b.txt" gives folder "a" and name "b.txt", "/x" gives "/" and "x", and "x" gives "." and
    // "x".
    const CString folder = slash == CString::npos ? CString(".") : slash == 0 ? CString("/") : target.substr(0, slash);
    const CString name = slash == CString::npos ? target : target.substr(slash + 1);
    CString tmp;
    const int fd = CreateBeside(folder, name, tmp);
    if (fd < 0) {
        failure = errno;
        return FileWrite::NotOpened;
    }
    bool ok = false;
    // If the writer throws, the temporary is closed and removed before the exception travels on,
    // so the target stays untouched.
    try {
        ok = writeContent(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    // The old file's permission bits carry over to the replacement; fsync before rename makes sure
    // the renamed file already holds its data.
    ok = ok && (!exists || ::fchmod(fd, st.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    if (!ok) failure = errno;
    // A close error counts only when every earlier step succeeded, so the first failure's errno is
    // the one kept.
    if (::close(fd) != 0 && ok) {
        failure = errno;
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        failure = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return FileWrite::Failed;
    }
    // The new name lasts through a crash once the folder is synced too.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced does not change the result: the rename has already
    // happened.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileWrite::Done;
}

}  // namespace

FileWrite ReplaceFileBytes(const CString& path, const CByteArray& bytes, int* error) {
    return ReplaceFileWith(path, [&bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, error);
}

FileWrite ReplaceFileFromArchive(const CString& path, CArchive& ar, uint64_t count, int* error, size_t chunk) {
    // Checking the count first means a short stream throws before anything is created or consumed.
    ar.Require(count);
    const uint64_t end = ar.GetPosition() + count;
    // The buffer is the smaller of count and chunk, and chunk 0 is read as 1: count 10 with the
    // default chunk gives 10 bytes, and count 0 gives an empty buffer that the loop never uses.
    std::vector<unsigned char> piece(static_cast<size_t>(std::min<uint64_t>(count, std::max<size_t>(chunk, 1))));
    const FileWrite result = ReplaceFileWith(
        path,
        [&](int fd) {
            for (uint64_t left = count; left > 0;) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
                ar.Read(piece.data(), n);
                if (!WriteAll(fd, piece.data(), n)) return false;
                left -= n;
            }
            return true;
        },
        error);
    // On NotOpened or Failed the stream may stand anywhere inside the content; seeking to the
    // precomputed end passes over the rest.
    if (result != FileWrite::Done) ar.Seek(end);
    return result;
}

bool SaveFileBytes(CByteArray& bytes, const CString& path, bool& replaceAnswer) {
    if (bytes.empty()) return false;

    size_t lastSlash = path.rfind('/');
    CString folder = lastSlash == CString::npos ? CString() : path.substr(0, lastSlash);
    // The SYMBOLM test ignores case, since the path is lowered first.
    bool symbolM = Contains(ToLower(path), "symbolm");

    if (!IsFolder(folder)) {
        // Every folder on the way; failures (existing parents, the root) are expected. The first
        // other failure is why the rest could not be made.
        int error = 0;
        // Each prefix ending before a "/" is made in turn; "a/b/c.bmp" makes "a" then "a/b", p > 0
        // skips the root, and the file name itself is never made a folder.
        for (size_t p = path.find('/'); p != CString::npos; p = path.find('/', p + 1)) {
            if (p > 0 && ::mkdir(path.substr(0, p).c_str(), 0777) != 0 && errno != EEXIST && error == 0) error = errno;
        }
        if (!IsFolder(folder)) {
            ThrowIfEnvironment(error, folder);
            return false;
        }
    }

    // A new (or empty) file is written without asking; nothing but a regular file is replaced.
    struct stat st{};
    // A missing or empty file is written without asking, and replaceAnswer stays as it was.
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0) return ReplaceOrReport(bytes, path);
    if (!S_ISREG(st.st_mode)) return false;

    CString fileName = lastSlash == CString::npos ? path : path.substr(lastSlash + 1);
    CByteArray existing;
    if (!LoadFileBytes(existing, path)) return false;
    // Identical bytes answer true with no write and leave replaceAnswer unchanged.
    if (SameBytes(existing, bytes)) return true;

    if (symbolM) {
        // The second copy of a symbol follows the answer given for the first.
        if (!replaceAnswer) return true;
        // Clearing the answer lets one agreement cover a single SYMBOLM copy.
        replaceAnswer = false;
        return ReplaceOrReport(bytes, path);
    }

    // Cleared before asking, so No or Cancel leaves it false for the SYMBOLM copy that follows.
    replaceAnswer = false;
    int answer = AskOrKeep("File exists....\n\n\t" + fileName +
                               "\n\nDo you want to replace this file with the one in the EXP file?",
                           "Symbol File Import Options", MB_YESNOCANCEL | MB_ICONERROR,
                           "Kept the existing file " + path + "; the EXP file's copy differs");
    // Both No and Cancel keep the existing file and answer true.
    if (answer != IDYES) return true;
    replaceAnswer = true;
    return ReplaceOrReport(bytes, path);
}

bool SameBytes(const CByteArray& a, const CByteArray& b) { return a == b; }

namespace {

bool IsSafeName(const CString& name, bool oneComponent) {
    if (name.empty() || name.find('\0') != CString::npos) return false;
    CString n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (oneComponent && n.find('/') != CString::npos) return false;
    size_t start = 0;
    // Looping while start <= size yields an empty last part for a trailing "/", so "a/b/" is
    // refused just like "/a" and "a//b".
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == CString::npos) end = n.size();
        const CString part = n.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;  // also a leading "/"
        start = end + 1;
    }
    return true;
}

// A base ending in "/" gets no second one and an empty base gives the name alone: base "/data"
// with name "100\01" gives "/data/100/01".
CString JoinName(const CString& base, const CString& name, bool oneComponent) {
    if (!IsSafeName(name, oneComponent))
        throw CFileException(name, "Refused the " + CString(oneComponent ? "file" : "folder") + " name \"" + name +
                                       "\" from the export file: it names no " + (oneComponent ? "file" : "folder") +
                                       " of its own inside " + (base.empty() ? CString("its folder") : base));
    CString n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (base.empty()) return n;
    return base.back() == '/' ? base + n : base + "/" + n;
}

}  // namespace

bool IsSafeFolderName(const CString& name) { return IsSafeName(name, false); }
bool IsSafeFileName(const CString& name) { return IsSafeName(name, true); }
CString JoinFolderName(const CString& base, const CString& folderName) { return JoinName(base, folderName, false); }
CString JoinFileName(const CString& base, const CString& fileName) { return JoinName(base, fileName, true); }
