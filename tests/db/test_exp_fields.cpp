#include "db/exp_fields.h"

#include "db/environment_fault.h"
#include "db/ext_recordset.h"
#include "db/file_bytes.h"
#include "db/fixed_number.h"
#include "export_writer.h"
#include "file_size_limit.h"
#include "sanitizer.h"
#include "recording_msgbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Bytes = std::vector<unsigned char>;

namespace {

// A set bound like a table class, without a database: once described, it answers the
// widths of its members from its field exchange, which is all the export reader asks of it.
class WidthSet : public CRecordset {
public:
    CString m_strCode;    // text 255
    CString m_strNote;    // text 1000
    CString m_strRemark;  // text 40000
    CFixedNumber m_depth;
    CString m_strUnbound;

    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Text(pFX, "CODE", m_strCode);
        RFX_Text(pFX, "NOTE", m_strNote, 1000);
        RFX_Text(pFX, "REMARK", m_strRemark, 40000);
        RFX_Number(pFX, "DEPTH", m_depth);
    }
    void BindWithoutDatabase() { DescribeColumns(); }
};

std::string RepeatUtf8(const std::string& ch, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += ch;
    return s;
}

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "exp-fields-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string At(const std::string& rel) const { return (m_dir / rel).string(); }
    fs::path m_dir;
};

}  // namespace

// ---------------------------------------------------------------- strings

// In a death test's child whose file at `path` is open: removes the folder the child's own run
// of the fixture made (its exit would leave it behind; the open file reads on without it), then
// caps the address space `extraMb` above the process's size.
void EnterMemoryCapChild(const std::string& path, rlim_t extraMb) {
    std::error_code ignored;
    fs::remove_all(fs::path(path).parent_path(), ignored);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (extraMb << 20);
    rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
}


class ExpStringCut : public ::testing::Test {
protected:
    void SetUp() override { m_set.BindWithoutDatabase(); }
    WidthSet m_set;
};

struct CutCase {
    const char* name;
    CString WidthSet::*member;
    std::string unit;  // one character, repeated
    size_t length;
    size_t expectedLength;
};

class ExpStringCutTable : public ExpStringCut, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ExpStringCutTable, CutsToTheBoundWidthAndKeepsTheStreamInStep) {
    const CutCase& c = GetParam();
    ExportWriter w;
    w.Str(RepeatUtf8(c.unit, c.length)).Str("next");
    CArchive ar(w.Bytes());
    ar.m_pRecordset = &m_set;
    CString& target = m_set.*c.member;
    CString after;
    ReadExpString(ReadExpString(ar, target), after);
    EXPECT_EQ(target, RepeatUtf8(c.unit, c.expectedLength));
    EXPECT_EQ(after, "next");
    EXPECT_TRUE(ar.IsAtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ExpStringCutTable,
    ::testing::Values(CutCase{"Text255Cut", &WidthSet::m_strCode, "a", 300, 255},
                      CutCase{"Text255Fits", &WidthSet::m_strCode, "a", 255, 255},
                      CutCase{"Text255Short", &WidthSet::m_strCode, "a", 12, 12},
                      // Characters, not bytes: two-byte and three-byte UTF-8 characters.
                      CutCase{"Text255CutsCharacters", &WidthSet::m_strCode, "\u00E9", 300, 255},
                      CutCase{"Text255Euro", &WidthSet::m_strCode, "\u20AC", 256, 255},
                      CutCase{"Text1000Cut", &WidthSet::m_strNote, "n", 1200, 1000},
                      CutCase{"Text40000Whole", &WidthSet::m_strRemark, "r", 40000, 40000},
                      CutCase{"Text40000Cut", &WidthSet::m_strRemark, "r", 40001, 40000},
                      CutCase{"Text40000Short", &WidthSet::m_strRemark, "r", 300, 300},
                      // Not bound: kept whole.
                      CutCase{"Unbound", &WidthSet::m_strUnbound, "u", 300, 300}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(ExpStringCut, ANumberIsCutByTheWidthOfItsObject) {
    std::string digits(300, '7');
    ExportWriter w;
    w.Num(digits).Num("-12.5");
    CArchive ar(w.Bytes());
    ar.m_pRecordset = &m_set;
    ReadExpString(ar, m_set.m_depth);
    EXPECT_EQ(m_set.m_depth.m_strText, std::string(255, '7'));
    ReadExpString(ar, m_set.m_depth);
    EXPECT_EQ(m_set.m_depth.m_strText, "-12.5");
}

TEST(ExpString, WithoutASetEveryTextIsKeptWhole) {
    ExportWriter w;
    w.Str(std::string(300, 'x')).Num(std::string(300, '1')).Str("\u201Csmart\u201D \u20AC").StrUtf16("\U0001F600");
    CArchive ar(w.Bytes());
    CString text;
    CFixedNumber number;
    ReadExpString(ar, text);
    EXPECT_EQ(text.size(), 300u);
    ReadExpString(ar, number);
    EXPECT_EQ(number.m_strText, std::string(300, '1'));
    ReadExpString(ar, text);
    EXPECT_EQ(text, "\u201Csmart\u201D \u20AC");
    ReadExpString(ar, text);
    EXPECT_EQ(text, "\U0001F600");
}

TEST(ExpString, ATruncatedStringRaisesAndLeavesTheTargetAlone) {
    ExportWriter w;
    w.Str(std::string(300, 'x'));
    w.Truncate(200);
    CArchive ar(w.Bytes());
    CString text = "before";
    try {
        ReadExpString(ar, text);
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    EXPECT_EQ(text, "before");
}

// Reads two strings into bound members of a set with the address space capped a little above
// the process's size, and exits 0 when both came out as expected. The first claims half a
// gigabyte: reading it whole first would fail under the cap.
[[noreturn]] void ReadBoundStringsUnderMemoryCap(const std::string& path, CString WidthSet::*member, size_t width) {
    WidthSet set;
    set.BindWithoutDatabase();
    CArchive ar(path);
    ar.m_pRecordset = &set;
    EnterMemoryCapChild(path, 64);
    try {
        ReadExpString(ar, set.*member);
        CString next;
        ReadExpString(ar, next);
        std::_Exit(set.*member == std::string(width, 'z') && next == "next" && ar.IsAtEnd() ? 0 : 4);
    } catch (...) {
        std::_Exit(2);
    }
}

// A string far wider than its column costs memory for the column's width only: the rest is
// skipped, not read. The file is sparse, so the half gigabyte takes no disk.
TEST_F(TempDirTest, AHugeStringIntoABoundMemberCostsOnlyItsWidth) {
    SKIP_UNDER_ASAN("the address space cannot be capped");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const uint64_t claimed = uint64_t{512} << 20;
    struct Case {
        const char* name;
        bool utf16;
        CString WidthSet::*member;
        size_t width;
    } cases[] = {{"SingleByte", false, &WidthSet::m_strCode, 255}, {"Utf16", true, &WidthSet::m_strRemark, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = At(std::string(c.name) + ".dat");
        ExportWriter head;
        head.StrLength(claimed, ExportWriter::LengthForm::Dword, c.utf16);
        const std::string unit = c.utf16 ? std::string("z\0", 2) : std::string("z");
        std::string text;
        for (size_t i = 0; i < c.width; ++i) text += unit;
        head.Raw(text);
        head.SaveTo(path);
        const uint64_t end = head.Size() + claimed * unit.size() - text.size();
        fs::resize_file(path, end);
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            const auto tail = ExportWriter().Str("next").Bytes();
            out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        }
        EXPECT_EXIT(ReadBoundStringsUnderMemoryCap(path, c.member, c.width), ::testing::ExitedWithCode(0), "");
    }
}

// ---------------------------------------------------------------- timestamps

TEST(ExpTimestamp, ReadsTheSixteenBytesFieldByField) {
    ExportWriter w;
    w.Timestamp(ExportWriter::MakeTimestamp(2020, 2, 31, 23, 59, 58, 123456789))
        .Timestamp(ExportWriter::MakeTimestamp(-1, 65535, 0, 0, 0, 0, 0xFFFFFFFFu))
        .Str("after");
    ASSERT_EQ(w.Size(), 32u + 6u);
    CArchive ar(w.Bytes());
    TIMESTAMP_STRUCT ts{};
    ReadExpTimestamp(ar, ts);
    EXPECT_EQ(ts.year, 2020);
    EXPECT_EQ(ts.month, 2);
    EXPECT_EQ(ts.day, 31);
    EXPECT_EQ(ts.hour, 23);
    EXPECT_EQ(ts.minute, 59);
    EXPECT_EQ(ts.second, 58);
    EXPECT_EQ(ts.fraction, 123456789u);
    ReadExpTimestamp(ar, ts);
    EXPECT_EQ(ts.year, -1);
    EXPECT_EQ(ts.month, 65535);
    EXPECT_EQ(ts.fraction, 0xFFFFFFFFu);
    EXPECT_EQ(ar.ReadCString(), "after");
}

TEST(ExpTimestamp, AShortStreamRaises) {
    CArchive ar(Bytes(15, 0));
    TIMESTAMP_STRUCT ts{};
    EXPECT_THROW(ReadExpTimestamp(ar, ts), CArchiveException);
}

// ---------------------------------------------------------------- long binaries

namespace {
Bytes Pattern(size_t n) {
    // Differs between the pieces, so a piece read to the wrong place shows.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7) ^ ((i >> 15) * 91));
    return b;
}
}  // namespace

using ExpBinary = TempDirTest;

TEST_F(ExpBinary, SeventyThousandBytesArriveWholeFromMemoryAndFromAFile) {
    Bytes data = Pattern(70000);  // pieces 32768, 32768 and 4464
    ExportWriter w;
    w.LongBinary(data).Str("after");
    std::string path = At("binary.dat");
    w.SaveTo(path);

    CArchive fromMemory(w.Bytes());
    CArchive fromFile(path);
    for (CArchive* ar : {&fromMemory, &fromFile}) {
        CLongBinary value;
        ReadExpBinary(*ar, value);
        ASSERT_TRUE(value.HasBlock());
        EXPECT_EQ(value.m_dwDataLength, 70000u);
        ASSERT_GE(value.m_hData.size(), 70000u);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), value.m_hData.begin()));
        EXPECT_EQ(ar->ReadCString(), "after");
    }
}

TEST(ExpBinaryValue, CountZeroReleasesThePreviousBlock) {
    ExportWriter w;
    w.LongBinary({}).LongBinary({1, 2, 3});
    CArchive ar(w.Bytes());
    CLongBinary value;
    Bytes old{9, 9};
    value.SetData(old.data(), old.size());
    ReadExpBinary(ar, value);
    EXPECT_FALSE(value.HasBlock());
    EXPECT_EQ(value.m_dwDataLength, 0u);
    ReadExpBinary(ar, value);
    ASSERT_TRUE(value.HasBlock());
    EXPECT_EQ(value.m_dwDataLength, 3u);
    EXPECT_EQ(Bytes(value.m_hData.begin(), value.m_hData.begin() + 3), (Bytes{1, 2, 3}));
}

// A count beyond the stream is refused before any allocation; the value holds no block.
TEST(ExpBinaryValue, ACountBeyondTheStreamRaisesWithoutABlock) {
    for (uint32_t count : {100u, 0xFFFFFFFFu}) {
        ExportWriter w;
        w.Dword(count).Raw(std::string(50, 'b'));
        CArchive ar(w.Bytes());
        CLongBinary value;
        Bytes old{1};
        value.SetData(old.data(), old.size());
        try {
            ReadExpBinary(ar, value);
            ADD_FAILURE() << "no exception for count " << count;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
        EXPECT_FALSE(value.HasBlock());
        EXPECT_EQ(value.m_dwDataLength, 0u);
    }
}

// Reads a long binary with the address space capped a little above the process's size;
// exits 0 when the read raised CArchiveException and left no block. Allocating for a
// count of nearly 4 GB first would fail under the cap with something else.
[[noreturn]] void ReadBinaryUnderMemoryCap(const std::string& path) {
    CArchive ar(path);
    EnterMemoryCapChild(path, 256);
    CLongBinary value;
    try {
        ReadExpBinary(ar, value);
    } catch (const CArchiveException&) {
        std::_Exit(value.HasBlock() ? 4 : 0);
    } catch (...) {
        std::_Exit(2);
    }
    std::_Exit(3);
}

TEST_F(ExpBinary, AHugeCountAllocatesNothing) {
    SKIP_UNDER_ASAN("the address space cannot be capped");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ExportWriter w;
    w.Dword(0xFFFFFFF0u).Raw(std::string(64, 'b'));
    std::string path = At("huge.dat");
    w.SaveTo(path);
    EXPECT_EXIT(ReadBinaryUnderMemoryCap(path), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- embedded files

namespace {

Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string ReplaceText(const std::string& name) {
    return "File exists....\n\n\t" + name + "\n\nDo you want to replace this file with the one in the EXP file?";
}

}  // namespace

class FileBytes : public TempDirTest {
protected:
    ScopedRecordingMessageBox m_boxes;
    bool m_replace = false;
};

TEST_F(FileBytes, LoadReadsTheWholeFileOrAnswersFalse) {
    Bytes data = Pattern(5000);
    WriteAll(At("a.bin"), data);
    WriteAll(At("empty.bin"), {});
    CByteArray bytes{1, 2};
    EXPECT_TRUE(LoadFileBytes(bytes, At("a.bin")));
    EXPECT_EQ(bytes, data);
    EXPECT_TRUE(LoadFileBytes(bytes, At("empty.bin")));
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    EXPECT_FALSE(LoadFileBytes(bytes, At("missing.bin")));
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    EXPECT_FALSE(LoadFileBytes(bytes, m_dir.string()));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(m_boxes.Empty());
}

TEST(SameBytes, ComparesLengthAndEveryByte) {
    EXPECT_TRUE(SameBytes({}, {}));
    EXPECT_TRUE(SameBytes({1, 2, 3}, {1, 2, 3}));
    EXPECT_FALSE(SameBytes({1, 2, 3}, {1, 2}));
    EXPECT_FALSE(SameBytes({1, 2, 3}, {1, 2, 4}));
}

TEST_F(FileBytes, SaveCreatesEveryMissingFolder) {
    CByteArray bytes{1, 2, 3};
    std::string path = At("a/b/c.wmf");
    EXPECT_TRUE(SaveFileBytes(bytes, path, m_replace));
    EXPECT_TRUE(fs::is_directory(m_dir / "a/b"));
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_TRUE(m_boxes.Empty());
    EXPECT_FALSE(m_replace);
}

TEST_F(FileBytes, SaveRefusesWhatItCannotWrite) {
    CByteArray bytes{1};
    CByteArray none;
    EXPECT_FALSE(SaveFileBytes(none, At("x/empty.wmf"), m_replace));
    EXPECT_FALSE(fs::exists(m_dir / "x"));
    // A path without any folder.
    EXPECT_FALSE(SaveFileBytes(bytes, "c.wmf", m_replace));
    EXPECT_FALSE(fs::exists("c.wmf"));
    // A file where a folder should be.
    WriteAll(At("plain"), {5});
    EXPECT_FALSE(SaveFileBytes(bytes, At("plain/c.wmf"), m_replace));
    // The path names a folder.
    fs::create_directories(m_dir / "dir.wmf");
    EXPECT_FALSE(SaveFileBytes(bytes, At("dir.wmf"), m_replace));
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_F(FileBytes, SaveOfTheSameBytesWritesNothingAndAsksNothing) {
    CByteArray bytes{4, 5, 6};
    std::string path = At("SYMBOL/s.wmf");
    WriteAll(path, bytes);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    auto before = fs::last_write_time(path);
    m_replace = true;
    EXPECT_TRUE(SaveFileBytes(bytes, path, m_replace));
    EXPECT_TRUE(m_replace);
    EXPECT_EQ(fs::last_write_time(path), before);
    EXPECT_TRUE(m_boxes.Empty());
}

struct PromptCase {
    const char* name;
    int answer;
    bool replaced;
};

class FileBytesPrompt : public FileBytes, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(FileBytesPrompt, ADifferentFileIsReplacedOnlyOnYes) {
    const PromptCase& c = GetParam();
    Bytes old{1, 2, 3, 4, 5, 6, 7, 8};
    CByteArray bytes{9, 9};
    std::string path = At("SYMBOL/W1/s.wmf");
    WriteAll(path, old);
    m_boxes.Answer(c.answer);
    m_replace = !c.replaced;  // the prompt sets the answer either way
    EXPECT_TRUE(SaveFileBytes(bytes, path, m_replace));
    ASSERT_EQ(m_boxes.Count(), 1u);
    RecordedBox box = m_boxes.Last();
    EXPECT_EQ(box.text, ReplaceText("s.wmf"));
    EXPECT_EQ(box.caption, "Symbol File Import Options");
    EXPECT_EQ(box.Buttons(), static_cast<unsigned>(MB_YESNOCANCEL));
    EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONERROR));
    EXPECT_TRUE(box.IsTaskModal());
    EXPECT_EQ(m_replace, c.replaced);
    // A shorter file replaces a longer one completely.
    EXPECT_EQ(ReadAll(path), c.replaced ? bytes : old);
}

INSTANTIATE_TEST_SUITE_P(Answers, FileBytesPrompt,
                         ::testing::Values(PromptCase{"Yes", IDYES, true}, PromptCase{"No", IDNO, false},
                                           PromptCase{"Cancel", IDCANCEL, false}),
                         [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// The answer for a symbol's ordinary copy decides its SYMBOLM copy, once.
TEST_F(FileBytes, SymbolMCopyFollowsTheAnswerForTheFirstCopy) {
    CByteArray first{1, 1, 1};
    CByteArray second{2, 2, 2};
    WriteAll(At("SYMBOL/s.wmf"), {0});
    WriteAll(At("SYMBOLM/s.wmf"), {0});
    WriteAll(At("SYMBOLM/t.wmf"), {0});

    m_boxes.Answer(IDYES);
    EXPECT_TRUE(SaveFileBytes(first, At("SYMBOL/s.wmf"), m_replace));
    EXPECT_EQ(ReadAll(At("SYMBOL/s.wmf")), first);
    EXPECT_TRUE(m_replace);
    EXPECT_TRUE(SaveFileBytes(second, At("SYMBOLM/s.wmf"), m_replace));
    EXPECT_EQ(ReadAll(At("SYMBOLM/s.wmf")), second);
    EXPECT_FALSE(m_replace);
    // The answer was used up: a further different SYMBOLM file stays.
    EXPECT_TRUE(SaveFileBytes(second, At("SYMBOLM/t.wmf"), m_replace));
    EXPECT_EQ(ReadAll(At("SYMBOLM/t.wmf")), Bytes{0});
    EXPECT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.PendingAnswers(), 0u);
}

// Nobody attends a quiet import: the question is not asked, both copies of the symbol stay as
// they were, and a note says what was kept.
TEST_F(FileBytes, UnattendedTheExistingFilesAreKeptAndNoted) {
    WriteAll(At("SYMBOL/s.wmf"), {0});
    WriteAll(At("SYMBOLM/s.wmf"), {0});
    CByteArray bytes{4, 4};
    m_boxes.Answer(IDYES);
    CUnattendedBoxes unattended;
    EXPECT_TRUE(SaveFileBytes(bytes, At("SYMBOL/s.wmf"), m_replace));
    EXPECT_TRUE(SaveFileBytes(bytes, At("SYMBOLM/s.wmf"), m_replace));
    EXPECT_EQ(ReadAll(At("SYMBOL/s.wmf")), Bytes{0});
    EXPECT_EQ(ReadAll(At("SYMBOLM/s.wmf")), Bytes{0});
    EXPECT_FALSE(m_replace);
    EXPECT_TRUE(m_boxes.Empty());
    const auto notes = unattended.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].kept);
    EXPECT_EQ(notes[0].text, "Kept the existing file " + At("SYMBOL/s.wmf") + "; the EXP file's copy differs");
    // A new file is written as ever.
    EXPECT_TRUE(SaveFileBytes(bytes, At("SYMBOL/new.wmf"), m_replace));
    EXPECT_EQ(ReadAll(At("SYMBOL/new.wmf")), Bytes({4, 4}));
    EXPECT_TRUE(unattended.TakeNotes().empty());
}

TEST_F(FileBytes, SymbolMIsRecognisedInAnyCase) {
    std::string path = At("SymbolM/W1/s.wmf");
    WriteAll(path, {0});
    CByteArray bytes{3};
    EXPECT_TRUE(SaveFileBytes(bytes, path, m_replace));
    EXPECT_EQ(ReadAll(path), Bytes{0});
    EXPECT_TRUE(m_boxes.Empty());
}

// The save of a full folder raises the home folder's fault, saying which file failed.
void ExpectHomeFolderFault(const std::function<void()>& save, const std::string& path) {
    try {
        save();
        ADD_FAILURE() << "no fault raised for " << path;
    } catch (const CEnvironmentException& e) {
        EXPECT_EQ(e.m_fault, EnvironmentFault::HomeFolder);
        EXPECT_EQ(std::string(e.what()), "Failed to open " + path);
    }
}

// A disk that fills up halfway through the replacement: the old file stays whole, nothing of
// the new one is left beside it, and the failure is reported and raised as the home folder's,
// so that the file it came from waits.
TEST_F(FileBytes, AWriteErrorLeavesTheOldFileWholeAndIsReported) {
    const std::string path = At("SYMBOL/s.wmf");
    const Bytes old = Pattern(1000);
    WriteAll(path, old);
    CByteArray bytes(64 * 1024, 9);
    m_boxes.Answer(IDYES);
    {
        ScopedFileSizeLimit full(16 * 1024);
        ExpectHomeFolderFault([&] { SaveFileBytes(bytes, path, m_replace); }, path);
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "SYMBOL"), fs::directory_iterator()), 1);
    ASSERT_EQ(m_boxes.Count(), 2u);  // the replace prompt, then the failure
    EXPECT_EQ(m_boxes.Last().text, "Failed to open " + path);
    EXPECT_EQ(m_boxes.Last().Icon(), static_cast<unsigned>(MB_ICONERROR));

    // A new file that does not fit is not left half written either.
    {
        ScopedFileSizeLimit full(16 * 1024);
        ExpectHomeFolderFault([&] { SaveFileBytes(bytes, At("SYMBOL/new.wmf"), m_replace); }, At("SYMBOL/new.wmf"));
    }
    EXPECT_FALSE(fs::exists(m_dir / "SYMBOL/new.wmf"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "SYMBOL"), fs::directory_iterator()), 1);
}

// The replacement keeps the old file's permissions, and a link is followed to the file it names.
TEST_F(FileBytes, ReplacementKeepsModeAndFollowsLinks) {
    const std::string path = At("SYMBOL/s.wmf");
    WriteAll(path, {1});
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(path, At("SYMBOL/link.wmf"));
    EXPECT_EQ(ReplaceFileBytes(At("SYMBOL/link.wmf"), {2, 2}), FileWrite::Done);
    EXPECT_TRUE(fs::is_symlink(At("SYMBOL/link.wmf")));
    EXPECT_EQ(ReadAll(path), (Bytes{2, 2}));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing but a regular file is replaced.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(ReplaceFileBytes("/dev/full", {1}), FileWrite::NotOpened);
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    EXPECT_EQ(ReplaceFileBytes(m_dir.string(), {1}), FileWrite::NotOpened);
}

// ---------------------------------------------------------------- content from the stream

// Content copied from the stream in pieces of 4096: whatever its size, and whichever source the
// stream reads from, the file holds exactly it, replaces the old one, and the stream goes on
// right after it.
TEST_F(FileBytes, StreamedContentArrivesWholeWhateverItsSize) {
    constexpr size_t kChunk = 4096;
    const std::string path = At("views/v.view");
    for (size_t size : {size_t{0}, size_t{1}, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk, size_t{70000}}) {
        SCOPED_TRACE(size);
        const Bytes content = Pattern(size);
        ExportWriter w;
        w.Raw(content).Str("after");
        w.SaveTo(At("stream.dat"));
        CArchive fromMemory(w.Bytes());
        CArchive fromFile(At("stream.dat"));
        for (CArchive* ar : {&fromMemory, &fromFile}) {
            WriteAll(path, Bytes(100, 'o'));
            int error = -1;
            EXPECT_EQ(ReplaceFileFromArchive(path, *ar, size, &error, kChunk), FileWrite::Done);
            EXPECT_EQ(error, 0);
            EXPECT_EQ(ReadAll(path), content);
            EXPECT_EQ(ar->ReadCString(), "after");
            EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "views"), fs::directory_iterator()), 1);
        }
    }
}

// A stream that ends before the content does: the old file stays whole, nothing of the new one
// is left, and the archive's error travels on. Either the count is refused before anything is
// written, or (the stream's file cut short while it is read) the copy stops part-way.
TEST_F(FileBytes, AStreamCutShortLeavesTheOldFileWhole) {
    constexpr size_t kChunk = 4096;
    const std::string path = At("views/v.view");
    const Bytes old = Pattern(1000);
    WriteAll(path, old);
    auto expectOldWhole = [&] {
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "views"), fs::directory_iterator()), 1);
    };

    ExportWriter w;
    w.Raw(Pattern(3 * kChunk));
    CArchive shortStream(w.Bytes());
    EXPECT_THROW(ReplaceFileFromArchive(path, shortStream, 3 * kChunk + 1, nullptr, kChunk), CArchiveException);
    EXPECT_EQ(shortStream.GetPosition(), 0u);
    expectOldWhole();

    w.SaveTo(At("stream.dat"));
    CArchive cutWhileRead(At("stream.dat"));
    ASSERT_EQ(::truncate(At("stream.dat").c_str(), kChunk + 10), 0);
    EXPECT_THROW(ReplaceFileFromArchive(path, cutWhileRead, 3 * kChunk, nullptr, kChunk), CArchiveException);
    expectOldWhole();
}

// A file that cannot be written (no room part-way, or not a file at all): the old one stays
// whole, the error number is the failed call's, and the stream stands after the content all the
// same, so what follows it is read as ever.
TEST_F(FileBytes, AStreamedWriteThatFailsStillPassesOverTheContent) {
    constexpr size_t kChunk = 4096;
    const std::string path = At("views/v.view");
    const Bytes old = Pattern(1000);
    WriteAll(path, old);
    fs::create_directories(At("views/folder.view"));
    struct Case {
        const char* name;
        std::string target;
        FileWrite result;
        int error;
    };
    const Case cases[] = {
        {"disk full", path, FileWrite::Failed, EFBIG},
        {"a folder", At("views/folder.view"), FileWrite::NotOpened, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportWriter w;
        w.Raw(Pattern(64 * 1024)).Str("after");
        CArchive ar(w.Bytes());
        int error = -1;
        {
            ScopedFileSizeLimit full(16 * 1024);
            EXPECT_EQ(ReplaceFileFromArchive(c.target, ar, 64 * 1024, &error, kChunk), c.result);
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ar.ReadCString(), "after");
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "views"), fs::directory_iterator()), 2);
    }
}

// ---------------------------------------------------------------- names from the file

// Folder names may nest ("/" or "\\"); file names are one component. Either is refused when it
// would name the folder itself, a parent, or a place outside.
TEST(SafePaths, NamesThatStayInsideTheirFolder) {
    struct Case {
        std::string name;
        bool folder, file;
    };
    const Case cases[] = {
        {"photo.jpg", true, true},
        {"100/01-02-003-04W5/00", true, false},
        {"a\\b.wmf", true, false},
        {"..a", true, true},
        {"a..", true, true},
        {"C:x.jpg", true, true},
        {"dots...", true, true},
        {" ", true, true},
        {"", false, false},
        {".", false, false},
        {"./", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a/..", false, false},
        {"a/.", false, false},
        {"a/./b", false, false},
        {"a//b", false, false},
        {"a/", false, false},
        {"x/../y", false, false},
        {"a\\..\\..\\x", false, false},
        {"/etc/passwd", false, false},
        {"\\etc\\passwd", false, false},
        {std::string("a\0b", 3), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        EXPECT_EQ(IsSafeFolderName(c.name), c.folder);
        EXPECT_EQ(IsSafeFileName(c.name), c.file);
    }
}

TEST(SafePaths, JoinBuildsThePathOrRefuses) {
    EXPECT_EQ(JoinFolderName("/home/SurveyViews", "W1"), "/home/SurveyViews/W1");
    EXPECT_EQ(JoinFolderName("/home/SYMBOL", "100\\01"), "/home/SYMBOL/100/01");
    EXPECT_EQ(JoinFileName("/home/Linked_Files/", "photo.jpg"), "/home/Linked_Files/photo.jpg");
    EXPECT_EQ(JoinFileName("", "a.svw"), "a.svw");
    try {
        JoinFolderName("/home/SurveyViews", "..\\..\\etc\\cron.d");
        ADD_FAILURE() << "an escaping name was joined";
    } catch (const CFileException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Refused the folder name \"..\\..\\etc\\cron.d\""));
        EXPECT_EQ(e.m_strFileName, "..\\..\\etc\\cron.d");
    }
    for (const char* name : {"", ".", "sub/x.wmf", "/tmp/x.wmf"})
        EXPECT_THROW(JoinFileName("/home/SYMBOL", name), CFileException) << name;
    EXPECT_THROW(JoinFolderName("/home/SYMBOL", ""), CFileException);
}

TEST_F(FileBytes, AnEscapingNameWritesNothingOutsideTheBase) {
    fs::create_directories(m_dir / "home");
    std::string base = At("home/SYMBOL");
    CByteArray bytes{1};
    EXPECT_THROW(SaveFileBytes(bytes, JoinFileName(base, "../../outside.wmf"), m_replace), CFileException);
    EXPECT_FALSE(fs::exists(m_dir / "outside.wmf"));
    EXPECT_TRUE(SaveFileBytes(bytes, JoinFileName(JoinFolderName(base, "W1"), "inside.wmf"), m_replace));
    EXPECT_EQ(ReadAll(m_dir / "home/SYMBOL/W1/inside.wmf"), bytes);
}
