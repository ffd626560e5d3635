/*
 * Checks the archive reader against byte streams built by hand or by ExportWriter: little-endian
 * numbers, the string length forms read back as UTF-8, times, byte arrays, cut string reads, skips
 * and seeks, and streams that end early or claim counts larger than themselves. The same reads run
 * over memory, over files read through buffers from one byte up, and over a FILE the caller
 * opened. A read that runs out of bytes must raise CArchiveException with endOfFile, and a failed
 * fixed-size read leaves the position where it was. The last part checks ExportWriter itself: its
 * length prefixes, its header item by item against a fixed byte sequence, which header items the
 * version lets in, and the views, tables and end markers.
 */
#include "platform/archive.h"

#include "export_writer.h"
#include "memory_cap.h"
#include "sanitizer.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

// Joins the parts in order into one stream, so a case can be written as its items side by side.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Raw bytes with no length prefix; a string item needs its length byte put in front of them.
Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Repeat(unsigned char c, size_t n) { return Bytes(n, c); }
// Low byte first, as the archive reads every number: Le16(0x1234) gives {0x34, 0x12}.
Bytes Le16(uint16_t v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }
// Four bytes, lowest first; a negative value cast to uint32_t gives its two's-complement bytes, so
// -5 becomes FB FF FF FF.
Bytes Le32(uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}
// UTF-16LE units of plain ASCII text.
Bytes Wide(const std::string& s) {
    // Each char becomes one unit with a zero high byte, which is right only for ASCII; the cases
    // with other characters build their units with Le16.
    Bytes out;
    for (char c : s) out.insert(out.end(), {static_cast<unsigned char>(c), 0});
    return out;
}

// Passes only when the read throws CArchiveException with endOfFile; a read that returns is a
// failure, and an exception of another type is not caught here, so it fails the test too.
void ExpectEndOfFile(const std::function<void()>& read) {
    try {
        read();
        ADD_FAILURE() << "no exception for a stream that ends inside the item";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << e.what();
    }
}

// A folder made for one test and removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX inside the buffer itself, so the string must be
        // writable and must end in those six characters.
        std::string tmpl = (fs::temp_directory_path() / "archive-test-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        if (!made) throw std::runtime_error("mkdtemp failed");
        m_path = made;
    }
    ~TempDir() {
        // Errors go into the error_code, so a failed removal is not thrown from the destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

// ---------------------------------------------------------------- numbers

TEST(ArchiveNumbers, ReadsLittleEndianValues) {
    // The double's bits are copied out with memcpy and appended low byte first, the layout
    // ReadDouble must undo.
    double d = -1520.25;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // One item of each width; the 64-bit value ends in 0x88, so its top bit is set and
    // ReadLongLong's sign handling is covered.
    Bytes b = Cat({{0xAB}, {0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}, Le32(static_cast<uint32_t>(-5)),
                   {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88}});
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    CArchive ar(b);

    // An archive built over bytes is a loading one.
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_FALSE(ar.IsStoring());
    EXPECT_EQ(ar.ReadByte(), 0xAB);
    EXPECT_EQ(ar.ReadWord(), 0x1234);
    EXPECT_EQ(ar.ReadDword(), 0x12345678u);
    // FB FF FF FF read as a signed 32-bit value gives -5.
    EXPECT_EQ(ar.ReadLong(), -5);
    EXPECT_EQ(static_cast<uint64_t>(ar.ReadLongLong()), 0x8807060504030201ull);
    EXPECT_EQ(ar.ReadDouble(), -1520.25);
    // Every byte was used: the widths add up to 1 + 2 + 4 + 4 + 8 + 8 = 27.
    EXPECT_TRUE(ar.IsAtEnd());
}

TEST(ArchiveNumbers, StreamOperatorsReadTheSameForms) {
    // 0xFFFE into an int16_t is -2 and 0xFFFFFFFF into an int32_t is -1, so the operators read
    // signed types as signed; {0x01, 'x'} is a string of byte length 1.
    CArchive ar(Cat({{0x07}, Le16(0xFFFE), Le32(0xFFFFFFFF), {0x01, 'x'}}));
    uint8_t b = 0;
    int16_t s = 0;
    int32_t l = 0;
    CString text;
    ar >> b >> s >> l >> text;
    EXPECT_EQ(b, 7);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(text, "x");
}

// ---------------------------------------------------------------- strings

struct StringCase {
    const char* name;
    Bytes stream;
    std::string expected;
};

class ArchiveStringForms : public ::testing::TestWithParam<StringCase> {};

TEST_P(ArchiveStringForms, ReadsTheTextAndNothingMore) {
    const StringCase& c = GetParam();
    // A four-character string follows each case, so a reader that takes one byte too many or too
    // few reads a wrong second string.
    Bytes stream = Cat({c.stream, {0x04}, Ascii("next")});
    CArchive ar(stream);
    EXPECT_EQ(ar.ReadCString(), c.expected);
    // The next item starts right after the text.
    EXPECT_EQ(ar.ReadCString(), "next");
    EXPECT_TRUE(ar.IsAtEnd());
}

// A first byte up to 0xFE is the length; 0xFF brings a word length, a word of 0xFFFF brings a
// dword length, and a word of 0xFFFE marks UTF-16 text whose unit count follows in the same byte,
// word, dword steps. Byte-length text is read as Windows-1252 and comes back as UTF-8, and each
// unpaired surrogate comes back as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    AllLengthForms, ArchiveStringForms,
    ::testing::Values(
        StringCase{"Empty", {0x00}, ""},
        StringCase{"ByteLength", Cat({{0x03}, Ascii("abc")}), "abc"},
        StringCase{"ByteLength254", Cat({{0xFE}, Repeat('a', 254)}), std::string(254, 'a')},
        StringCase{"WordLength300", Cat({{0xFF}, Le16(300), Repeat('b', 300)}), std::string(300, 'b')},
        StringCase{"WordLengthShortText", Cat({{0xFF}, Le16(2), Ascii("ab")}), "ab"},
        StringCase{"WordLength65533", Cat({{0xFF}, Le16(65533), Repeat('c', 65533)}), std::string(65533, 'c')},
        StringCase{"DwordLength70000", Cat({{0xFF}, Le16(0xFFFF), Le32(70000), Repeat('d', 70000)}),
                   std::string(70000, 'd')},
        StringCase{"DwordLengthEmpty", Cat({{0xFF}, Le16(0xFFFF), Le32(0)}), ""},
        StringCase{"Utf16ByteLength", Cat({{0xFF}, Le16(0xFFFE), {0x02}, Wide("hi")}), "hi"},
        StringCase{"Utf16Empty", Cat({{0xFF}, Le16(0xFFFE), {0x00}}), ""},
        StringCase{"Utf16WordLength", Cat({{0xFF}, Le16(0xFFFE), {0xFF}, Le16(300), Wide(std::string(300, 'w'))}),
                   std::string(300, 'w')},
        // Inside UTF-16 a WORD of 0xFFFE is a length, not a second marker.
        StringCase{"Utf16WordLength65534",
                   Cat({{0xFF}, Le16(0xFFFE), {0xFF}, Le16(0xFFFE), Wide(std::string(65534, 'u'))}),
                   std::string(65534, 'u')},
        StringCase{"Utf16DwordLength",
                   Cat({{0xFF}, Le16(0xFFFE), {0xFF}, Le16(0xFFFF), Le32(70000), Wide(std::string(70000, 'v'))}),
                   std::string(70000, 'v')},
        StringCase{"Cp1252Specials", Cat({{0x07}, {0x80, 0x93, 0x91, 'q', 0x92, 0x94, 0xE9}}),
                   "\u20AC\u201C\u2018q\u2019\u201D\u00E9"},
        // U+1F600 as a surrogate pair, between BMP characters.
        StringCase{"Utf16Surrogates", Cat({{0xFF}, Le16(0xFFFE), {0x04}, Le16('A'), Le16(0xD83D), Le16(0xDE00),
                                           Le16(0x20AC)}),
                   "A\U0001F600\u20AC"},
        StringCase{"Utf16UnpairedSurrogates",
                   Cat({{0xFF}, Le16(0xFFFE), {0x03}, Le16(0xDE00), Le16('x'), Le16(0xD83D)}), "\uFFFDx\uFFFD"}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

// Every byte of Windows-1252 against the system's converter; the five bytes that code page
// leaves undefined pass through as the C1 controls of the same value.
TEST(ArchiveCp1252, EveryByteMatchesTheSystemConverter) {
    // iconv_open takes the target encoding first, then the source.
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Each byte from 0x01 to 0xFF goes through both converters on its own.
    for (int c = 1; c < 256; ++c) {
        std::string expected;
        // For the five undefined bytes the expected text is C2 followed by the byte itself, the
        // two-byte UTF-8 form of a code point from U+0080 to U+009F.
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
            expected = {static_cast<char>(0xC2), static_cast<char>(c)};
        } else {
            char in[1] = {static_cast<char>(c)};
            char out[8];
            char* pin = in;
            char* pout = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // Resets the converter's shift state so that nothing from one byte's conversion
            // carries into the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(iconv(cd, &pin, &inLeft, &pout, &outLeft), static_cast<size_t>(-1)) << "byte " << c;
            expected.assign(out, pout);
        }
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c))), expected) << "byte 0x" << std::hex << c;
    }
    iconv_close(cd);
}

// ---------------------------------------------------------------- times and byte arrays

TEST(ArchiveTime, ReadsBothFrameworkForms) {
    // The second time puts the dword 0x8000000A before the 64-bit count's low and high halves, so
    // counts beyond 32 bits can be stored; the last two are single signed dwords, so -86400 reads
    // back negative.
    CArchive ar(Cat({
        // As an independent writer stores 2016-05-02 10:00 UTC.
        {0x0A, 0x00, 0x00, 0x80, 0x20, 0x25, 0x27, 0x57, 0x00, 0x00, 0x00, 0x00},
        // Beyond 32 bits: 2200-01-01.
        Le32(0x8000000A), Le32(static_cast<uint32_t>(7258118400ll)), Le32(static_cast<uint32_t>(7258118400ll >> 32)),
        // The plain form is a signed 32-bit count.
        Le32(1000000000),
        Le32(static_cast<uint32_t>(-86400)),
    }));
    EXPECT_EQ(ar.ReadTime(), 1462183200);
    EXPECT_EQ(ar.ReadTime(), 7258118400ll);
    EXPECT_EQ(ar.ReadTime(), 1000000000);
    EXPECT_EQ(ar.ReadTime(), -86400);
    EXPECT_TRUE(ar.IsAtEnd());
}

TEST(ArchiveByteArray, ReadsShortAndLongCounts) {
    // 70000 bytes need the dword count, since a word count stops below 0xFFFF.
    Bytes big(70000);
    // The pattern i * 31 + i / 256, wrapping at 256, shifts with every block of 256, so bytes read
    // from a wrong offset would not match.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 31 + i / 256);
    // Counts of 0 and 3 are words; 0xFFFF then a dword carries 70000 and also 2, so the long form
    // is read even where a word would do.
    CArchive ar(Cat({Le16(0), Le16(3), {1, 2, 3}, Le16(0xFFFF), Le32(70000), big, Le16(0xFFFF), Le32(2), {9, 8}}));
    // Starts non-empty so the first read shows that a zero count clears what was there.
    CByteArray a{7, 7};
    ar >> a;
    EXPECT_TRUE(a.empty());
    ar >> a;
    EXPECT_EQ(a, (CByteArray{1, 2, 3}));
    // ReadByteArray reads the same form as operator>>.
    ar.ReadByteArray(a);
    EXPECT_EQ(a, big);
    ar.ReadByteArray(a);
    EXPECT_EQ(a, (CByteArray{9, 8}));
    EXPECT_TRUE(ar.IsAtEnd());
}

// ---------------------------------------------------------------- damaged streams

struct TruncatedCase {
    const char* name;
    Bytes stream;
    std::function<void(CArchive&)> read;
};

class ArchiveTruncated : public ::testing::TestWithParam<TruncatedCase> {};

// Each case's stream ends before the item it reads is complete.
TEST_P(ArchiveTruncated, RaisesEndOfFile) {
    const TruncatedCase& c = GetParam();
    CArchive ar(c.stream);
    ExpectEndOfFile([&] { c.read(ar); });
}

// The cases cover each fixed width, each string length step, an odd byte count inside UTF-16 text,
// a time's long form with only one half, cut reads, a skip past the end, and counts far beyond the
// stream.
INSTANTIATE_TEST_SUITE_P(
    Items, ArchiveTruncated,
    ::testing::Values(
        TruncatedCase{"EmptyStream", {}, [](CArchive& ar) { ar.ReadByte(); }},
        TruncatedCase{"HalfWord", {0x01}, [](CArchive& ar) { ar.ReadWord(); }},
        TruncatedCase{"ThreeOfFourBytes", {1, 2, 3}, [](CArchive& ar) { ar.ReadDword(); }},
        TruncatedCase{"DoubleShort", Repeat(0, 7), [](CArchive& ar) { ar.ReadDouble(); }},
        TruncatedCase{"StringText", Cat({{0x05}, Ascii("abc")}), [](CArchive& ar) { ar.ReadCString(); }},
        TruncatedCase{"StringWordLengthMissing", {0xFF, 0x01}, [](CArchive& ar) { ar.ReadCString(); }},
        TruncatedCase{"StringDwordLengthMissing", Cat({{0xFF}, Le16(0xFFFF), {0x10}}),
                      [](CArchive& ar) { ar.ReadCString(); }},
        TruncatedCase{"Utf16OddByte", Cat({{0xFF}, Le16(0xFFFE), {0x02}, {'a', 0, 'b'}}),
                      [](CArchive& ar) { ar.ReadCString(); }},
        TruncatedCase{"TimeMarkerWithoutValue", Cat({Le32(0x8000000A), {0, 0, 0, 0}}),
                      [](CArchive& ar) { ar.ReadTime(); }},
        // A cut read still wants the whole string in the stream.
        TruncatedCase{"CutStringText", Cat({{0x05}, Ascii("abc")}), [](CArchive& ar) { ar.ReadCString(2); }},
        TruncatedCase{"CutUtf16Text", Cat({{0xFF}, Le16(0xFFFE), {0x04}, Wide("abc")}),
                      [](CArchive& ar) { ar.ReadCString(1); }},
        TruncatedCase{"SkipPastTheEnd", Repeat(1, 5), [](CArchive& ar) { ar.Skip(6); }},
        TruncatedCase{"ByteArrayContent", Cat({Le16(10), Repeat(1, 5)}),
                      [](CArchive& ar) {
                          CByteArray b;
                          ar >> b;
                      }},
        // Counts far beyond the stream: refused before anything is allocated for them.
        TruncatedCase{"StringDwordLengthHuge", Cat({{0xFF}, Le16(0xFFFF), Le32(0xFFFFFFFE), Ascii("abc")}),
                      [](CArchive& ar) { ar.ReadCString(); }},
        TruncatedCase{"Utf16DwordLengthHuge",
                      Cat({{0xFF}, Le16(0xFFFE), {0xFF}, Le16(0xFFFF), Le32(0xFFFFFFFF), Wide("abc")}),
                      [](CArchive& ar) { ar.ReadCString(); }},
        TruncatedCase{"ByteArrayCountHuge", Cat({Le16(0xFFFF), Le32(0xFFFFFFFF), Repeat(1, 8)}),
                      [](CArchive& ar) {
                          CByteArray b;
                          ar >> b;
                      }}),
    [](const ::testing::TestParamInfo<TruncatedCase>& info) { return std::string(info.param.name); });

// A string read with a limit equals the whole string cut to that many characters, and the
// stream stands after the whole string, whatever the form and however the cut meets a
// surrogate pair.
struct CutReadCase {
    const char* name;
    std::string text;  // UTF-8
    bool utf16;
    size_t maxChars;
};

class ArchiveCutRead : public ::testing::TestWithParam<CutReadCase> {};

// The expected text is a full read cut afterwards with Utf8Left, so the limited read is checked
// against the plain reader rather than against a second copy of the cutting rule.
TEST_P(ArchiveCutRead, EqualsTheWholeStringCut) {
    const CutReadCase& c = GetParam();
    ExportWriter w;
    // StrUtf16 forces the UTF-16 form, so surrogate pairs can meet the cut.
    if (c.utf16)
        w.StrUtf16(c.text);
    else
        w.Str(c.text);
    w.Str("next");
    CArchive whole(w.Bytes());
    const CString expected = Utf8Left(whole.ReadCString(), c.maxChars);
    CArchive ar(w.Bytes());
    EXPECT_EQ(ar.ReadCString(c.maxChars), expected);
    // The string after shows the limited read still moved past every byte of the one it cut.
    EXPECT_EQ(ar.ReadCString(), "next");
    EXPECT_TRUE(ar.IsAtEnd());
}

// Joins n copies of the unit; for a multi-byte unit the byte length is n times the unit's.
std::string RepeatText(const std::string& unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ArchiveCutRead,
    ::testing::Values(CutReadCase{"SingleByteCut", RepeatText("a\u00E9", 150), false, 255},
                      CutReadCase{"SingleByteFits", RepeatText("a", 255), false, 255},
                      CutReadCase{"SingleByteShort", "short", false, 255},
                      CutReadCase{"SingleByteNothingKept", "abc", false, 0},
                      CutReadCase{"Utf16Cut", RepeatText("\u4E2D", 300), true, 255},
                      CutReadCase{"Utf16PairsCut", RepeatText("\U0001F600", 300), true, 255},
                      // One unit, then pairs: the cut falls inside the units that are not read.
                      CutReadCase{"Utf16MixedCut", "x" + RepeatText("\U0001F600", 300), true, 200},
                      CutReadCase{"Utf16PairsFit", RepeatText("\U0001F600", 10), true, 10},
                      CutReadCase{"Utf16Short", "\u4E2D\U0001F600", true, 255}),
    [](const ::testing::TestParamInfo<CutReadCase>& info) { return std::string(info.param.name); });

TEST(ArchiveSkip, MovesPastBytesInMemoryAndInAFile) {
    ExportWriter w;
    // Raw writes the 2000 bytes with no prefix, so the skip must land exactly on the string's
    // length byte.
    w.Raw(std::string(2000, 's')).Str("after");
    CArchive mem(w.Bytes());
    mem.Skip(2000);
    EXPECT_EQ(mem.ReadCString(), "after");

    // The process id keeps the name apart from other runs sharing the temp folder.
    const fs::path path = fs::temp_directory_path() / ("skip-" + std::to_string(getpid()) + ".dat");
    w.SaveTo(path.string());
    {
        // A 16-byte buffer means the 1999-byte skip goes far beyond what the buffer holds.
        CArchive file(path.string(), 16);
        file.ReadByte();  // the buffer is filled; the skip leaves it
        file.Skip(1999);
        EXPECT_EQ(file.ReadCString(), "after");
        EXPECT_TRUE(file.IsAtEnd());
    }
    fs::remove(path);
}

TEST(ArchiveTruncated, AFailedReadConsumesNothing) {
    CArchive ar(Cat({{0x05}, Ascii("abc")}));
    // ReadDouble needs eight bytes and only four are there.
    EXPECT_THROW(ar.ReadDouble(), CArchiveException);
    // After the throw the position is still 0 and the length byte reads again, so a failed read
    // can be reported without the stream having moved.
    EXPECT_EQ(ar.GetPosition(), 0u);
    EXPECT_EQ(ar.ReadByte(), 5);
}

// ---------------------------------------------------------------- positions

TEST(ArchivePosition, SeekBackReadsTheSameRecordAgain) {
    ExportWriter w;
    // Num writes a string item; readRecord reads it back with ReadCString.
    w.Str("lead").Str("W1").Num("12.5").ByteArray({1, 2, 3}).Str("after");
    CArchive ar(w.Bytes());
    EXPECT_EQ(ar.ReadCString(), "lead");
    uint64_t record = ar.GetPosition();
    // "lead" took one length byte and four characters, so the record starts at 5.
    EXPECT_EQ(record, 5u);
    auto readRecord = [&] {
        CString uwi = ar.ReadCString();
        CString num = ar.ReadCString();
        CByteArray b;
        ar >> b;
        return uwi + "|" + num + "|" + std::to_string(b.size());
    };
    std::string first = readRecord();
    // Seeking back to a saved position gives the same items again, which is how a record is read
    // twice.
    ar.Seek(record);
    EXPECT_EQ(readRecord(), first);
    EXPECT_EQ(first, "W1|12.5|3");
    EXPECT_EQ(ar.ReadCString(), "after");
    EXPECT_TRUE(ar.IsAtEnd());
    EXPECT_EQ(ar.GetRemaining(), 0u);
}

TEST(ArchivePosition, SeekToTheEndIsAllowedButNotBeyond) {
    CArchive ar(Bytes{1, 2, 3});
    // A seek to the length itself, 3 here, is allowed and leaves the archive at its end.
    ar.Seek(3);
    EXPECT_TRUE(ar.IsAtEnd());
    try {
        // One past the end raises badIndex, not endOfFile.
        ar.Seek(4);
        ADD_FAILURE() << "seek past the end accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    // A later seek still works; position 1 holds the byte 2.
    ar.Seek(1);
    EXPECT_EQ(ar.ReadByte(), 2);
}

// ---------------------------------------------------------------- files

class ArchiveFile : public ::testing::Test {
protected:
    // A fresh folder for each test, removed when the fixture goes.
    TempDir m_dir;
};

// Items that straddle buffer boundaries and blocks larger than the buffer, with seeks
// backwards out of the buffer, read the same from a file as from memory.
TEST_F(ArchiveFile, ReadsLikeMemoryWithAnyBufferSize) {
    // The values cycle every 251 bytes, so blocks a multiple of 256 apart hold different bytes.
    Bytes blob(5000);
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<unsigned char>(i % 251);
    ExportWriter w;
    w.Str("start").Dword(0xDEADBEEF).Str(std::string(700, 'x')).ByteArray(blob).Str("caf\u00E9 \u20AC")
        .StrUtf16("\u65E5\u672C").Double(2.5).Time(1462183200);
    std::string path = m_dir.File("stream.dat");
    w.SaveTo(path);

    // Buffers of 1 and 7 bytes make nearly every item cross a buffer edge; 100000 holds the whole
    // stream, which stays under 6000 bytes.
    for (size_t bufferSize : {size_t{1}, size_t{7}, size_t{512}, size_t{100000}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize));
        CArchive ar(path, bufferSize);
        EXPECT_EQ(ar.GetLength(), w.Size());
        EXPECT_EQ(ar.ReadCString(), "start");
        // mark lies before the 700-character string and the 5000-byte array, so with the small
        // buffers the seek back leaves the buffer.
        uint64_t mark = ar.GetPosition();
        EXPECT_EQ(ar.ReadDword(), 0xDEADBEEFu);
        EXPECT_EQ(ar.ReadCString(), std::string(700, 'x'));
        CByteArray b;
        ar >> b;
        EXPECT_EQ(b, blob);
        ar.Seek(mark);
        EXPECT_EQ(ar.ReadDword(), 0xDEADBEEFu);
        EXPECT_EQ(ar.ReadCString(), std::string(700, 'x'));
        ar >> b;
        EXPECT_EQ(b, blob);
        EXPECT_EQ(ar.ReadCString(), "caf\u00E9 \u20AC");
        EXPECT_EQ(ar.ReadCString(), "\u65E5\u672C");
        EXPECT_EQ(ar.ReadDouble(), 2.5);
        EXPECT_EQ(ar.ReadTime(), 1462183200);
        EXPECT_TRUE(ar.IsAtEnd());
        // At the end a further read throws rather than giving zeros.
        EXPECT_THROW(ar.ReadByte(), CArchiveException);
    }
}

TEST_F(ArchiveFile, ATruncatedFileRaisesEndOfFile) {
    ExportWriter w;
    w.Str("one").Str(std::string(2000, 'z'));
    // Only the last byte of the 2000-character string is cut, so the first string still reads
    // whole.
    w.Truncate(w.Size() - 1);
    std::string path = m_dir.File("short.dat");
    w.SaveTo(path);
    CArchive ar(path, 64);
    EXPECT_EQ(ar.ReadCString(), "one");
    ExpectEndOfFile([&] { ar.ReadCString(); });
}

// The file's size bounds every count: a huge count is refused, not allocated.
TEST_F(ArchiveFile, ACountBeyondTheFileIsRefused) {
    ExportWriter w;
    // The count claims 0xFFFFFFF0 bytes with only 100 behind it.
    w.ByteArrayCount(0xFFFFFFF0u, true).Raw(std::string(100, 'a'));
    std::string path = m_dir.File("huge.dat");
    w.SaveTo(path);
    CArchive ar(path);
    CByteArray b{1};
    ExpectEndOfFile([&] { ar >> b; });
    // The failed read leaves the array as it was.
    EXPECT_EQ(b, CByteArray{1});
}

// Runs the read with the address space capped a little above what the process uses, and
// exits 0 exactly when the read raised CArchiveException: an attempt to allocate what a
// count claims fails under the cap with something else.
[[noreturn]] void ReadUnderMemoryCap(const std::function<void()>& read) {
    // 256 shifted left by 20 is 256 MiB.
    CapAddressSpace(rlim_t{256} << 20);
    try {
        read();
    } catch (const CArchiveException&) {
        // _Exit ends the child at once without destructors or atexit handlers, so only the chosen
        // code reaches the parent.
        std::_Exit(0);
    } catch (...) {
        // 2 for any other exception, such as a failed allocation under the cap; 3 when the read
        // returned.
        std::_Exit(2);
    }
    std::_Exit(3);
}

TEST_F(ArchiveFile, HugeCountsAllocateNothing) {
    SKIP_UNDER_ASAN("the address space cannot be capped");
    // The threadsafe style runs the child as a new run of the test binary rather than a fork of
    // this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        ExportWriter stream;
        std::function<void(CArchive&)> read;
    };
    // Each stream claims 0xFFFFFFF0 of its item behind a dword count but holds only 64 bytes.
    Case cases[] = {
        {"String", ExportWriter().StrLength(0xFFFFFFF0u, ExportWriter::LengthForm::Dword).Raw(std::string(64, 's')),
         [](CArchive& ar) { ar.ReadCString(); }},
        {"Utf16", ExportWriter().StrLength(0xFFFFFFF0u, ExportWriter::LengthForm::Dword, true).Raw(std::string(64, 'u')),
         [](CArchive& ar) { ar.ReadCString(); }},
        {"ByteArray", ExportWriter().ByteArrayCount(0xFFFFFFF0u, true).Raw(std::string(64, 'b')),
         [](CArchive& ar) {
             CByteArray b;
             ar >> b;
         }},
    };
    for (Case& c : cases) {
        std::string path = m_dir.File(std::string(c.name) + ".dat");
        c.stream.SaveTo(path);
        // The child must exit with 0, the code ReadUnderMemoryCap uses only when CArchiveException
        // was raised.
        EXPECT_EXIT(
            {
                CArchive ar(path);
                // The death test's child ran the fixture again and made a folder of its own,
                // which its exit would leave behind; the open file reads on without it.
                std::error_code ignored;
                fs::remove_all(m_dir.Path(), ignored);
                ReadUnderMemoryCap([&] { c.read(ar); });
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
}

TEST_F(ArchiveFile, MissingFileOrFolderRaisesFileException) {
    // A missing file and a path that names a folder both fail at construction.
    EXPECT_THROW(CArchive(m_dir.File("missing.dat")), CFileException);
    EXPECT_THROW(CArchive(m_dir.Path().string()), CFileException);
}

TEST_F(ArchiveFile, AnOpenFileIsReadFromItsCurrentPosition) {
    ExportWriter w;
    w.Str("VANTORELL QUENMARLOW LTD.").Str("[HEADER]");
    std::string path = m_dir.File("attached.dat");
    w.SaveTo(path);
    // The caller opens the file and keeps owning it.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char probe[29];
    // Reading moves the file's position and the rewind puts it back to 0; the archive then starts
    // wherever the file stands.
    ASSERT_EQ(std::fread(probe, 1, sizeof probe, f), sizeof probe);
    std::fseek(f, 0, SEEK_SET);
    {
        CArchive ar(f, 512);
        EXPECT_EQ(ar.ReadCString(), "VANTORELL QUENMARLOW LTD.");
        EXPECT_EQ(ar.ReadCString(), "[HEADER]");
        EXPECT_TRUE(ar.IsAtEnd());
    }
    // The archive leaves the caller's file open.
    EXPECT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    // Closed here by the caller, not by the archive.
    std::fclose(f);
}

TEST_F(ArchiveFile, ReadingAfterCloseRaises) {
    ExportWriter w;
    w.Str(std::string(600, 'a')).Str("b");
    std::string path = m_dir.File("closed.dat");
    w.SaveTo(path);
    // With a 16-byte buffer most of the 600-character string is still unread when Close comes.
    CArchive ar(path, 16);
    ar.ReadByte();
    ar.Close();
    // After Close a read throws CArchiveException instead of going on from the file or the old
    // buffer.
    EXPECT_THROW(ar.ReadCString(), CArchiveException);
}

// ---------------------------------------------------------------- the test writer

TEST(ExportWriterStrings, EveryLengthFormReadsBack) {
    using F = ExportWriter::LengthForm;
    // 70000 characters need the dword length.
    std::string longText(70000, 'L');
    // Each character of mixed has a Windows-1252 byte, so Str can write it in the single-byte
    // form; foreign holds characters without one.
    std::string mixed = "Stra\u00DFe \u201Cquoted\u201D \u20AC";  // all in Windows-1252
    std::string foreign = "\u041C\u043E\u0441\u043A\u0432\u0430 \U0001F600";

    ExportWriter w;
    // Str without a form chooses it itself; given a form it uses that one, so the same text
    // written each way must read back the same. StrBytes writes the bytes as they are, and 0x80
    // 0x9F come back as their Windows-1252 characters.
    w.Str("").Str("abc", F::Byte).Str("abc", F::Word).Str("abc", F::Dword).Str(longText).Str(mixed).Str(foreign)
        .StrUtf16("abc", F::Byte).StrUtf16("abc", F::Word).StrUtf16(longText).StrBytes(std::string("\x80\x9F", 2));
    CArchive ar(w.Bytes());
    for (const std::string& expected :
         {std::string(), std::string("abc"), std::string("abc"), std::string("abc"), longText, mixed, foreign,
          std::string("abc"), std::string("abc"), longText, std::string("\u20AC\u0178")})
        EXPECT_EQ(ar.ReadCString(), expected);
    EXPECT_TRUE(ar.IsAtEnd());
}

TEST(ExportWriterStrings, PrefixesAreTheFrameworkForms) {
    using F = ExportWriter::LengthForm;
    ExportWriter w;
    w.Str("\u20AC").Str("ab", F::Word).Str("a", F::Dword).Str("\u0100");
    EXPECT_EQ(w.Bytes(), Cat({{0x01, 0x80}, {0xFF}, Le16(2), Ascii("ab"), {0xFF}, Le16(0xFFFF), Le32(1), Ascii("a"),
                              {0xFF}, Le16(0xFFFE), {0x01}, Le16(0x0100)}));
    // A byte length of 255 would be the 0xFF marker itself, so the longest byte length is 254.
    EXPECT_THROW(w.Str(std::string(255, 'a'), F::Byte), std::invalid_argument);
    // Word lengths 0xFFFE and 0xFFFF are markers, so the longest word length is 65533 and 65534 is
    // refused.
    EXPECT_THROW(w.Str(std::string(65534, 'a'), F::Word), std::invalid_argument);
}

TEST(ExportWriterStrings, Utf16LengthCountsUnitsNotCharacters) {
    ExportWriter w;
    w.StrUtf16("\U0001F600");
    // U+1F600 is two UTF-16 units, D83D and DE00, so the length byte is 2.
    EXPECT_EQ(w.Bytes(), Cat({{0xFF}, Le16(0xFFFE), {0x02}, Le16(0xD83D), Le16(0xDE00)}));
}

// The header of a 2016 stream as an independent writer produced it (sample well-core-2016):
// items 1 to 19 with App Ver, Storage Units and Today's Interval present.
TEST(ExportWriterHeader, MatchesAnIndependentWriter) {
    // Fields not set here, such as the version and the export time, keep the header's defaults,
    // which the expected bytes spell out.
    ExportHeader h;
    h.description = "Acceptance fixture";
    h.logName = "ACC-A Main Log";
    h.wellName = "Tarnwick A-1";
    h.uwi = "100/01-02-003-04W5/00";
    h.todaysInterval = "Yes";
    h.intervalFrom = 1500.0;
    h.intervalTo = 1520.0;
    h.intervalData = {"1500.00", "1520.00"};
    h.recordData = {"TQ_WELL", "TQ_CORE_HEADER"};
    ExportWriter w;
    w.Header(h);

    // Rebuilt from its parts so that each item stays readable.
    ExportWriter expected;
    // The length bytes 0x19, 0x08 and 0x10 are 25, 8 and 16, the lengths of the three texts they
    // precede; the time bytes are the first item ArchiveTime reads.
    expected.Raw(Cat({{0x19}, Ascii("VANTORELL QUENMARLOW LTD."), {0x08}, Ascii("[HEADER]"), {0x10},
                      Ascii("Time of Export: "), {0x0A, 0x00, 0x00, 0x80, 0x20, 0x25, 0x27, 0x57, 0, 0, 0, 0}}));
    // Each label and each value goes with a one-byte length, which holds while both stay below 255
    // bytes.
    auto pair = [&](const std::string& label, const std::string& value) {
        expected.Byte(static_cast<uint8_t>(label.size())).Raw(label);
        expected.Byte(static_cast<uint8_t>(value.size())).Raw(value);
    };
    pair("Product: ", "DRAVEN*HOLT");
    pair("Version: ", "2016.0.2.0");
    pair("Description: ", "Acceptance fixture");
    pair("Log: ", "ACC-A Main Log");
    pair("Well Name: ", "Tarnwick A-1");
    pair("UWI: ", "100/01-02-003-04W5/00");
    pair("App Ver: ", "16.0.2.1187");
    pair("Storage Units: ", "Metric");
    expected.Byte(16).Raw(std::string("[EXPORT OPTIONS]"));
    pair("Log Configuration: ", "No");
    pair("Entire Well: ", "No");
    pair("Today's Interval: ", "Yes");
    // Two eight-byte doubles follow Today's Interval, the interval bounds, as the gates test reads
    // them back with ReadDouble.
    expected.Raw(Bytes{0, 0, 0, 0, 0, 0x70, 0x97, 0x40, 0, 0, 0, 0, 0, 0xC0, 0x97, 0x40});
    pair("Morning Report: ", "No");
    // An empty value is the single length byte 0.
    pair("Interval: ", "");
    // Interval Data carries a word count, 2, then that many strings.
    expected.Byte(14).Raw(std::string("Interval Data:")).Raw(Bytes{0x02, 0x00});
    expected.Byte(7).Raw(std::string("1500.00")).Byte(7).Raw(std::string("1520.00"));
    expected.Byte(12).Raw(std::string("Record Data:")).Raw(Bytes{0x02, 0x00});
    expected.Byte(7).Raw(std::string("TQ_WELL")).Byte(14).Raw(std::string("TQ_CORE_HEADER"));
    // Comparing whole buffers fixes the order and every length byte, not only the texts.
    EXPECT_EQ(w.Bytes(), expected.Bytes());
}

struct GateCase {
    const char* version;
    const char* gateVersion;
    bool appVer, units, todaysInterval;
};

class ExportWriterGates : public ::testing::TestWithParam<GateCase> {};

// Reads the header back item by item, in the order the station's reader takes it.
TEST_P(ExportWriterGates, GatedItemsFollowTheReadersComparison) {
    const GateCase& c = GetParam();
    ExportHeader h;
    // version is what the Version item shows; gateVersion, when not empty, is what the gated items
    // are decided on.
    h.version = c.version;
    h.gateVersion = c.gateVersion;
    // The description under this label comes first, then the usual Description item with the extra
    // text.
    h.descriptionLabel = "Comment: ";
    h.description = "first";
    h.extraDescription = "second";
    h.units = "Imperial";
    h.entireWell = "Yes";
    h.intervalFrom = 10.5;
    h.intervalTo = 20.25;
    h.intervalData = {"a"};
    h.recordData = {"TQ_WELL", "TQ_FORMATION", "TQ_CORE_HEADER"};
    ExportWriter w;
    w.Header(h).Str("[TABLE]");

    CArchive ar(w.Bytes());
    // Each label is checked as it comes, so a missing or extra gated item shows up as the first
    // wrong label.
    auto label = [&](const std::string& l) { EXPECT_EQ(ar.ReadCString(), l); };
    EXPECT_EQ(ar.ReadCString(), "VANTORELL QUENMARLOW LTD.");
    EXPECT_EQ(ar.ReadCString(), "[HEADER]");
    label("Time of Export: ");
    EXPECT_EQ(ar.ReadTime(), h.exportTime);
    label("Product: ");
    EXPECT_EQ(ar.ReadCString(), "DRAVEN*HOLT");
    label("Version: ");
    EXPECT_EQ(ar.ReadCString(), c.version);
    label("Comment: ");
    EXPECT_EQ(ar.ReadCString(), "first");
    label("Description: ");
    EXPECT_EQ(ar.ReadCString(), "second");
    label("Log: ");
    ar.ReadCString();
    label("Well Name: ");
    ar.ReadCString();
    label("UWI: ");
    // UWI is not set here; W1 is what the header holds without it.
    EXPECT_EQ(ar.ReadCString(), "W1");
    if (c.appVer) {
        label("App Ver: ");
        ar.ReadCString();
    }
    if (c.units) {
        label("Storage Units: ");
        EXPECT_EQ(ar.ReadCString(), "Imperial");
    }
    label("[EXPORT OPTIONS]");
    label("Log Configuration: ");
    ar.ReadCString();
    label("Entire Well: ");
    EXPECT_EQ(ar.ReadCString(), "Yes");
    // Today's Interval brings the two bounds as doubles straight after its value.
    if (c.todaysInterval) {
        label("Today's Interval: ");
        ar.ReadCString();
        EXPECT_EQ(ar.ReadDouble(), 10.5);
        EXPECT_EQ(ar.ReadDouble(), 20.25);
    }
    label("Morning Report: ");
    ar.ReadCString();
    label("Interval: ");
    ar.ReadCString();
    label("Interval Data:");
    // ASSERT, since the count decides how many strings follow and a wrong one would put every
    // later check on the wrong item.
    ASSERT_EQ(ar.ReadWord(), 1);
    EXPECT_EQ(ar.ReadCString(), "a");
    label("Record Data:");
    ASSERT_EQ(ar.ReadWord(), 3);
    EXPECT_EQ(ar.ReadCString(), "TQ_WELL");
    EXPECT_EQ(ar.ReadCString(), "TQ_FORMATION");
    EXPECT_EQ(ar.ReadCString(), "TQ_CORE_HEADER");
    // [TABLE] straight after the header shows nothing was left over.
    EXPECT_EQ(ar.ReadCString(), "[TABLE]");
    EXPECT_TRUE(ar.IsAtEnd());
}

// Each case gives the version written and whether App Ver, Storage Units and Today's Interval
// appear; the last case writes a new version but decides on 1.0, so none appear.
INSTANTIATE_TEST_SUITE_P(Versions, ExportWriterGates,
                         ::testing::Values(GateCase{"2016.0.2.0", "", true, true, true},
                                           GateCase{"10.0.0.0", "", true, true, true},
                                           // Third part 0 is below 1: no App Ver.
                                           GateCase{"9.1.0.0", "", false, true, true},
                                           GateCase{"9.0.1.9", "", true, true, true},
                                           GateCase{"7.0", "", false, true, true},
                                           GateCase{"3.1", "", false, true, true},
                                           GateCase{"2.5", "", false, false, true},
                                           // 1.9: second part 9 is below 92.
                                           GateCase{"1.9", "", false, false, false},
                                           // A settings override makes the reader take 1.0 for every file.
                                           GateCase{"2016.0.2.0", "1.0", false, false, false}));

TEST(ExportWriterStructure, ViewsTablesAndEnd) {
    ExportWriter w;
    // Each view is [VIEWS], its name, then its content as a byte array; an empty view still writes
    // the marker and a zero count.
    w.View("Section A-A.svw", {1, 2, 3}).View("empty.svw", {});
    // The table item is [TABLE], the table name, a delete statement, a mode text and a word row
    // count, 2 here for the two rows written.
    w.BeginTable("TQ_WELL", "DELETE FROM TQ_WELL WHERE UWI = 'X'", "INSERT", 2);
    // Each row holds a string, a number as text, a 16-byte timestamp and a long binary.
    w.Str("X").Num("12.5").Timestamp(ExportWriter::MakeTimestamp(2020, 1, 5, 13, 14, 15, 500)).LongBinary({4, 5});
    w.Str("Y").Num("").Timestamp(ExportWriter::MakeTimestamp(1999, 12, 31)).LongBinary({});
    w.End();

    CArchive ar(w.Bytes());
    CByteArray content;
    EXPECT_EQ(ar.ReadCString(), "[VIEWS]");
    EXPECT_EQ(ar.ReadCString(), "Section A-A.svw");
    ar >> content;
    EXPECT_EQ(content, (CByteArray{1, 2, 3}));
    EXPECT_EQ(ar.ReadCString(), "[VIEWS]");
    EXPECT_EQ(ar.ReadCString(), "empty.svw");
    ar >> content;
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(ar.ReadCString(), "[TABLE]");
    EXPECT_EQ(ar.ReadCString(), "TQ_WELL");
    EXPECT_EQ(ar.ReadCString(), "DELETE FROM TQ_WELL WHERE UWI = 'X'");
    EXPECT_EQ(ar.ReadCString(), "INSERT");
    EXPECT_EQ(ar.ReadWord(), 2);
    EXPECT_EQ(ar.ReadCString(), "X");
    EXPECT_EQ(ar.ReadCString(), "12.5");
    Bytes ts(16);
    ar.Read(ts.data(), ts.size());
    // Year, month, day, hour, minute and second as words, then 500 as a dword: 6 × 2 + 4 = 16
    // bytes.
    EXPECT_EQ(ts, Cat({Le16(2020), Le16(1), Le16(5), Le16(13), Le16(14), Le16(15), Le32(500)}));
    // LongBinary puts a dword count before its bytes; {4, 5} read as a little-endian word is
    // 0x0504.
    EXPECT_EQ(ar.ReadDword(), 2u);
    EXPECT_EQ(ar.ReadWord(), 0x0504);
    EXPECT_EQ(ar.ReadCString(), "Y");
    // An empty number goes as an empty string.
    EXPECT_EQ(ar.ReadCString(), "");
    // Steps over row Y's 16-byte timestamp without reading it.
    ar.Seek(ar.GetPosition() + 16);
    EXPECT_EQ(ar.ReadDword(), 0u);
    // [END] closes the stream and nothing follows it.
    EXPECT_EQ(ar.ReadCString(), "[END]");
    EXPECT_TRUE(ar.IsAtEnd());
}
