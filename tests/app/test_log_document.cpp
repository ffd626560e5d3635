// The log file: line format, tail shown in the window, shrinking to the newest lines.
#include "app/station/log_document.h"
#include "app_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>

using ::testing::HasSubstr;

namespace {

// tm_year counts years since 1900 and tm_mon counts from 0, so this is 2018-03-07 09:05:03, the
// timestamp that every expected line here begins with.
std::tm FixedTime() {
    std::tm t{};
    t.tm_year = 2018 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}

// Overriding Now pins the timestamp that AppendLogLine writes, so the file can be compared byte
// for byte with FormatLogLine(FixedTime(), ...).
class FixedClockLog : public CLogDocument {
protected:
    std::tm Now() const override { return FixedTime(); }
};

class LogDocumentTest : public ::testing::Test {
protected:
    // The log is created empty before use because appending to a missing log fails rather than
    // creating it (see MissingLogIsAnErrorAndIsNotCreated).
    void SetUp() override {
        m_path = m_dir / "ferrund.log";
        WriteFile(m_path, "");
        m_log.SetLogPath(m_path);
    }
    // n lines of the form "line <i>\r\n".
    static std::string Lines(int n, int from = 1) {
        std::string s;
        for (int i = from; i < from + n; ++i) s += "line " + std::to_string(i) + "\r\n";
        return s;
    }
    TempDir m_dir;
    std::string m_path;
    FixedClockLog m_log;
};

// The columns are status padded to 10, file to 20 and message to 50, each followed by one space,
// then an unpadded last column and CR LF. "Start" has 5 characters, so 5 padding spaces plus the
// separator come after it.
TEST(LogLineFormat, StartLineHasEveryColumnPadded) {
    EXPECT_EQ(FormatLogLine(FixedTime(), "Start", "", "", ""),
              "2018-03-07 09:05:03 Start      " + std::string(20, ' ') + " " + std::string(50, ' ') + " \r\n");
}

// The third argument fills the 50-column message field, which is all spaces here. The fourth
// argument is the unpadded last column.
TEST(LogLineFormat, ColumnsAreStatusFileMessageDetail) {
    const std::string line =
        FormatLogLine(FixedTime(), "ok", "well_a.exp", "", "Main Log [Test Well]");
    EXPECT_EQ(line, "2018-03-07 09:05:03 ok         well_a.exp           " + std::string(50, ' ') +
                        " Main Log [Test Well]\r\n");
}

// A 25-character name runs 5 past its 20-column field and is not cut. Both later columns therefore
// start 5 bytes further right than after "short.exp".
TEST(LogLineFormat, LongFileNamePushesLaterColumnsRight) {
    const std::string name(25, 'f');
    const std::string normal = FormatLogLine(FixedTime(), "WAIT", "short.exp", "msg", "detail");
    const std::string pushed = FormatLogLine(FixedTime(), "WAIT", name, "msg", "detail");
    EXPECT_EQ(pushed.find("msg"), normal.find("msg") + 5);
    EXPECT_EQ(pushed.find("detail"), normal.find("detail") + 5);
}

TEST(LogLineFormat, PaddingCountsCharactersNotBytes) {
    // "ä" is two bytes; the column still ends after 20 characters.
    const std::string line = FormatLogLine(FixedTime(), "ok", "bär.exp", "m", "");
    // Offset 31 is the 19-character timestamp, a space, and the 10-column status with its space.
    // "bär.exp" is 7 characters in 8 bytes, so 13 spaces fill it to 20 characters and the
    // separator follows, 22 bytes in all.
    EXPECT_EQ(line.substr(31, 22), "bär.exp" + std::string(13, ' ') + " ");
}

// What a file's name or contents hold cannot end the line or begin another: every field shows its
// control characters and line separators as escapes, keeps other text, and pads what it writes.
TEST(LogLineFormat, EveryFieldIsOneLineWithVisibleEscapes) {
    // The forged text imitates a log line's head. An unescaped CR LF before it would make it read
    // as a second entry.
    const std::string forged = "2018-03-07 09:05:03 ok         forged-by-me.exp";
    struct {
        const char* what;
        std::string value, written;
    } cases[] = {
        {"CR LF and a forged line", "a.exp\r\n" + forged, "a.exp\\r\\n" + forged},
        {"a lone LF", "a\nb", "a\\nb"},
        {"a lone CR", "a\rb", "a\\rb"},
        {"tab", "a\tb", "a\\tb"},
        {"escape and other C0 controls", std::string("\x1b[2J\x0b\x0c\x00z", 8), "\\x1b[2J\\x0b\\x0c\\x00z"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"NEL", "a\u0085b", "a\\u0085b"},
        {"another C1 control", "a\u009bb", "a\\u009bb"},
        {"line separator", "a\u2028b", "a\\u2028b"},
        {"paragraph separator", "a\u2029b", "a\\u2029b"},
        {"a byte that is not UTF-8 (Latin-1 NEL)", "a\x85z", "a\\x85z"},
        {"a cut character at the end", "a\xe2\x80", "a\\xe2\\x80"},
        {"an overlong LF", "a\xc0\x8a", "a\\xc0\\x8a"},
        {"a surrogate", "a\xed\xa0\x80", "a\\xed\\xa0\\x80"},
        {"accents, other scripts and emoji stay", "bär Ωμέγα 井 🛢 ok", "bär Ωμέγα 井 🛢 ok"},
        {"a backslash stays", "C:\\Links\\", "C:\\Links\\"},
    };
    // This pads the escaped text by UTF-8 character count and never truncates it, as the formatter
    // does. An escape such as "\\r" therefore counts its two characters toward the width.
    auto padded = [](const std::string& s, size_t width) {
        const size_t n = Utf8Length(s);
        return n >= width ? s : s + std::string(width - n, ' ');
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same value goes into all four fields so every column's escaping is checked. Only the
        // last one is unpadded.
        EXPECT_EQ(FormatLogLine(FixedTime(), c.value, c.value, c.value, c.value),
                  "2018-03-07 09:05:03 " + padded(c.written, 10) + " " + padded(c.written, 20) + " " +
                      padded(c.written, 50) + " " + c.written + "\r\n");
    }
}


TEST(LogDisplay, EveryLineEndIsOneLineBreak) {
    struct {
        const char* what;
        std::string text, shown;
    } cases[] = {
        {"as written here", "a\r\nb\r\n", "a\nb\n"},
        {"CR CR LF, as other writers store a text-mode line", "a \r\r\nb \r\r\n", "a \nb \n"},
        {"plain LF", "a\nb", "a\nb"},
        {"a lone CR", "a\rb", "a\nb"},
        {"an empty line stays one", "a\r\n\r\nb", "a\n\nb"},
        {"a CR at the very end", "a\r", "a\n"},
        {"nothing", "", ""},
    };
    // CR LF, CR CR LF and a lone CR each become one LF, yet two line ends in a row still give an
    // empty line between them.
    for (const auto& c : cases) EXPECT_EQ(LogTextForDisplay(c.text), c.shown) << c.what;
}

// AppendLogLine takes its two trailing texts in the other order from FormatLogLine. Its fourth
// text lands in the 50-column field, which 400 characters overrun without being cut.
TEST_F(LogDocumentTest, AppendsLinesWholeHoweverLong) {
    int cause = -1;
    ASSERT_TRUE(m_log.AppendLogLine("Start", "", "", "", &cause));
    const std::string longMessage(400, 'm');
    ASSERT_TRUE(m_log.AppendLogLine("FAILED", "bad.exp", "", longMessage, &cause));
    const std::string content = ReadFile(m_path);
    EXPECT_EQ(content, FormatLogLine(FixedTime(), "Start", "", "", "") +
                           FormatLogLine(FixedTime(), "FAILED", "bad.exp", longMessage, ""));
    // The overlong message is followed by the separator space and an empty last column.
    EXPECT_THAT(content, HasSubstr(longMessage + " \r\n"));
}

TEST_F(LogDocumentTest, MissingLogIsAnErrorAndIsNotCreated) {
    ::unlink(m_path.c_str());
    int cause = 0;
    EXPECT_FALSE(m_log.AppendLogLine("Start", "", "", "", &cause));
    EXPECT_EQ(cause, kFileErrorNotFound);
    EXPECT_FALSE(Exists(m_path));
    // A missing log reports kFileErrorNotFound, and FileErrorText renders that cause as "File
    // Error: 2".
    EXPECT_EQ(FileErrorText(cause), "File Error: 2");

    // A document whose log path was never set fails in the same way.
    CLogDocument untitled;
    EXPECT_FALSE(untitled.AppendLogLine("Start", "", "", "", &cause));
    EXPECT_EQ(cause, kFileErrorNotFound);
}

// The old text is replaced even when the file is empty. m_nTailEnd is the offset of the last byte,
// so an empty file gives -1 and a 30000-byte file gives 29999.
TEST_F(LogDocumentTest, TailOfASmallLogIsTheWholeFile) {
    CString text = "old";
    ASSERT_TRUE(m_log.ReadLogTail(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(m_log.m_nTailStart, 0);
    EXPECT_EQ(m_log.m_nTailEnd, -1);

    // Exactly 30000 bytes: shown whole.
    std::string content(29998, 'x');
    content += "\r\n";
    WriteFile(m_path, content);
    ASSERT_TRUE(m_log.ReadLogTail(text));
    EXPECT_EQ(text, content);
    EXPECT_EQ(m_log.m_nTailStart, 0);
    EXPECT_EQ(m_log.m_nTailEnd, 29999);
}

TEST_F(LogDocumentTest, TailOfALongLogStartsAtAWholeLine) {
    // 30001 bytes: the cut falls one byte into the first line; the text starts at the second.
    std::string first = "first line\r\n";
    std::string rest = "second line\r\n";
    // The filler is 30001 - 12 - 13 - 2 = 29974 bytes.
    std::string filler(30001 - first.size() - rest.size() - 2, 'y');
    const std::string content = first + rest + filler + "\r\n";
    ASSERT_EQ(content.size(), 30001u);
    WriteFile(m_path, content);
    CString text;
    ASSERT_TRUE(m_log.ReadLogTail(text));
    // The 30000-byte window starts at offset 1, inside "first line". The tail skips past the next
    // line end, so it starts at offset 12, the second line.
    EXPECT_EQ(text, rest + filler + "\r\n");
    EXPECT_EQ(m_log.m_nTailStart, static_cast<long>(first.size()));
    EXPECT_EQ(m_log.m_nTailEnd, 30000);
}

TEST_F(LogDocumentTest, TailWithoutALineEndStartsAtTheCut) {
    const std::string content = "head\r\n" + std::string(40000, 'z');
    WriteFile(m_path, content);
    CString text;
    ASSERT_TRUE(m_log.ReadLogTail(text));
    // With no line end after the cut at 40006 - 30000 = 10006, the tail is exactly the last 30000
    // bytes.
    EXPECT_EQ(text, std::string(30000, 'z'));
    EXPECT_EQ(m_log.m_nTailStart, static_cast<long>(content.size()) - 30000);
}

// A log of exactly 100 lines is left byte for byte as it was.
TEST_F(LogDocumentTest, ShrinkLeavesAHundredLinesAlone) {
    WriteFile(m_path, Lines(100));
    int cause = 0;
    EXPECT_TRUE(m_log.ShrinkLogFile(&cause));
    EXPECT_EQ(ReadFile(m_path), Lines(100));
}

TEST_F(LogDocumentTest, ShrinkKeepsTheNewestHundredLines) {
    for (int n : {101, 150}) {
        SCOPED_TRACE(n);
        WriteFile(m_path, Lines(n));
        int cause = 0;
        ASSERT_TRUE(m_log.ShrinkLogFile(&cause));
        EXPECT_EQ(ReadFile(m_path), Lines(100, n - 99));
    }
}

// Lines are counted by their line ends, not by their length: 50 + 1 + 49 = 100 lines, so nothing
// is cut.
TEST_F(LogDocumentTest, ShrinkCountsALongLineOnce) {
    // 100 lines, one of them 2500 characters long: nothing to cut.
    const std::string content = Lines(50) + std::string(2500, 'L') + "\r\n" + Lines(49, 51);
    WriteFile(m_path, content);
    int cause = 0;
    ASSERT_TRUE(m_log.ShrinkLogFile(&cause));
    EXPECT_EQ(ReadFile(m_path), content);
}

TEST_F(LogDocumentTest, ShrinkWorksBesideTheLogAndKeepsItsPermissions) {
    WriteFile(m_path, Lines(120));
    ::chmod(m_path.c_str(), 0640);
    TempDir elsewhere;
    const std::string before = std::filesystem::current_path();
    // Changing the working directory would expose a temporary file named relative to it. Neither
    // folder may hold one afterwards, and the log must keep mode 0640.
    ASSERT_EQ(::chdir(elsewhere.Path().c_str()), 0);
    int cause = 0;
    const bool ok = m_log.ShrinkLogFile(&cause);
    ASSERT_EQ(::chdir(before.c_str()), 0);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(Exists(elsewhere / "ferrund.tmp"));
    EXPECT_FALSE(Exists(m_dir / "ferrund.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(m_path), Lines(100, 21));
}

TEST_F(LogDocumentTest, ShrinkOfAMissingLogReportsTheCause) {
    ::unlink(m_path.c_str());
    int cause = 0;
    EXPECT_FALSE(m_log.ShrinkLogFile(&cause));
    EXPECT_EQ(cause, kFileErrorNotFound);
}

}  // namespace
