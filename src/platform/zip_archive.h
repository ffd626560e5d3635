#pragma once
// Export archives are zip files whose one member is the export stream, encrypted with
// WinZip AES (as 7-Zip writes it) or with the traditional ZipCrypto scheme. These functions
// do the work of the compression library behind the archive reader: recognise an archive,
// verify it, and expand one member with a password.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zip {

// An archive's bytes in memory, the caller's for the length of a call. Each operation reads an
// archive from its file or from memory in the same way.
struct MemoryArchive {
    const void* data = nullptr;
    size_t size = 0;
};

// Whether the file is a zip archive at all: something libarchive's zip reader accepts, from
// the end-of-central-directory record or from a local file header at its start. A missing
// or unreadable file is not an archive.
bool IsArchive(const std::string& path);
// Each function that takes a path has a form that reads an open descriptor instead, from the
// file's start whatever its offset: every read of one import then comes from the one file that
// was opened, whatever comes to bear its name meanwhile. The descriptor stays open.
bool IsArchive(int fd);
bool IsArchive(const MemoryArchive& archive);

// Structural verification, which needs no password: the end record and the central
// directory must be intact and list at least one entry, and libarchive must walk exactly
// that many; every entry's local header must be found where the directory says and agree
// with it; an entry that is not encrypted is read through and its CRC checked. The data of
// an encrypted entry can only be checked with the password, so damage there shows when the
// member is expanded (ExpandStatus::Damaged).
bool VerifyArchive(const std::string& path);
bool VerifyArchive(int fd);
bool VerifyArchive(const MemoryArchive& archive);

enum class ExpandStatus {
    Ok,             // the member's bytes are in directory/member
    NotArchive,     // the archive cannot be opened as a zip file
    MemberMissing,  // no regular file of that name in the archive
    WrongPassword,  // the member is encrypted and the password (possibly empty) does not open it
    Damaged,        // the archive or the member's data is broken (bad CRC or authentication code)
    WriteFailed,    // the file cannot be written in the directory
    TooLarge,       // the member expands beyond the size the limits allow for this archive
    NoSpace,        // the member would leave less free space in the directory than its margin
};
const char* ToString(ExpandStatus status);

// The libarchive readers this layer has opened in the process, each one pass over an archive:
// what a caller's checks cost, counted.
uint64_t ReadersOpened();

// Bounds of an expansion. A member may expand to at most maxRatio times the archive's size, but
// never needs to stay below ratioFloor and never exceeds maxBytes. The directory's file system
// must have room for the size the member states plus a margin (a sixteenth of that size, at
// least minMargin), and keep the margin free while the member expands: a small member needs
// little room, a large one cannot fill the file system for everyone else. The stated size is
// checked before anything is written, and the bytes actually written while it expands, since a
// stated size may lie.
struct ExpandLimits {
    uint64_t maxBytes = uint64_t{4} << 30;
    uint64_t maxRatio = 200;
    uint64_t ratioFloor = uint64_t{64} << 20;
    uint64_t minMargin = uint64_t{1} << 20;

    // The most bytes a member of an archive of this size may expand to.
    uint64_t AllowedFor(uint64_t archiveSize) const;
    // The free space to leave beside a member of this stated size.
    uint64_t MarginFor(uint64_t statedSize) const;
    // Whether a file system with `free` bytes free has room for `more` bytes and the margin.
    static bool HasRoom(uint64_t free, uint64_t more, uint64_t margin) { return free >= margin && free - margin >= more; }
};

// Expands the member whose name is `member` (ASCII case ignored, as on the system that writes
// these files) into directory/member. An empty password means none. The data goes to a
// temporary name in the directory and is renamed only after the whole member was read and
// its CRC or AES authentication code checked, so on any status other than Ok there is no
// file directory/member afterwards (a file left there from before is removed as well).
// `member` must be a plain file name; anything else raises std::invalid_argument.
ExpandStatus ExpandMember(const std::string& archivePath, const std::string& member,
                          const std::string& password, const std::string& directory,
                          const ExpandLimits& limits = ExpandLimits{});
ExpandStatus ExpandMember(int archiveFd, const std::string& member, const std::string& password,
                          const std::string& directory, const ExpandLimits& limits = ExpandLimits{});
ExpandStatus ExpandMember(const MemoryArchive& archive, const std::string& member, const std::string& password,
                          const std::string& directory, const ExpandLimits& limits = ExpandLimits{});

// The same member into memory, for one that states and holds at most maxBytes (within the
// limits): TooLarge for a bigger one. The bytes go to `bytes` only on Ok (it is empty
// otherwise); nothing is written to any file, so WriteFailed and NoSpace never come back.
ExpandStatus ExpandMember(const std::string& archivePath, const std::string& member, const std::string& password,
                          uint64_t maxBytes, std::vector<unsigned char>& bytes,
                          const ExpandLimits& limits = ExpandLimits{});
ExpandStatus ExpandMember(int archiveFd, const std::string& member, const std::string& password, uint64_t maxBytes,
                          std::vector<unsigned char>& bytes, const ExpandLimits& limits = ExpandLimits{});
ExpandStatus ExpandMember(const MemoryArchive& archive, const std::string& member, const std::string& password,
                          uint64_t maxBytes, std::vector<unsigned char>& bytes,
                          const ExpandLimits& limits = ExpandLimits{});

}  // namespace zip
