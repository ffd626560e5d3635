#pragma once
// Zip archives for tests, written through libarchive: plain, WinZip AES-256 or ZipCrypto,
// plus deliberately broken ones. Failures raise std::runtime_error.
#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

using Bytes = std::vector<unsigned char>;

enum class Encryption { None, ZipCrypto, Aes256 };
const char* ToString(Encryption e);

struct Member {
    std::string name;
    std::string bytes;  // any bytes, zeros included
};

// An archive of these members, deflated, encrypted with the passphrase unless None.
Bytes WriteZip(const std::vector<Member>& members, Encryption encryption = Encryption::None,
               const std::string& passphrase = {});
// A well-formed archive without any entry (only the end-of-central-directory record).
Bytes EmptyZip();

enum class Damage {
    FlipData,               // a few bytes in the middle of the first entry's stored data
    Truncate,               // cut in the middle of the first entry's data
    BreakCentralDirectory,  // the first central directory record loses its signature
    BreakLocalHeader,       // the first local header loses its signature
    BreakLastDirectoryRecord,  // the last central directory record loses its signature
};
const char* ToString(Damage d);
Bytes Damaged(Bytes zip, Damage how);

// Where the first entry lies, read from the end-of-central-directory record and the
// central directory (the local header's sizes may be zero when a data descriptor follows).
struct EntryLayout {
    uint16_t flags = 0;   // general purpose bits; bit 0: encrypted
    uint16_t method = 0;  // 8 deflate, 99 WinZip AES
    uint64_t localOffset = 0;
    uint64_t dataOffset = 0;
    uint64_t compressedSize = 0;  // as stored, encryption overhead included
    uint64_t cdOffset = 0;
    uint16_t entries = 0;
};
EntryLayout FirstEntry(const Bytes& zip);

void WriteFileBytes(const std::string& path, const Bytes& bytes);
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

}  // namespace ziptest
