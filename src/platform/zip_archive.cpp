#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zip {
namespace {

std::atomic<uint64_t> g_readersOpened{0};

// Where an archive's bytes are: a file by its name, a file already open (read from its start;
// it stays open), or the caller's bytes in memory.
struct Source {
    const std::string* path = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    int fd = -1;
};

enum class Layout {
    Any,        // central directory when there is one, else local headers from the start
    Directory,  // the central directory only: a file without one is damaged
};

class Reader {
public:
    explicit Reader(Layout layout) : m_a(archive_read_new()) {
        if (!m_a) return;
        if (layout == Layout::Directory)
            archive_read_support_format_zip_seekable(m_a);
        else
            archive_read_support_format_zip(m_a);
    }
    ~Reader() {
        if (m_a) archive_read_free(m_a);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    archive* Get() const { return m_a; }

    // Formats are chosen while opening, so this fails for anything that is not a zip file.
    bool Open(const Source& source, const std::string& password = {}) {
        if (!m_a) return false;
        g_readersOpened.fetch_add(1, std::memory_order_relaxed);
        // libarchive refuses an empty passphrase; none at all is what an empty password means.
        if (!password.empty() && archive_read_add_passphrase(m_a, password.c_str()) != ARCHIVE_OK) return false;
        if (source.fd >= 0)
            return lseek(source.fd, 0, SEEK_SET) == 0 && archive_read_open_fd(m_a, source.fd, 64 * 1024) == ARCHIVE_OK;
        if (source.path) return archive_read_open_filename(m_a, source.path->c_str(), 64 * 1024) == ARCHIVE_OK;
        // libarchive wants somewhere to point even for no bytes.
        static const unsigned char none = 0;
        return archive_read_open_memory(m_a, source.data ? source.data : &none, source.size) == ARCHIVE_OK;
    }

private:
    archive* m_a;
};

// Reads the current entry's data to its end. Only a clean end counts: libarchive reports a
// bad CRC, a bad AES authentication code or a size mismatch as a warning at the very end.
bool ReadThrough(archive* a) {
    const void* buf;
    size_t size;
    la_int64_t offset;
    for (;;) {
        int rc = archive_read_data_block(a, &buf, &size, &offset);
        if (rc == ARCHIVE_EOF) return true;
        if (rc != ARCHIVE_OK) return false;
    }
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0'; ++i)
        if (i >= b.size() || AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return i == b.size();
}

bool MentionsPassphrase(archive* a) {
    const char* msg = archive_error_string(a);
    if (!msg) return false;
    std::string lower;
    for (const char* p = msg; *p; ++p) lower += AsciiLower(*p);
    return lower.find("passphrase") != std::string::npos;
}

bool WriteAll(int fd, const void* data, size_t size, off_t offset) {
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = pwrite(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// The partly written copy of a member: removed unless it was renamed into place.
class PartFile {
public:
    explicit PartFile(const std::string& directory, const std::string& member) {
        std::string tmpl = directory + "/." + member + ".part-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        m_fd = mkostemp(buf.data(), O_CLOEXEC);
        if (m_fd >= 0) m_path = buf.data();
    }
    ~PartFile() {
        if (m_fd >= 0) close(m_fd);
        if (!m_path.empty()) unlink(m_path.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    int Fd() const { return m_fd; }
    bool Commit(const std::string& dest) {
        int fd = m_fd;
        m_fd = -1;
        if (close(fd) != 0) return false;
        if (rename(m_path.c_str(), dest.c_str()) != 0) return false;
        m_path.clear();
        return true;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

uint64_t Le(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

bool ReadAt(int fd, void* buf, size_t size, uint64_t offset) {
    auto p = static_cast<char*>(buf);
    while (size > 0) {
        ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Reads an archive's bytes at any offset, from its file or from memory.
class RandomAccess {
public:
    explicit RandomAccess(const Source& source) {
        if (!source.path && source.fd < 0) {
            m_data = static_cast<const unsigned char*>(source.data);
            m_size = source.size;
            m_ok = true;
            return;
        }
        m_owned = source.fd < 0;
        m_fd = m_owned ? open(source.path->c_str(), O_RDONLY | O_CLOEXEC) : source.fd;
        struct stat st{};
        m_ok = m_fd >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
        if (m_ok) m_size = static_cast<uint64_t>(st.st_size);
    }
    ~RandomAccess() {
        if (m_owned && m_fd >= 0) close(m_fd);
    }
    RandomAccess(const RandomAccess&) = delete;
    RandomAccess& operator=(const RandomAccess&) = delete;

    // False for a file that cannot be opened or is no regular file.
    bool Ok() const { return m_ok; }
    uint64_t Size() const { return m_size; }
    // Exactly size bytes from offset on; false when they are not all there.
    bool Read(void* buf, size_t size, uint64_t offset) const {
        if (m_fd >= 0) return ReadAt(m_fd, buf, size, offset);
        if (offset > m_size || size > m_size - offset) return false;
        if (size > 0) std::memcpy(buf, m_data + offset, size);
        return true;
    }

private:
    int m_fd = -1;
    bool m_owned = false;
    const unsigned char* m_data = nullptr;
    uint64_t m_size = 0;
    bool m_ok = false;
};

constexpr uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50, kZip64EndSig = 0x06064b50;

// Walks the end records and the central directory the way the format lays them out and
// answers the number of entries, or -1 when anything is out of place. libarchive stops
// quietly at a directory record that lost its signature, so this is checked here.
int64_t CountDirectoryEntries(const Source& source) {
    const RandomAccess bytes(source);
    if (!bytes.Ok()) return -1;
    const uint64_t fileSize = bytes.Size();
    if (fileSize < 22) return -1;

    // The end record is the last 22 bytes plus its comment (at most 65535 bytes).
    const uint64_t tailSize = std::min<uint64_t>(fileSize, 22 + 65535);
    std::vector<unsigned char> tail(tailSize);
    if (!bytes.Read(tail.data(), tail.size(), fileSize - tailSize)) return -1;
    int64_t at = -1;
    for (int64_t i = static_cast<int64_t>(tailSize) - 22; i >= 0; --i) {
        const unsigned char* p = tail.data() + i;
        if (Le(p, 4) == kEndSig && static_cast<uint64_t>(i) + 22 + Le(p + 20, 2) == tailSize) {
            at = i;
            break;
        }
    }
    if (at < 0) return -1;
    const unsigned char* end = tail.data() + at;
    const uint64_t endPos = fileSize - tailSize + static_cast<uint64_t>(at);
    if (Le(end + 4, 2) != 0 || Le(end + 6, 2) != 0 || Le(end + 8, 2) != Le(end + 10, 2)) return -1;
    uint64_t entries = Le(end + 10, 2), cdSize = Le(end + 12, 4), cdOffset = Le(end + 16, 4);
    uint64_t cdLimit = endPos;
    if (entries == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        unsigned char loc[20], rec[56];
        if (endPos < 20 || !bytes.Read(loc, sizeof loc, endPos - 20) || Le(loc, 4) != kZip64LocatorSig)
            return -1;
        const uint64_t recPos = Le(loc + 8, 8);
        if (recPos + sizeof rec > endPos - 20 || !bytes.Read(rec, sizeof rec, recPos) ||
            Le(rec, 4) != kZip64EndSig)
            return -1;
        entries = Le(rec + 32, 8);
        cdSize = Le(rec + 40, 8);
        cdOffset = Le(rec + 48, 8);
        cdLimit = recPos;
    }
    if (cdOffset > cdLimit || cdSize > cdLimit - cdOffset) return -1;
    // Every record is at least 46 bytes, which also bounds the entry count.
    if (entries > cdSize / 46) return -1;

    std::vector<unsigned char> cd(cdSize);
    if (cdSize > 0 && !bytes.Read(cd.data(), cd.size(), cdOffset)) return -1;
    uint64_t pos = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        if (cdSize - pos < 46) return -1;
        const unsigned char* r = cd.data() + pos;
        if (Le(r, 4) != kCentralSig) return -1;
        const uint64_t recSize = 46 + Le(r + 28, 2) + Le(r + 30, 2) + Le(r + 32, 2);
        if (recSize > cdSize - pos) return -1;
        const uint64_t local = Le(r + 42, 4);
        // A saturated offset lives in the zip64 extra field; libarchive follows that one.
        if (local != 0xFFFFFFFF) {
            unsigned char sig[4];
            if (local + 30 > cdOffset || !bytes.Read(sig, 4, local) || Le(sig, 4) != kLocalSig) return -1;
        }
        pos += recSize;
    }
    if (pos != cdSize) return -1;
    return static_cast<int64_t>(entries);
}

// Bytes an unprivileged writer may still use in the file system of an open file.
bool FreeBytes(int fd, uint64_t& free) {
    struct statvfs fs{};
    if (fstatvfs(fd, &fs) != 0) return false;
    free = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
    return true;
}

// Whether `more` bytes can be written and the margin still be left free.
bool Fits(int fd, uint64_t more, uint64_t margin) {
    uint64_t free = 0;
    if (!FreeBytes(fd, free)) return true;  // no figure: the write itself will tell
    return ExpandLimits::HasRoom(free, more, margin);
}

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool IsArchiveAt(const Source& source) {
    Reader r(Layout::Any);
    return r.Open(source);
}

bool VerifyArchiveAt(const Source& source) {
    const int64_t listed = CountDirectoryEntries(source);
    if (listed <= 0) return false;
    Reader r(Layout::Directory);
    if (!r.Open(source)) return false;
    archive* a = r.Get();
    int64_t entries = 0;
    for (;;) {
        archive_entry* e;
        int rc = archive_read_next_header(a, &e);
        if (rc == ARCHIVE_EOF) break;
        // A warning here means the local header contradicts the central directory.
        if (rc != ARCHIVE_OK) return false;
        ++entries;
        if (archive_entry_is_data_encrypted(e)) {
            if (archive_read_data_skip(a) != ARCHIVE_OK) return false;
        } else if (!ReadThrough(a)) {
            return false;
        }
    }
    return entries == listed;
}

// The member's entry, the reader at the start of its data; MemberMissing, Damaged or
// NotArchive when there is none to read.
ExpandStatus FindMember(Reader& r, const Source& source, const std::string& member, const std::string& password,
                        archive_entry*& e) {
    if (!r.Open(source, password)) return ExpandStatus::NotArchive;
    for (;;) {
        int rc = archive_read_next_header(r.Get(), &e);
        // libarchive ends the listing early at a broken directory record, and reads a file
        // without one from its local headers; only a sound directory makes "missing" certain.
        if (rc == ARCHIVE_EOF)
            return CountDirectoryEntries(source) >= 0 ? ExpandStatus::MemberMissing : ExpandStatus::Damaged;
        if (rc < ARCHIVE_WARN) return ExpandStatus::Damaged;
        const char* name = archive_entry_pathname(e);
        if (name && archive_entry_filetype(e) == AE_IFREG && SameName(name, member)) return ExpandStatus::Ok;
    }
}

// The most bytes the member may expand to, given the archive's size.
bool AllowedSize(const Source& source, const ExpandLimits& limits, uint64_t& allowed) {
    uint64_t archiveSize = source.size;
    if (source.fd >= 0 || source.path) {
        struct stat st{};
        if ((source.fd >= 0 ? fstat(source.fd, &st) : stat(source.path->c_str(), &st)) != 0) return false;
        archiveSize = static_cast<uint64_t>(st.st_size);
    }
    allowed = limits.AllowedFor(archiveSize);
    return true;
}

uint64_t StatedSize(archive_entry* e) {
    return archive_entry_size_is_set(e) ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
}

// Reads the found member's data to its end, each block to write(data, size, offset, end), which
// answers Ok to go on. Only a clean end counts as Ok.
template <class Write>
ExpandStatus ReadMember(archive* a, archive_entry* e, uint64_t allowed, Write write) {
    const bool encrypted = archive_entry_is_data_encrypted(e) != 0;
    bool anyData = false;
    for (;;) {
        const void* buf;
        size_t size;
        la_int64_t offset;
        int rc = archive_read_data_block(a, &buf, &size, &offset);
        if (rc == ARCHIVE_EOF) return ExpandStatus::Ok;
        if (rc != ARCHIVE_OK) {
            // A wrong password is found before any data comes out; a failure after that is
            // damage (or, rarely, a wrong password that passed the quick check).
            if (encrypted && !anyData && rc == ARCHIVE_FAILED && MentionsPassphrase(a))
                return ExpandStatus::WrongPassword;
            return ExpandStatus::Damaged;
        }
        anyData = true;
        if (size == 0) continue;
        const uint64_t end = static_cast<uint64_t>(offset) + size;
        if (offset < 0 || end > allowed) return ExpandStatus::TooLarge;
        const ExpandStatus written = write(buf, size, static_cast<uint64_t>(offset), end);
        if (written != ExpandStatus::Ok) return written;
    }
}

ExpandStatus ExpandMemberAt(const Source& source, const std::string& member, const std::string& password,
                            const std::string& directory, const ExpandLimits& limits) {
    if (!IsPlainFileName(member)) throw std::invalid_argument("not a plain file name: " + member);
    if (directory.empty()) return ExpandStatus::WriteFailed;
    const std::string dest = directory + "/" + member;

    // Whatever the outcome, an old copy must not pass for this archive's member.
    if (unlink(dest.c_str()) != 0 && errno != ENOENT) return ExpandStatus::WriteFailed;

    Reader r(Layout::Any);
    archive_entry* e = nullptr;
    if (const ExpandStatus found = FindMember(r, source, member, password, e); found != ExpandStatus::Ok) return found;
    uint64_t allowed = 0;
    if (!AllowedSize(source, limits, allowed)) return ExpandStatus::NotArchive;
    const uint64_t stated = StatedSize(e);
    if (stated > allowed) return ExpandStatus::TooLarge;

    PartFile part(directory, member);
    if (part.Fd() < 0) return ExpandStatus::WriteFailed;
    const uint64_t margin = limits.MarginFor(stated);
    if (!Fits(part.Fd(), stated, margin)) return ExpandStatus::NoSpace;

    uint64_t written = 0;  // the furthest byte written so far
    const ExpandStatus status =
        ReadMember(r.Get(), e, allowed, [&](const void* buf, size_t size, uint64_t offset, uint64_t end) {
            // Others may fill the file system meanwhile: every block is checked again.
            if (end > written && !Fits(part.Fd(), end - written, margin)) return ExpandStatus::NoSpace;
            if (!WriteAll(part.Fd(), buf, size, static_cast<off_t>(offset))) return ExpandStatus::WriteFailed;
            written = std::max(written, end);
            return ExpandStatus::Ok;
        });
    if (status != ExpandStatus::Ok) return status;
    if (!part.Commit(dest)) return ExpandStatus::WriteFailed;
    return ExpandStatus::Ok;
}

ExpandStatus ExpandMemberAt(const Source& source, const std::string& member, const std::string& password,
                            uint64_t maxBytes, std::vector<unsigned char>& bytes, const ExpandLimits& limits) {
    if (!IsPlainFileName(member)) throw std::invalid_argument("not a plain file name: " + member);
    bytes.clear();
    Reader r(Layout::Any);
    archive_entry* e = nullptr;
    if (const ExpandStatus found = FindMember(r, source, member, password, e); found != ExpandStatus::Ok) return found;
    uint64_t allowed = 0;
    if (!AllowedSize(source, limits, allowed)) return ExpandStatus::NotArchive;
    allowed = std::min(allowed, maxBytes);
    const uint64_t stated = StatedSize(e);
    if (stated > allowed) return ExpandStatus::TooLarge;

    std::vector<unsigned char> data;
    data.reserve(stated);
    const ExpandStatus status =
        ReadMember(r.Get(), e, allowed, [&](const void* buf, size_t size, uint64_t offset, uint64_t end) {
            if (end > data.size()) data.resize(end);
            std::memcpy(data.data() + offset, buf, size);
            return ExpandStatus::Ok;
        });
    if (status == ExpandStatus::Ok) bytes = std::move(data);
    return status;
}

}  // namespace

bool IsArchive(const std::string& path) { return IsArchiveAt({&path}); }
bool IsArchive(int fd) { return IsArchiveAt({.fd = fd}); }
bool IsArchive(const MemoryArchive& archive) { return IsArchiveAt({nullptr, archive.data, archive.size}); }

bool VerifyArchive(const std::string& path) { return VerifyArchiveAt({&path}); }
bool VerifyArchive(int fd) { return VerifyArchiveAt({.fd = fd}); }
bool VerifyArchive(const MemoryArchive& archive) { return VerifyArchiveAt({nullptr, archive.data, archive.size}); }

const char* ToString(ExpandStatus status) {
    switch (status) {
    case ExpandStatus::Ok: return "Ok";
    case ExpandStatus::NotArchive: return "NotArchive";
    case ExpandStatus::MemberMissing: return "MemberMissing";
    case ExpandStatus::WrongPassword: return "WrongPassword";
    case ExpandStatus::Damaged: return "Damaged";
    case ExpandStatus::WriteFailed: return "WriteFailed";
    case ExpandStatus::TooLarge: return "TooLarge";
    case ExpandStatus::NoSpace: return "NoSpace";
    }
    return "?";
}

uint64_t ReadersOpened() { return g_readersOpened.load(std::memory_order_relaxed); }

uint64_t ExpandLimits::AllowedFor(uint64_t archiveSize) const {
    const uint64_t byRatio = maxRatio != 0 && archiveSize > UINT64_MAX / maxRatio ? UINT64_MAX : archiveSize * maxRatio;
    return std::min(maxBytes, std::max(ratioFloor, byRatio));
}

uint64_t ExpandLimits::MarginFor(uint64_t statedSize) const { return std::max(minMargin, statedSize / 16); }

ExpandStatus ExpandMember(const std::string& archivePath, const std::string& member, const std::string& password,
                          const std::string& directory, const ExpandLimits& limits) {
    return ExpandMemberAt({&archivePath}, member, password, directory, limits);
}

ExpandStatus ExpandMember(int archiveFd, const std::string& member, const std::string& password,
                          const std::string& directory, const ExpandLimits& limits) {
    return ExpandMemberAt({.fd = archiveFd}, member, password, directory, limits);
}

ExpandStatus ExpandMember(const MemoryArchive& archive, const std::string& member, const std::string& password,
                          const std::string& directory, const ExpandLimits& limits) {
    return ExpandMemberAt({nullptr, archive.data, archive.size}, member, password, directory, limits);
}

ExpandStatus ExpandMember(const std::string& archivePath, const std::string& member, const std::string& password,
                          uint64_t maxBytes, std::vector<unsigned char>& bytes, const ExpandLimits& limits) {
    return ExpandMemberAt({&archivePath}, member, password, maxBytes, bytes, limits);
}

ExpandStatus ExpandMember(int archiveFd, const std::string& member, const std::string& password, uint64_t maxBytes,
                          std::vector<unsigned char>& bytes, const ExpandLimits& limits) {
    return ExpandMemberAt({.fd = archiveFd}, member, password, maxBytes, bytes, limits);
}

ExpandStatus ExpandMember(const MemoryArchive& archive, const std::string& member, const std::string& password,
                          uint64_t maxBytes, std::vector<unsigned char>& bytes, const ExpandLimits& limits) {
    return ExpandMemberAt({nullptr, archive.data, archive.size}, member, password, maxBytes, bytes, limits);
}

}  // namespace zip
