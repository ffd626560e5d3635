// The settings file: writes change only their own lines, and a file that refuses them is left alone.
#include "platform/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Fixture giving each test its own newly made folder and a settings file path in it; the file does
// not exist until a test writes it.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ferrund-settings.XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the buffer must be writable, and the assertion
        // stops the test if no folder could be made.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        m_path = m_dir + "/TARNWICK32.INI";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps clean-up from throwing, so a leftover permission setting
        // cannot turn a passed test into a failure.
        fs::remove_all(m_dir, ec);
    }
    // Binary mode keeps "\r\n" exactly as written, which the carriage-return test depends on.
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    mode_t Mode() const {
        struct stat st {};
        ::stat(m_path.c_str(), &st);
        // Masks off the file type bits, leaving only permission and special bits to compare with
        // octal modes such as 0600.
        return st.st_mode & 07777;
    }

    std::string m_dir, m_path;
};

TEST_F(SettingsFileTest, CommentsUnknownKeysAndOrderSurviveAWrite) {
    Write("; written by hand\n"
          "[General]\n"
          "# the database\n"
          "Database Name=prod\n"
          "Site Code=north-7\n"
          "\n"
          "[Someone Else's]\n"
          "zeta=1\n"
          "alpha=2\n"
          "\n"
          "[Ferrund Settings]\n"
          "Import Interval = 5\n");
    CProfile ini(m_path);
    // Section and key match regardless of case, yet the rewritten line keeps the file's own
    // spelling "Database Name".
    ASSERT_TRUE(ini.WriteProfileString("general", "DATABASE NAME", "test"));
    // An unknown key in a known section is added after that section's last key, before its blank
    // line.
    ASSERT_TRUE(ini.WriteProfileString("General", "Printer Settings Path", "/opt/ferrund/"));
    // The spaces around "=" in the original line are not kept once the value is rewritten.
    ASSERT_TRUE(ini.WriteProfileInt("Ferrund Settings", "Import Interval", 9));
    // An unknown section is appended at the end, after one blank line.
    ASSERT_TRUE(ini.WriteProfileString("New Section", "Key", "v"));
    EXPECT_EQ(Read(),
              "; written by hand\n"
              "[General]\n"
              "# the database\n"
              "Database Name=test\n"
              "Site Code=north-7\n"
              "Printer Settings Path=/opt/ferrund/\n"
              "\n"
              "[Someone Else's]\n"
              "zeta=1\n"
              "alpha=2\n"
              "\n"
              "[Ferrund Settings]\n"
              "Import Interval=9\n"
              "\n"
              "[New Section]\n"
              "Key=v\n");
    CProfile again(m_path);
    // A fresh reader shows the foreign section still parses after the rewrite.
    EXPECT_EQ(again.GetProfileString("Someone Else's", "zeta"), "1");
    EXPECT_EQ(again.GetProfileInt("Ferrund Settings", "Import Interval", 0), 9);
}

TEST_F(SettingsFileTest, LinesEndingInCarriageReturnsKeepThem) {
    Write("[General]\r\nA=1\r\n");
    CProfile ini(m_path);
    ASSERT_TRUE(ini.WriteProfileString("General", "A", "2"));
    ASSERT_TRUE(ini.WriteProfileString("General", "B", "3"));
    // The "\r\n" ending of the existing lines is reused for the added key B too.
    EXPECT_EQ(Read(), "[General]\r\nA=2\r\nB=3\r\n");
    EXPECT_EQ(CProfile(m_path).GetProfileString("General", "B"), "3");
}

TEST_F(SettingsFileTest, ANewFileIsTheOwnersOnly) {
    // Under umask 022 a file made with default permissions would come out 0644, so 0600 shows the
    // writer sets the mode itself; the mask is restored before any assertion can return early.
    const mode_t previousMask = ::umask(022);
    CProfile ini(m_path);
    const bool written = ini.WriteProfileString("Ferrund Settings", "Password1", "scrambled");
    ::umask(previousMask);
    ASSERT_TRUE(written);
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(Read(), "[Ferrund Settings]\nPassword1=scrambled\n");
}

TEST_F(SettingsFileTest, AReadOnlyFileIsNeitherRewrittenNorReplaced) {
    const std::string text = "; locked by the administrator\n[General]\nHome Directory=/srv/tarnwick\n";
    Write(text);
    ::chmod(m_path.c_str(), 0444);
    struct stat before {};
    ::stat(m_path.c_str(), &before);
    CProfile ini(m_path);
    EXPECT_FALSE(ini.WriteProfileString("General", "Home Directory", "/elsewhere"));
    EXPECT_THAT(ini.LastError(), HasSubstr(m_path));
    EXPECT_THAT(ini.LastError(), HasSubstr("read-only"));
    EXPECT_EQ(Read(), text);
    EXPECT_EQ(Mode(), 0444u);
    struct stat after {};
    ::stat(m_path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // The value holds for this run, and a later write tries again rather than pass as done.
    EXPECT_EQ(ini.GetProfileString("General", "Home Directory"), "/elsewhere");
    // Writing the same value again still fails, so the value held in memory is not taken as
    // already stored.
    EXPECT_FALSE(ini.WriteProfileString("General", "Home Directory", "/elsewhere"));
    ::chmod(m_path.c_str(), 0600);
    EXPECT_TRUE(ini.WriteProfileString("General", "Home Directory", "/elsewhere"));
    EXPECT_EQ(CProfile(m_path).GetProfileString("General", "Home Directory"), "/elsewhere");
}

TEST_F(SettingsFileTest, AnUnchangedValueLeavesTheFileAlone) {
    Write("[General]\nPrinter Settings Path=/opt/ferrund/\n");
    ::chmod(m_path.c_str(), 0444);
    CProfile ini(m_path);
    // The value equals what the file holds, so the write succeeds without touching the read-only
    // file and records no error.
    EXPECT_TRUE(ini.WriteProfileString("general", "printer settings path", "/opt/ferrund/"));
    EXPECT_TRUE(ini.LastError().empty());
}

}  // namespace
