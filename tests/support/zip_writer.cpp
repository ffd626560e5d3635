/*
 * Builds zip archives in memory with libarchive, finds the first entry's records by reading the
 * archive's own directory, and makes damaged copies for tests. WriteZip streams libarchive's
 * output through Append into a byte vector. FirstEntry scans back for the end-of-central-directory
 * record and follows its offsets to the first central and local headers. Damaged uses that layout
 * to choose which bytes to flip or cut. Failures from libarchive, out-of-range reads and file
 * errors all end in std::runtime_error.
 */
#include "support/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace ziptest {
namespace {

// Write callback: appends each chunk to the Bytes given as client data and reports the whole chunk
// as written, so libarchive never sees a partial write.
la_ssize_t Append(archive*, void* client, const void* buf, size_t size) {
    auto out = static_cast<Bytes*>(client);
    auto p = static_cast<const unsigned char*>(buf);
    out->insert(out->end(), p, p + size);
    return static_cast<la_ssize_t>(size);
}

// Only codes below ARCHIVE_WARN throw; a warning passes and writing goes on.
void Check(archive* a, int rc, const char* what) {
    if (rc < ARCHIVE_WARN) {
        const char* msg = archive_error_string(a);
        throw std::runtime_error(std::string("zip writer: ") + what + ": " + (msg ? msg : "failed"));
    }
}

// Get16 and Get32 read little-endian values, as zip stores them; a read crossing the end throws
// instead of indexing past the vector.
uint32_t Get16(const Bytes& b, uint64_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("zip layout: read past the end");
    return b[at] | (b[at + 1] << 8);
}

uint64_t Get32(const Bytes& b, uint64_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("zip layout: read past the end");
    return uint64_t(b[at]) | (uint64_t(b[at + 1]) << 8) | (uint64_t(b[at + 2]) << 16) | (uint64_t(b[at + 3]) << 24);
}

}  // namespace

const char* ToString(Encryption e) {
    switch (e) {
    case Encryption::None: return "None";
    case Encryption::ZipCrypto: return "ZipCrypto";
    case Encryption::Aes256: return "Aes256";
    }
    return "?";
}

const char* ToString(Damage d) {
    switch (d) {
    case Damage::FlipData: return "FlipData";
    case Damage::Truncate: return "Truncate";
    case Damage::BreakCentralDirectory: return "BreakCentralDirectory";
    case Damage::BreakLocalHeader: return "BreakLocalHeader";
    case Damage::BreakLastDirectoryRecord: return "BreakLastDirectoryRecord";
    }
    return "?";
}

Bytes WriteZip(const std::vector<Member>& members, Encryption encryption, const std::string& passphrase) {
    // The deleter frees the archive on every exit, including a throw from Check.
    std::unique_ptr<archive, decltype(&archive_write_free)> holder(archive_write_new(), &archive_write_free);
    archive* a = holder.get();
    if (!a) throw std::runtime_error("zip writer: no archive object");
    Check(a, archive_write_set_format_zip(a), "format");
    // No padding to a whole block: the end-of-central-directory record must end the file.
    Check(a, archive_write_set_bytes_in_last_block(a, 1), "block size");
    if (encryption != Encryption::None) {
        Check(a, archive_write_set_options(
                     a, encryption == Encryption::Aes256 ? "zip:encryption=aes256" : "zip:encryption=traditional"),
              "encryption");
        Check(a, archive_write_set_passphrase(a, passphrase.c_str()), "passphrase");
    }
    Bytes out;
    // Passing &out ties Append to this local vector; archive_write_close below flushes the last
    // bytes into it before it is returned.
    Check(a, archive_write_open2(a, &out, nullptr, &Append, nullptr, nullptr), "open");
    for (const Member& m : members) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(e.get(), m.name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.bytes.size()));
        // A fixed modification time keeps entry headers independent of the clock.
        archive_entry_set_mtime(e.get(), 1462183200, 0);
        Check(a, archive_write_header(a, e.get()), "header");
        // An empty member gets a header only; no data call is made for zero bytes.
        if (!m.bytes.empty()) {
            la_ssize_t n = archive_write_data(a, m.bytes.data(), m.bytes.size());
            // A short write has no error code of its own, so it is raised as fatal through Check.
            if (n != static_cast<la_ssize_t>(m.bytes.size())) Check(a, ARCHIVE_FATAL, "data");
        }
    }
    Check(a, archive_write_close(a), "close");
    return out;
}

Bytes EmptyZip() { return WriteZip({}); }

EntryLayout FirstEntry(const Bytes& zip) {
    if (zip.size() < 22) throw std::runtime_error("zip layout: too short");
    // The record is at least 22 bytes long, so the search starts there and walks back over any
    // trailing comment; a 100-byte archive without a comment matches at offset 78.
    uint64_t eocd = zip.size() - 22;
    for (;; --eocd) {
        if (Get32(zip, eocd) == 0x06054b50) break;
        // Tested after the match so offset 0 is still tried, and the unsigned counter never wraps.
        if (eocd == 0) throw std::runtime_error("zip layout: no end-of-central-directory record");
    }
    EntryLayout l;
    l.entries = static_cast<uint16_t>(Get16(zip, eocd + 10));
    l.cdOffset = Get32(zip, eocd + 16);
    // With no entries only entries and cdOffset are filled; the other fields stay zero.
    if (l.entries == 0) return l;
    const uint64_t cd = l.cdOffset;
    if (Get32(zip, cd) != 0x02014b50) throw std::runtime_error("zip layout: bad central directory");
    l.flags = static_cast<uint16_t>(Get16(zip, cd + 8));
    l.method = static_cast<uint16_t>(Get16(zip, cd + 10));
    l.compressedSize = Get32(zip, cd + 20);
    l.localOffset = Get32(zip, cd + 42);
    if (Get32(zip, l.localOffset) != 0x04034b50) throw std::runtime_error("zip layout: bad local header");
    // Data follows the 30-byte fixed local header plus its name and extra field, whose lengths sit
    // at 26 and 28; a header at 0 with a 9-byte name and no extra gives dataOffset 39.
    l.dataOffset = l.localOffset + 30 + Get16(zip, l.localOffset + 26) + Get16(zip, l.localOffset + 28);
    return l;
}

Bytes Damaged(Bytes zip, Damage how) {
    const EntryLayout l = FirstEntry(zip);
    if (l.entries == 0) throw std::runtime_error("zip damage: no entry to damage");
    // Both work at the data's midpoint; 16 bytes keep the four flipped bytes inside the data (size
    // 16: bytes 8 to 11).
    if ((how == Damage::FlipData || how == Damage::Truncate) && l.compressedSize < 16)
        throw std::runtime_error("zip damage: entry too small to damage");
    switch (how) {
    case Damage::FlipData: {
        const uint64_t mid = l.dataOffset + l.compressedSize / 2;
        for (uint64_t i = 0; i < 4; ++i) zip[mid + i] ^= 0x5A;
        break;
    }
    // Keeps the local header and half the data; the central directory and end record are cut off
    // with the rest.
    case Damage::Truncate: zip.resize(l.dataOffset + l.compressedSize / 2); break;
    case Damage::BreakCentralDirectory: zip[l.cdOffset] ^= 0xFF; break;
    case Damage::BreakLocalHeader: zip[l.localOffset] ^= 0xFF; break;
    case Damage::BreakLastDirectoryRecord: {
        uint64_t at = l.cdOffset;
        // Each record is 46 fixed bytes plus name, extra and comment lengths at 28, 30 and 32;
        // skipping entries-1 records reaches the last, which with one entry is the first.
        for (uint16_t i = 1; i < l.entries; ++i)
            at += 46 + Get16(zip, at + 28) + Get16(zip, at + 30) + Get16(zip, at + 32);
        if (Get32(zip, at) != 0x02014b50) throw std::runtime_error("zip damage: bad central directory");
        zip[at] ^= 0xFF;
        break;
    }
    }
    return zip;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush result also reflects a failed open or write, as neither is checked on its own.
    if (!f.flush()) throw std::runtime_error("cannot write " + path);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    WriteFileBytes(path, Bytes(bytes.begin(), bytes.end()));
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace ziptest
