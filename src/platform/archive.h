#pragma once
// A loading archive over an export stream: the framework's little-endian binary
// forms (numbers, archive strings, times, byte arrays), read from a file through a
// small buffer or from bytes in memory. This station never writes archives.
#include "platform/exceptions.h"
#include "platform/types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CRecordset;

class CArchive {
public:
    enum { kDefaultBufferSize = 512 };

    // Opens the file for reading; raises CFileException when it cannot be opened.
    explicit CArchive(const CString& path, size_t bufferSize = kDefaultBufferSize);
    // Reads an open file from its current position on; the file stays the caller's.
    explicit CArchive(std::FILE* file, size_t bufferSize = kDefaultBufferSize);
    // Reads bytes held in memory (a copy is kept).
    explicit CArchive(std::vector<unsigned char> bytes);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return true; }
    bool IsStoring() const { return false; }
    // Closes a file the archive opened itself; further reads raise.
    void Close();

    // Positions are offsets in the file (or in the bytes).
    uint64_t GetPosition() const { return m_bufStart + m_bufPos; }
    // Moves the read position, for instance back to the start of a record that is read twice.
    // Raises CArchiveException(badIndex) for a position past the end.
    void Seek(uint64_t pos);
    uint64_t GetLength() const { return m_length; }
    uint64_t GetRemaining() const { return m_length - GetPosition(); }
    bool IsAtEnd() const { return GetPosition() >= m_length; }

    // Exactly n bytes; a stream that ends first raises CArchiveException(endOfFile)
    // and nothing is consumed.
    void Read(void* dst, size_t n);
    // Raises CArchiveException(endOfFile) unless n more bytes are left. Every
    // count taken from the stream goes through here before anything is allocated for it.
    void Require(uint64_t n) const;

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    int32_t ReadLong();
    int64_t ReadLongLong();
    double ReadDouble();
    float ReadFloat();
    // The framework's archive string (single-byte or UTF-16, any length form), as UTF-8.
    CString ReadCString();
    // The same into a text whose buffer is reused; the text changes only once the string is read.
    void ReadCString(CString& out);
    // The same string cut to its first maxChars characters: only those are read into memory,
    // the rest of the string is skipped, so a claimed length costs no memory beyond the cut.
    CString ReadCString(size_t maxChars);
    void ReadCString(CString& out, size_t maxChars);
    // Moves past n bytes without reading them; raises CArchiveException(endOfFile) unless
    // n bytes are left (then nothing is consumed).
    void Skip(uint64_t n);
    // The framework's time: seconds since 1970-01-01 00:00 UTC.
    int64_t ReadTime();
    // The framework's element count: WORD, or WORD 0xFFFF followed by a DWORD.
    uint32_t ReadCount();
    // The framework's byte array: a count, then the bytes.
    void ReadByteArray(CByteArray& bytes);

    CArchive& operator>>(uint8_t& v) { v = ReadByte(); return *this; }
    CArchive& operator>>(int8_t& v) { v = static_cast<int8_t>(ReadByte()); return *this; }
    CArchive& operator>>(char& v) { v = static_cast<char>(ReadByte()); return *this; }
    CArchive& operator>>(uint16_t& v) { v = ReadWord(); return *this; }
    CArchive& operator>>(int16_t& v) { v = static_cast<int16_t>(ReadWord()); return *this; }
    CArchive& operator>>(uint32_t& v) { v = ReadDword(); return *this; }
    CArchive& operator>>(int32_t& v) { v = ReadLong(); return *this; }
    CArchive& operator>>(double& v) { v = ReadDouble(); return *this; }
    CArchive& operator>>(float& v) { v = ReadFloat(); return *this; }
    CArchive& operator>>(CString& v) { v = ReadCString(); return *this; }
    CArchive& operator>>(CByteArray& v) { ReadByteArray(v); return *this; }

    // The set whose members the record's fields are read into; the export reader
    // cuts a text to the width its member is bound with (none: kept whole).
    CRecordset* m_pRecordset = nullptr;

private:
    void Fill();
    // The length prefix of an archive string: its length in characters (or UTF-16 units).
    uint64_t ReadStringLength(bool& wide);
    void ReadStringBody(uint64_t len, bool wide, uint64_t keep, CString& out);
    [[noreturn]] void ThrowEnd(uint64_t needed) const;

    std::FILE* m_file = nullptr;
    bool m_ownsFile = false;
    CString m_path;
    uint64_t m_length = 0;               // file or byte count
    std::vector<unsigned char> m_buf;    // in memory: all the bytes
    std::string m_text;                  // raw bytes of the string being read
    uint64_t m_bufStart = 0;             // position of m_buf[0]
    size_t m_bufLen = 0;                 // valid bytes in m_buf
    size_t m_bufPos = 0;                 // next byte to read
    bool m_inMemory = false;
};

// Text conversions of the archive strings.
// Windows-1252 to UTF-8; the five bytes that code page leaves undefined map to the
// control characters of the same value, as Windows does.
CString Cp1252ToUtf8(const std::string& bytes);
// The same into a text whose buffer is reused.
void Cp1252ToUtf8(const std::string& bytes, CString& out);
char32_t Cp1252ToUnicode(unsigned char c);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
CString Utf16ToUtf8(const std::u16string& text);
