// The real import pass (reader, access test, copy, removal) killed with SIGKILL at random
// moments while it replaces wells that are already in the database: after every kill each
// file is still in the export folder or whole in "oldfiles/" or "badfiles/", and each well is
// all old or all new in every one of its tables; so too once the next pass's listing has settled
// what a removal cut short left aside. A pass run to its end then imports them all.
#include "app/station/import_pass.h"
#include "app_test_util.h"
#include "db/schema.h"
#include "export_file.h"
#include "log_line.h"
#include "import/import_export.h"
#include "pass_runner_process.h"
#include "platform/settings.h"
#include "platform/temp_dir.h"
#include "test_db.h"
#include "well_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#ifdef FERRUND_PASS_RUNNER

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWells = 5;

// What one export of a well holds: its marker in every table, and how many rows.
struct Generation {
    std::string marker;
    int lithologyRows;
    int accessoryRows;
};
const Generation kOld{"old", 40, 20};
const Generation kNew{"new", 1500, 700};

std::string Uwi(int well) { return "KW-" + std::to_string(well); }
std::string FileName(int well) { return "kw-" + std::to_string(well) + ".exp"; }

// The well row, one lithology group, its entries, and accessories merged by key in the update
// mode (the new file edits the old rows and adds more).
WellContent ContentOf(int well, const Generation& g) {
    WellContent c;
    c.wellName = g.marker + " " + Uwi(well);
    c.marker = g.marker;
    c.lithologyRows = g.lithologyRows;
    c.accessoryRows = g.accessoryRows;
    return c;
}

class KilledPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
        CreateSchema(Db(), false);
        fs::create_directories(m_work / "export/oldfiles");
        fs::create_directories(m_work / "export/badfiles");
        fs::create_directories(m_work / "home");
        fs::create_directories(m_work / "tmp");
        m_settings = m_work / "settings.ini";
        AppProfile().SetPath(m_settings);
        AppProfile().WriteProfileString("General", "Home Directory", m_work / "home");
        for (int i = 1; i <= kWells; ++i) {
            const std::string path = m_work / FileName(i);
            WriteExportFile(path, WellStream(Uwi(i), ContentOf(i, kNew)));
            m_newFiles[FileName(i)] = ReadFile(path);
            fs::remove(path);
        }
    }
    void TearDown() override {
        AppProfile().SetPath("");
        const std::string connect = m_db->ConnectionString();  // a copy: the database goes first
        const size_t at = connect.find("Database=");
        m_db.reset();
        if (at != std::string::npos) {
            const std::string file = connect.substr(at + 9, connect.find(';', at) - at - 9);
            std::error_code ec;
            fs::remove(file + "-journal", ec);
        }
    }

    CDatabase& Db() { return m_db->Db(); }
    std::string ExportDir() const { return m_work / "export"; }

    // Every well as its old export left it, the new files in the export folder and nothing moved.
    void Reset() {
        for (const char* table : {"TQ_WELL", "TQ_DET_LITHOLOGY_GROUP", "TQ_DET_LITHOLOGY", "TQ_DET_ACCESSARY"})
            Db().ExecuteSQL(std::string("DELETE FROM ") + table + " WHERE UWI LIKE 'KW-%'");
        CImportExport reader;
        reader.m_pDatabase = &Db();
        reader.m_strDbKind = "MICROSOFT JET";
        reader.m_strDbUnits = "M";
        for (int i = 1; i <= kWells; ++i) {
            reader.m_strExpFile = m_work / "old.exp";
            reader.m_strPassword = kExportPassword;
            WriteExportFile(reader.m_strExpFile, WellStream(Uwi(i), ContentOf(i, kOld)));
            CString error;
            ASSERT_EQ(reader.ImportFile(false, true, &error), CImportExport::kImported) << error;
            fs::remove(reader.m_strExpFile);
        }
        for (const char* sub : {"oldfiles", "badfiles"}) {
            fs::remove_all(ExportDir() + "/" + sub);
            fs::create_directories(ExportDir() + "/" + sub);
        }
        for (const auto& [name, bytes] : m_newFiles) WriteFile(ExportDir() + "/" + name, bytes);
    }

    pid_t StartPass(std::optional<uint64_t> inMemoryBytes = std::nullopt) {
        return StartPassRunner(m_db->ConnectionString(), ExportDir(), m_settings, m_work / "tmp", m_work / "pass.log",
                               inMemoryBytes);
    }
    static int Wait(pid_t pid) { return WaitForPass(pid); }

    // The export files as a pass lists them, once it has settled what killed moves left aside:
    // here only files whose copy is whole in "oldfiles/". Nothing else is left in the folder.
    std::vector<ExportEntry> ListAsAPass(const std::string& when) {
        SCOPED_TRACE(when);
        std::vector<LogLine> lines;
        const auto files = ListExportFiles(ExportDir() + "/", [&](const CString& s, const CString& f, const CString& d,
                                                                  const CString& m) { lines.push_back({s, f, d, m}); });
        for (const LogLine& line : lines) EXPECT_EQ(line.status, "MOVED") << line;
        m_movesSettled += static_cast<int>(lines.size());
        std::vector<std::string> others;
        for (const std::string& name : FolderEntries(ExportDir()))
            if (name != "oldfiles" && name != "badfiles" && !m_newFiles.count(name)) others.push_back(name);
        EXPECT_THAT(others, ::testing::IsEmpty());
        return files;
    }

    std::string WellState(int well) { return WellRows(Db(), Uwi(well)); }
    static std::string StateOf(int well, const Generation& g) { return WellRowsOf(ContentOf(well, g)); }

    // The checks after a pass ended in any way; answers how many files the pass had moved.
    int CheckFilesAndWells(const std::string& when) {
        SCOPED_TRACE(when);
        int moved = 0;
        for (int i = 1; i <= kWells; ++i) {
            const std::string name = FileName(i);
            const std::string& bytes = m_newFiles[name];
            auto whole = [&](const std::string& path) { return Exists(path) && ReadFile(path) == bytes; };
            const bool waiting = Exists(ExportDir() + "/" + name);
            const bool imported = whole(ExportDir() + "/oldfiles/" + name);
            const bool failed = whole(ExportDir() + "/badfiles/" + name);
            if (waiting) {
                EXPECT_TRUE(whole(ExportDir() + "/" + name)) << name << " changed in the export folder";
            } else {
                EXPECT_TRUE(imported || failed) << name << " is gone from the export folder and not whole elsewhere";
                ++moved;
            }
            EXPECT_FALSE(failed) << name << " went to badfiles; log:\n" << ReadFile(m_work / "pass.log");
            const std::string state = WellState(i);
            if (imported && !waiting)
                EXPECT_EQ(state, StateOf(i, kNew)) << name << " was moved as imported";
            else
                EXPECT_TRUE(state == StateOf(i, kOld) || state == StateOf(i, kNew)) << name << ": " << state;
        }
        return moved;
    }

    TempDir m_work;
    std::string m_settings;
    std::unique_ptr<TestDatabase> m_db;
    std::map<std::string, std::string> m_newFiles;
    int m_movesSettled = 0;
};

TEST_F(KilledPassTest, EveryFileAndEveryWellIsBeforeOrAfterWhereverThePassIsKilled) {
    // How long a whole pass takes here, so the kills spread over all of it.
    Reset();
    const auto start = Clock::now();
    const pid_t first = StartPass();
    ASSERT_GT(first, 0);
    ASSERT_EQ(Wait(first), 0) << ReadFile(m_work / "pass.log");
    const auto full = Clock::now() - start;
    ASSERT_EQ(CheckFilesAndWells("a whole pass"), kWells);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(full).count() * 11 / 10);
    // The fewest kills that say anything are always taken, however slow the machine or the build
    // (sanitizers, a loaded host); more follow while the time allows.
    constexpr int kMinKills = 20, kMaxKills = 50;
    const auto moreUntil = Clock::now() + std::chrono::seconds(25);
    int kills = 0, resets = 0, finishedFirst = 0;
    Reset();
    while (kills < kMaxKills && (kills < kMinKills || Clock::now() < moreUntil) && !HasFailure()) {
        const pid_t pid = StartPass();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, SIGKILL);
        if (Wait(pid) != -1) ++finishedFirst;
        ++kills;
        const std::string when = "after kill " + std::to_string(kills);
        CheckFilesAndWells(when);
        const bool allMoved = ListAsAPass(when).empty();
        CheckFilesAndWells(when + ", settled");
        // A pass that has moved every file starts over from the old wells.
        if (allMoved) {
            Reset();
            ++resets;
        }
    }
    ASSERT_FALSE(HasFailure());
    // Kills must land inside the pass, or the test shows nothing.
    EXPECT_GE(kills - finishedFirst, kills / 4) << finishedFirst << " of " << kills << " passes ended before their kill";
    RecordProperty("kills", kills);
    RecordProperty("resets", resets);
    RecordProperty("ended_before_kill", finishedFirst);
    RecordProperty("moves_settled", m_movesSettled);
    RecordProperty("pass_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(full).count()));

    // A pass left to run finishes every file that is left.
    const pid_t last = StartPass();
    ASSERT_GT(last, 0);
    ASSERT_EQ(Wait(last), 0) << ReadFile(m_work / "pass.log");
    EXPECT_EQ(CheckFilesAndWells("the pass after the kills"), kWells);
    for (int i = 1; i <= kWells; ++i) EXPECT_EQ(WellState(i), StateOf(i, kNew));
    EXPECT_TRUE(ListExportFiles(ExportDir() + "/").empty());
    EXPECT_THAT(FolderEntries(ExportDir()), ::testing::ElementsAre("badfiles", "oldfiles"));
    // Nor is any stream the kills left expanded still in the temporary folder.
    EXPECT_THAT(FolderEntries(m_work / "tmp"), ::testing::IsEmpty());
}

// Whether a private folder in the temporary folder holds an expanded stream.
bool StreamInClear(const std::string& tmp) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp, ec))
        if (tempdir::IsPrivateFolderName(e.path().filename().string()) &&
            fs::exists(e.path() / CImportExport::kMemberName, ec))
            return true;
    return false;
}

// A pass killed while a file's stream lies expanded leaves the well's data in clear in the
// temporary folder; the next run removes it before its pass, and imports the files as ever. The
// streams go to files here as large members' do (small ones stay in memory).
TEST_F(KilledPassTest, TheNextRunRemovesTheStreamAKilledPassLeft) {
    const std::string tmp = m_work / "tmp";
    bool left = false;
    for (int attempt = 0; attempt < 20 && !left; ++attempt) {
        Reset();
        const pid_t pid = StartPass(0);
        ASSERT_GT(pid, 0);
        bool ended = false;
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!StreamInClear(tmp) && Clock::now() < until)
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                ended = true;
                break;
            }
        if (!ended) {
            ::kill(pid, SIGKILL);
            Wait(pid);
        }
        left = StreamInClear(tmp);
    }
    ASSERT_TRUE(left) << "no pass was killed while a stream was expanded";

    const pid_t next = StartPass();
    ASSERT_GT(next, 0);
    ASSERT_EQ(Wait(next), 0) << ReadFile(m_work / "pass.log");
    EXPECT_THAT(FolderEntries(tmp), ::testing::IsEmpty());
    EXPECT_EQ(CheckFilesAndWells("the run after the kill"), kWells);
}

}  // namespace

#endif
