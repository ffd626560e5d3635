/*
 * Reads the framework's little-endian archive forms from a file through a buffer, or from bytes
 * held in memory, and converts archive strings from Windows-1252 or UTF-16 to UTF-8. The buffer is
 * a window on the stream: m_buf holds m_bufLen bytes starting at offset m_bufStart, and m_bufPos
 * is the next one, so GetPosition is m_bufStart + m_bufPos. Every read first checks its size
 * against the length taken at construction, so a stream that is too short raises endOfFile before
 * any byte is copied or any memory is sized by a claimed count. A string is read in two steps: a
 * length prefix, then a body that keeps only the characters asked for and skips the rest.
 */
#include "platform/archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Unicode of the bytes 0x80 to 0x9F of Windows-1252; the rest equals Latin-1.
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined and pass through as C1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Picks one to four bytes by the code point's range. For example, U+00E9 is below 0x800 and gives
// 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Longest raw text whose buffer a reading archive keeps for the next one.
constexpr size_t kKeptTextBytes = 65536;

// Marker of the framework's 64-bit time form.
constexpr uint32_t kTime64Marker = 0x8000000A;

// The length is taken once, here, and every later Require and GetRemaining counts against it.
// Anything other than a regular file, such as a pipe or a device, is refused because st_size would
// not give its length.
uint64_t SizeOfOpenFile(std::FILE* f, const CString& path) {
    struct stat st{};
    if (fstat(fileno(f), &st) != 0) throw CFileException(path, "Cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw CFileException(path, "Cannot read " + path + ": not a regular file");
    return static_cast<uint64_t>(st.st_size);
}

}  // namespace

// Only 0x80 to 0x9F need the table; every other byte is its own code point.
char32_t Cp1252ToUnicode(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return kCp1252High[c - 0x80];
    return c;
}

CString Cp1252ToUtf8(const std::string& bytes) {
    std::string out;
    Cp1252ToUtf8(bytes, out);
    return out;
}

// out is replaced rather than appended to, so its capacity carries over from call to call. After
// the first byte at or above 0x80, every byte goes through AppendUtf8, ASCII ones included.
void Cp1252ToUtf8(const std::string& bytes, CString& out) {
    // ASCII, by far the most common, is copied as it stands.
    auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    out.assign(bytes.begin(), high);
    for (auto it = high; it != bytes.end(); ++it) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(*it)));
}

// A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600, which is written as four bytes. A lone high or low surrogate is written as
// U+FFFD.
CString Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    // Each unit gives at least one byte, so this is the smallest size the output can have.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

// ---------------------------------------------------------------- construction

CArchive::CArchive(const CString& path, size_t bufferSize) : m_ownsFile(true), m_path(path) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) throw CFileException(path, "Cannot open " + path + ": " + std::strerror(errno));
    // A constructor that throws never reaches its destructor, so the file it opened is closed here
    // before the error is passed on.
    try {
        m_length = SizeOfOpenFile(m_file, path);
    } catch (...) {
        std::fclose(m_file);
        throw;
    }
    // The buffer gets at least one byte. With zero bytes, fread would read nothing, and Fill would
    // take that as the end of the stream.
    m_buf.resize(std::max<size_t>(bufferSize, 1));
}

// The file stays open after Close because m_ownsFile stays false. Reading starts where the file
// stands: the empty window is placed at that offset, so positions remain offsets in the whole file
// and GetRemaining counts from there.
CArchive::CArchive(std::FILE* file, size_t bufferSize) : m_file(file) {
    if (!file) throw CFileException({}, "No file to read");
    m_length = SizeOfOpenFile(file, {});
    off_t at = ftello(file);
    if (at < 0) throw CFileException({}, std::string("Cannot read the file: ") + std::strerror(errno));
    // A file positioned past its end is clamped to the end, so GetRemaining cannot go below zero
    // and wrap around.
    m_bufStart = std::min<uint64_t>(static_cast<uint64_t>(at), m_length);
    m_buf.resize(std::max<size_t>(bufferSize, 1));
}

// The whole vector is the window, starting at 0 with every byte valid. m_file stays null, so no
// read can leave the window, and Seek always lands inside it.
CArchive::CArchive(std::vector<unsigned char> bytes) : m_buf(std::move(bytes)), m_inMemory(true) {
    m_length = m_buf.size();
    m_bufLen = m_buf.size();
}

CArchive::~CArchive() { Close(); }

// Clearing m_file makes every later Fill, and every Seek outside the window, raise "closed". Bytes
// already in the buffer can still be read.
void CArchive::Close() {
    if (m_file && m_ownsFile) std::fclose(m_file);
    m_file = nullptr;
}

// ---------------------------------------------------------------- positioning

void CArchive::Seek(uint64_t pos) {
    // A position equal to the length is accepted: it is the end of the stream.
    if (pos > m_length)
        throw CArchiveException(CArchiveException::badIndex, "Seek past the end of the export stream (position " +
                                                                 std::to_string(pos) + " of " +
                                                                 std::to_string(m_length) + ")");
    // Inside the window, its end included, only the offset moves and the file is not touched.
    if (pos >= m_bufStart && pos <= m_bufStart + m_bufLen) {
        m_bufPos = static_cast<size_t>(pos - m_bufStart);
        return;
    }
    if (!m_file) throw CArchiveException(CArchiveException::generic, "The archive is closed");
    if (fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) != 0)
        throw CArchiveException(CArchiveException::generic, std::string("Seek failed: ") + std::strerror(errno));
    // Outside the window the buffer is emptied and restarted at the new position, and the next
    // Read fills it from there.
    m_bufStart = pos;
    m_bufLen = m_bufPos = 0;
}

void CArchive::ThrowEnd(uint64_t needed) const {
    throw CArchiveException(CArchiveException::endOfFile,
                            "Unexpected end of the export stream at position " + std::to_string(GetPosition()) + ": " +
                                std::to_string(needed) + " bytes needed, " + std::to_string(GetRemaining()) +
                                " left");
}

void CArchive::Require(uint64_t n) const {
    if (n > GetRemaining()) ThrowEnd(n);
}

// Refills the buffer after it was used up; the file stands just after the buffer.
void CArchive::Fill() {
    if (!m_file) throw CArchiveException(CArchiveException::generic, "The archive is closed");
    // The window moves past the bytes already used, so m_bufStart keeps matching the file position
    // the fread below starts from.
    m_bufStart += m_bufLen;
    m_bufLen = m_bufPos = 0;
    m_bufLen = std::fread(m_buf.data(), 1, m_buf.size(), m_file);
    // This is reached only when the file gives fewer bytes than the length taken at construction
    // promised.
    if (m_bufLen == 0) ThrowEnd(1);
}

// Require runs first, so a short stream raises before anything is copied. The loop empties the
// buffer; then it either reads a block at least as large as the buffer straight into dst, or
// refills the buffer and goes round again.
void CArchive::Read(void* dst, size_t n) {
    if (n == 0) return;
    Require(n);
    auto* out = static_cast<unsigned char*>(dst);
    while (n > 0) {
        size_t avail = m_bufLen - m_bufPos;
        if (avail > 0) {
            size_t take = std::min(avail, n);
            std::memcpy(out, m_buf.data() + m_bufPos, take);
            m_bufPos += take;
            out += take;
            n -= take;
            continue;
        }
        // Bytes in memory have no file to refill from.
        if (m_inMemory) ThrowEnd(n);
        if (n >= m_buf.size()) {
            // A large block goes straight to its target.
            if (!m_file) throw CArchiveException(CArchiveException::generic, "The archive is closed");
            // The window is emptied at its end, then advanced by what fread gave, so the position
            // ends just past the block even when the block came up short.
            m_bufStart += m_bufLen;
            m_bufLen = m_bufPos = 0;
            size_t got = std::fread(out, 1, n, m_file);
            m_bufStart += got;
            if (got < n) ThrowEnd(n - got);
            return;
        }
        Fill();
    }
}

// ---------------------------------------------------------------- numbers

uint8_t CArchive::ReadByte() {
    uint8_t b;
    Read(&b, 1);
    return b;
}

// Little-endian: b[0] is the low byte, so the bytes 34 12 give 0x1234.
uint16_t CArchive::ReadWord() {
    unsigned char b[2];
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CArchive::ReadDword() {
    unsigned char b[4];
    Read(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

int32_t CArchive::ReadLong() { return static_cast<int32_t>(ReadDword()); }

// The value is built from the last byte down, so b[0] ends up as the lowest byte.
int64_t CArchive::ReadLongLong() {
    unsigned char b[8];
    Read(b, 8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return static_cast<int64_t>(v);
}

// The eight bytes are the IEEE bit pattern and are copied into the double, not converted.
double CArchive::ReadDouble() {
    uint64_t bits = static_cast<uint64_t>(ReadLongLong());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float CArchive::ReadFloat() {
    uint32_t bits = ReadDword();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// ---------------------------------------------------------------- framework forms

uint64_t CArchive::ReadStringLength(bool& wide) {
    // Length: a byte below 0xFF; else a WORD below 0xFFFF; else a DWORD. A WORD of
    // 0xFFFE right after the first 0xFF marks UTF-16 text, whose length follows in the same scheme.
    wide = false;
    // Examples: FF 00 01 gives 256 single-byte characters. FF FE FF 05 gives wide text of 5 units.
    // FF FF FF followed by a DWORD gives that DWORD.
    uint64_t len = ReadByte();
    if (len == 0xFF) {
        uint16_t w = ReadWord();
        if (w == 0xFFFE) {
            wide = true;
            len = ReadByte();
            if (len == 0xFF) w = ReadWord();
        }
        // In wide text, w here is the WORD read after the second 0xFF; otherwise it is the first
        // WORD.
        if (len == 0xFF) len = (w < 0xFFFF) ? w : ReadDword();
    }
    return len;
}

// Reads the first `keep` characters' worth of a string of len characters (or units) into out and
// skips the rest; the whole string must be in the stream before anything is read.
void CArchive::ReadStringBody(uint64_t len, bool wide, uint64_t keep, CString& out) {
    // The whole claimed length is checked against what remains before anything is sized by it, so
    // an absurd length raises instead of allocating.
    const uint64_t unit = wide ? 2 : 1;
    Require(len * unit);
    if (!wide) {
        // One byte is one character.
        const uint64_t take = std::min(len, keep);
        // m_text is a member so its capacity is reused from one string to the next.
        m_text.resize(static_cast<size_t>(take));
        Read(m_text.data(), m_text.size());
        Skip(len - take);
        Cp1252ToUtf8(m_text, out);
        // An unusually long text does not keep its buffer for the rest of the file.
        if (m_text.capacity() > kKeptTextBytes) std::string().swap(m_text);
        return;
    }
    // A character is one unit or a surrogate pair: twice `keep` units hold the first `keep`
    // characters whole.
    const uint64_t take = keep >= len / 2 ? len : keep * 2;
    std::vector<unsigned char> raw(static_cast<size_t>(take) * 2);
    Read(raw.data(), raw.size());
    Skip((len - take) * 2);
    std::u16string units(static_cast<size_t>(take), u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    out = Utf16ToUtf8(units);
    // Up to twice keep units can decode to more than keep characters, so the UTF-8 text goes
    // through Utf8Cut with keep whenever the string was longer than keep.
    if (keep < len) Utf8Cut(out, static_cast<size_t>(keep));
}

CString CArchive::ReadCString() {
    CString out;
    ReadCString(out);
    return out;
}

// Passing len as keep reads the whole string.
void CArchive::ReadCString(CString& out) {
    bool wide;
    const uint64_t len = ReadStringLength(wide);
    ReadStringBody(len, wide, len, out);
}

CString CArchive::ReadCString(size_t maxChars) {
    CString out;
    ReadCString(out, maxChars);
    return out;
}

void CArchive::ReadCString(CString& out, size_t maxChars) {
    bool wide;
    const uint64_t len = ReadStringLength(wide);
    ReadStringBody(len, wide, maxChars, out);
}

// A skip goes through Seek. Within the window only the offset moves; beyond it the file is
// repositioned with fseeko instead of being read.
void CArchive::Skip(uint64_t n) {
    Require(n);
    if (n > 0) Seek(GetPosition() + n);
}

// A DWORD equal to the marker announces an eight-byte time that follows. Any other DWORD is the
// time itself, read as signed.
int64_t CArchive::ReadTime() {
    uint32_t v = ReadDword();
    if (v == kTime64Marker) return ReadLongLong();
    return static_cast<int32_t>(v);
}

// Example: FF FF 00 00 01 00 gives 65536.
uint32_t CArchive::ReadCount() {
    uint16_t w = ReadWord();
    if (w != 0xFFFF) return w;
    return ReadDword();
}

// Require comes before assign, so a claimed count can never size the array beyond what the stream
// still holds.
void CArchive::ReadByteArray(CByteArray& bytes) {
    uint32_t n = ReadCount();
    Require(n);
    bytes.assign(n, 0);
    Read(bytes.data(), n);
}
