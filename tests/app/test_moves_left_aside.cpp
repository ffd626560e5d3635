// What a station killed in the middle of a file's removal left in the folder the removal had put
// the file in: the next pass's listing finishes the move, puts the file back under its name, or
// keeps it under another name, so that no export is lost from view.
#include "app/station/file_history.h"
#include "app/station/import_pass.h"
#include "app_test_util.h"
#include "log_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

using Files = std::map<std::string, std::string>;

constexpr char kInOldFiles[] = "Interrupted move finished; its copy is in oldfiles directory.";
constexpr char kInBadFiles[] = "Interrupted move finished; its copy is in badfiles directory.";
constexpr char kRestored[] = "Put back under its name after an interrupted move.";
constexpr char kKept[] = "Its name is taken since an interrupted move; kept under another name.";
constexpr char kStuck[] = "Left aside by an interrupted move; cannot be put back.";

enum class Owner { Gone, Self, Living };

// A folder a move left: whose process made it, and the files in it.
struct Leftover {
    Owner owner;
    Files files;
};

class MovesLeftAsideTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_gone = GoneProcessId(); }
    void SetUp() override { ASSERT_GT(s_gone, 0); }

    static std::string AsideName(Owner owner, int n) {
        const pid_t pid = owner == Owner::Gone ? s_gone : owner == Owner::Self ? ::getpid() : ::getppid();
        return ".ferrund-moving-" + std::to_string(pid) + "-" + std::to_string(n);
    }

    // An export directory with its history folders, the files (paths in it), then the leftovers,
    // numbered from 1.
    static void Lay(const TempDir& dir, const Files& files, const std::vector<Leftover>& leftovers) {
        ::mkdir((dir / "oldfiles").c_str(), 0755);
        ::mkdir((dir / "badfiles").c_str(), 0755);
        for (const auto& [path, bytes] : files) WriteFile(dir / path, bytes);
        for (size_t i = 0; i < leftovers.size(); ++i) {
            const std::string aside = dir / AsideName(leftovers[i].owner, static_cast<int>(i + 1));
            ASSERT_EQ(::mkdir(aside.c_str(), 0700), 0);
            for (const auto& [name, bytes] : leftovers[i].files) WriteFile(aside + "/" + name, bytes);
        }
    }

    // The pass's listing: the lower-case names it lists; its lines go to m_lines.
    std::vector<CString> List(const TempDir& dir) {
        std::vector<CString> names;
        const PassLog log = [this](const CString& s, const CString& f, const CString& d, const CString& m) {
            m_lines.push_back({s, f, d, m});
        };
        for (const ExportEntry& e : ListExportFiles(dir.Dir(), log)) names.push_back(e.lowerName);
        return names;
    }

    static pid_t s_gone;
    std::vector<LogLine> m_lines;
};

pid_t MovesLeftAsideTest::s_gone = -1;

TEST_F(MovesLeftAsideTest, TheNextListingSettlesWhatAKilledMoveLeft) {
    const std::string big(2 * kCopyChunkBytes + 1, 'x');
    const std::string bigChanged = big.substr(0, big.size() - 1) + "y";
    const std::string oldStyle = AsideName(Owner::Gone, 9);
    const std::string living = AsideName(Owner::Living, 1);
    const struct {
        const char* what;
        Files files;
        std::vector<Leftover> leftovers;
        std::vector<LogLine> lines;
        Files after;  // besides the history folders
        std::vector<CString> listed;
    } cases[] = {
        {"its copy in oldfiles holds its bytes",
         {{"oldfiles/Well_A.EXP", "imported"}},
         {{Owner::Gone, {{"Well_A.EXP", "imported"}}}},
         {{"MOVED", "well_a.exp", "", kInOldFiles}},
         {{"oldfiles/Well_A.EXP", "imported"}},
         {}},
        {"its copy in badfiles holds its bytes",
         {{"badfiles/Well_A.EXP", "refused"}, {"oldfiles/Well_A.EXP", "an earlier one"}},
         {{Owner::Gone, {{"Well_A.EXP", "refused"}}}},
         {{"MOVED", "well_a.exp", "", kInBadFiles}},
         {{"badfiles/Well_A.EXP", "refused"}, {"oldfiles/Well_A.EXP", "an earlier one"}},
         {}},
        {"a newer export than its copy",
         {{"oldfiles/Well_A.EXP", "older"}},
         {{Owner::Gone, {{"Well_A.EXP", "newer"}}}},
         {{"RESTORED", "well_a.exp", "", kRestored}},
         {{"oldfiles/Well_A.EXP", "older"}, {"Well_A.EXP", "newer"}},
         {"well_a.exp"}},
        {"a copy of its size that differs in its last chunk",
         {{"oldfiles/big.exp", bigChanged}},
         {{Owner::Gone, {{"big.exp", big}}}},
         {{"RESTORED", "big.exp", "", kRestored}},
         {{"oldfiles/big.exp", bigChanged}, {"big.exp", big}},
         {"big.exp"}},
        {"no copy, left by this process",
         {},
         {{Owner::Self, {{"b.exp", "x"}}}},
         {{"RESTORED", "b.exp", "", kRestored}},
         {{"b.exp", "x"}},
         {"b.exp"}},
        {"its name is taken",
         {{"Well_A.EXP", "newest"}},
         {{Owner::Gone, {{"Well_A.EXP", "newer"}}}},
         {{"KEPT", "well_a.exp", "Well_A.EXP.kept", kKept}},
         {{"Well_A.EXP", "newest"}, {"Well_A.EXP.kept", "newer"}},
         {"well_a.exp"}},
        {"its name and its kept name are taken",
         {{"a.exp", "3"}, {"a.exp.kept", "1"}},
         {{Owner::Gone, {{"a.exp", "2"}}}},
         {{"KEPT", "a.exp", "a.exp.kept-2", kKept}},
         {{"a.exp", "3"}, {"a.exp.kept", "1"}, {"a.exp.kept-2", "2"}},
         {"a.exp"}},
        {"a living process's",
         {},
         {{Owner::Living, {{"c.exp", "moving"}}}},
         {},
         {{living, "/"}, {living + "/c.exp", "moving"}},
         {}},
        {"emptied before the kill", {}, {{Owner::Gone, {}}}, {}, {}, {}},
        {"a plain file of that name", {{oldStyle, "x"}}, {}, {}, {{oldStyle, "x"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Lay(dir, c.files, c.leftovers);
        if (HasFatalFailure()) return;
        m_lines.clear();
        EXPECT_EQ(List(dir), c.listed);
        EXPECT_EQ(m_lines, c.lines);
        Files after = c.after;
        after.insert({{"oldfiles", "/"}, {"badfiles", "/"}});
        EXPECT_EQ(FolderTree(dir.Path()), after);
        // Nothing is left for the pass after.
        m_lines.clear();
        EXPECT_EQ(List(dir), c.listed);
        EXPECT_THAT(m_lines, IsEmpty());
    }
}

// A file that can go neither back nor under a kept name (here, that name would be too long)
// stays where the move left it, and every pass says where and why.
TEST_F(MovesLeftAsideTest, AFileThatCannotBePutBackIsNamedAtEveryPass) {
    TempDir dir;
    const std::string name = std::string(251, 'W') + ".EXP";
    Lay(dir, {{name, "newest"}}, {{Owner::Gone, {{name, "newer"}}}});
    if (HasFatalFailure()) return;
    const std::string aside = AsideName(Owner::Gone, 1);
    const LogLine line{"WAIT", ToLower(name), dir.Dir() + aside + "/" + name + ": File name too long", kStuck};
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        m_lines.clear();
        EXPECT_THAT(List(dir), ElementsAre(ToLower(name)));
        EXPECT_THAT(m_lines, ElementsAre(line));
        EXPECT_EQ(ReadFile(dir / aside + "/" + name), "newer");
        EXPECT_EQ(ReadFile(dir / name), "newest");
    }
}

// Links are never followed: not a link in the name of a leftover folder, nor one inside it. The
// file beside them is put back, and the link keeps its folder.
TEST_F(MovesLeftAsideTest, LinksAreNeverFollowed) {
    TempDir dir, elsewhere;
    ::mkdir((elsewhere / "folder").c_str(), 0755);
    WriteFile(elsewhere / "folder/x.exp", "private");
    Lay(dir, {}, {{Owner::Gone, {{"a.exp", "left"}}}});
    if (HasFatalFailure()) return;
    const std::string inside = AsideName(Owner::Gone, 1), linked = AsideName(Owner::Gone, 2);
    ASSERT_EQ(::symlink((elsewhere / "folder/x.exp").c_str(), (dir / inside + "/x.exp").c_str()), 0);
    ASSERT_EQ(::symlink((elsewhere / "folder").c_str(), (dir / linked).c_str()), 0);
    EXPECT_THAT(List(dir), ElementsAre("a.exp"));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"RESTORED", "a.exp", "", kRestored}));
    EXPECT_EQ(FolderTree(dir.Path()), (Files{{"a.exp", "left"},
                                             {"badfiles", "/"},
                                             {"oldfiles", "/"},
                                             {inside, "/"},
                                             {inside + "/x.exp", "-> " + elsewhere / "folder/x.exp"},
                                             {linked, "-> " + elsewhere / "folder"}}));
    EXPECT_EQ(FolderTree(elsewhere.Path()), (Files{{"folder", "/"}, {"folder/x.exp", "private"}}));
}

// A folder the station cannot open (a station of another user left it) is named at every pass
// with the reason, so that what it holds is not out of sight; it stays as it is.
TEST_F(MovesLeftAsideTest, AFolderThatCannotBeOpenedIsNamedAtEveryPass) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    Lay(dir, {}, {{Owner::Gone, {{"a.exp", "left"}}}});
    if (HasFatalFailure()) return;
    const std::string aside = AsideName(Owner::Gone, 1);
    const LogLine line{"WAIT", "", dir.Dir() + aside + ": Permission denied", kStuck};
    const int result = RunAsUser(65533, 65533, [&] {
        for (int pass = 1; pass <= 2; ++pass) {
            m_lines.clear();
            if (!List(dir).empty()) return 1;
            if (m_lines != std::vector<LogLine>{line}) return 2;
        }
        return 0;
    });
    EXPECT_EQ(result, 0) << "1: a file was listed; 2: the lines";
    EXPECT_EQ(ReadFile(dir / aside + "/a.exp"), "left");
}

// The history clean-up comes right before a pass's listing. A copy grown old while a killed
// station was down still tells that listing that the move of the file it left aside had got that
// far: that file is not put back to be imported once more. The copy goes with the clean-up after.
TEST_F(MovesLeftAsideTest, TheCleanUpKeepsTheCopiesThatTellWhatALeftoverIs) {
    TempDir dir;
    Lay(dir, {{"oldfiles/Well_A.EXP", "imported"}, {"oldfiles/other.exp", "older"}},
        {{Owner::Gone, {{"Well_A.EXP", "imported"}}}});
    if (HasFatalFailure()) return;
    for (const char* copy : {"oldfiles/Well_A.EXP", "oldfiles/other.exp"})
        SetModified(dir / copy, std::time(nullptr) - 9 * 86400);
    FileHistoryHooks hooks;
    hooks.log = [this](const CString& s, const CString& f, const CString& d, const CString& m) {
        m_lines.push_back({s, f, d, m});
    };
    DeleteOldFiles(dir.Dir(), 7, hooks);
    EXPECT_THAT(List(dir), IsEmpty());
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"DELETED", "other.exp", "", kDeletedFromHistoryText},
                                     LogLine{"MOVED", "well_a.exp", "", kInOldFiles}));
    m_lines.clear();
    DeleteOldFiles(dir.Dir(), 7, hooks);
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"DELETED", "well_a.exp", "", kDeletedFromHistoryText}));
    EXPECT_EQ(FolderTree(dir.Path()), (Files{{"badfiles", "/"}, {"oldfiles", "/"}}));
}

}  // namespace
