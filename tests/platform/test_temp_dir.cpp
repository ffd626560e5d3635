// Private temporary folders: made private and new, removed whole, and what killed runs left
// removed by the next run while folders of live processes stay.
#include "platform/temp_dir.h"
#include "support/scoped_env.h"
#include "support/zip_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAre;
using ziptest::ReadFileBytes;
using ziptest::WriteFileBytes;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

// Another run of the station: a process that makes a private folder with an expanded stream
// in it and lives until it is killed.
class Holder {
public:
    Holder() {
        int toParent[2];
        if (::pipe(toParent) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toParent[0]);
            tempdir::ScopedTempDir dir;
            const std::string stream = dir.Path() + "/quillmar.dat";
            if (FILE* f = std::fopen(stream.c_str(), "wb")) {
                std::fputs("the well's data in clear", f);
                std::fclose(f);
            }
            const std::string line = dir.Path() + "\n";
            if (::write(toParent[1], line.data(), line.size()) < 0) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(toParent[1]);
        char buf[4096];
        ssize_t n;
        while ((n = ::read(toParent[0], buf, sizeof buf)) > 0) {
            m_path.append(buf, static_cast<size_t>(n));
            if (m_path.back() == '\n') break;
        }
        ::close(toParent[0]);
        if (!m_path.empty() && m_path.back() == '\n') m_path.pop_back();
    }
    ~Holder() { Kill(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    void Kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        int status;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    const std::string& Path() const { return m_path; }

private:
    pid_t m_pid = -1;
    std::string m_path;
};

TEST(TempDirTest, MadeUnderTmpdirPrivateNewAndRemovedWithoutFollowingLinks) {
    tempdir::ScopedTempDir outer;
    ASSERT_FALSE(outer.Path().empty());
    const std::string keep = outer.Path() + "/keep.txt";
    WriteFileBytes(keep, std::string("outside"));
    std::string first, second;
    {
        ScopedEnv tmp("TMPDIR", outer.Path() + "/");
        tempdir::ScopedTempDir a, b;
        first = a.Path();
        second = b.Path();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(fs::path(first).parent_path(), fs::path(outer.Path()));
        EXPECT_NE(first, second);
        EXPECT_TRUE(tempdir::IsPrivateFolderName(fs::path(first).filename().string()));
        struct stat st {};
        ASSERT_EQ(::lstat(first.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        fs::create_directories(first + "/a/b");
        WriteFileBytes(first + "/a/b/quillmar.dat", std::string("inside"));
        fs::create_symlink(outer.Path(), first + "/a/link-to-outside");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(ReadFileBytes(keep), "outside");
    EXPECT_FALSE(tempdir::RemoveTree(""));
    EXPECT_FALSE(tempdir::RemoveTree("/"));
}

TEST(TempDirTest, OnlyTheStationsOwnNamesAreItsFolders) {
    for (const char* name : {"ferrund-a1B2c3", "ferrund-XXXXXX", "ferrund-00000z"})
        EXPECT_TRUE(tempdir::IsPrivateFolderName(name)) << name;
    for (const char* name : {"ferrund-123456", "ferrund-0", "ferrund-abc12", "ferrund-abc1234", "ferrund-ab.c12",
                             "ferrund-test-run.abc123", "ferrund-fuzz-abc123", "Ferrund-abc123", "other-abc123", ""})
        EXPECT_FALSE(tempdir::IsPrivateFolderName(name)) << name;
}

// What runs killed before their clean-up left goes; a folder a live run holds stays until that
// run is gone, and nothing else in the temporary folder is touched.
TEST(TempDirTest, LeftFoldersGoAndHeldOnesStay) {
    tempdir::ScopedTempDir outer;
    ASSERT_FALSE(outer.Path().empty());
    const std::string base = outer.Path();
    ScopedEnv tmp("TMPDIR", base);

    // Left by a run of an earlier version, and by a run killed while it expanded a file.
    fs::create_directories(base + "/ferrund-old123/nested");
    WriteFileBytes(base + "/ferrund-old123/nested/.quillmar.dat.part-abcdef", std::string("part"));
    Holder killed;
    ASSERT_FALSE(killed.Path().empty());
    killed.Kill();
    ASSERT_TRUE(fs::exists(killed.Path() + "/quillmar.dat"));
    // Held: another station of this user, busy with a file, and a folder of this process.
    Holder living;
    ASSERT_FALSE(living.Path().empty());
    tempdir::ScopedTempDir own;
    WriteFileBytes(own.Path() + "/quillmar.dat", std::string("this run's"));
    // Not the station's expansion folders at all.
    fs::create_directories(base + "/ferrund-123456");  // the single-instance folder of a uid
    fs::create_directories(base + "/ferrund-test-run.abc123");
    WriteFileBytes(base + "/ferrund-file12", std::string("a file"));
    fs::create_directories(base + "/elsewhere");
    WriteFileBytes(base + "/elsewhere/quillmar.dat", std::string("outside"));
    fs::create_directory_symlink(base + "/elsewhere", base + "/ferrund-link12");
    // Another user's folder: never ours to remove (only a superuser can make one to test with).
    fs::create_directories(base + "/ferrund-other1");
    const bool otherUser = ::geteuid() == 0 && ::chown((base + "/ferrund-other1").c_str(), 65534, 65534) == 0;

    EXPECT_EQ(tempdir::RemoveLeftTempDirs(), otherUser ? 2u : 3u);
    const std::string livingName = fs::path(living.Path()).filename().string();
    const std::string ownName = fs::path(own.Path()).filename().string();
    std::vector<std::string> expected = {livingName,       ownName,          "ferrund-123456", "ferrund-test-run.abc123",
                                         "ferrund-file12", "ferrund-link12", "elsewhere"};
    if (otherUser) expected.push_back("ferrund-other1");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names = Names(base);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadFileBytes(living.Path() + "/quillmar.dat"), "the well's data in clear");
    EXPECT_EQ(ReadFileBytes(own.Path() + "/quillmar.dat"), "this run's");
    EXPECT_EQ(ReadFileBytes(base + "/elsewhere/quillmar.dat"), "outside");

    // Once the other station is gone, its folder is a leftover too.
    living.Kill();
    EXPECT_EQ(tempdir::RemoveLeftTempDirs(), 1u);
    EXPECT_FALSE(fs::exists(living.Path()));
    EXPECT_TRUE(fs::exists(own.Path()));
    fs::remove_all(base + "/ferrund-other1");
}

}  // namespace
