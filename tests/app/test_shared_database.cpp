// Several stations (one per export folder) import into one PostgreSQL database at once, each
// with the real pass in a process of its own, and the folders carry files of the same wells:
// every well ends as exactly one file's content in every table, with no file in badfiles/. A
// well that another session deletes while an update file edits it makes the file wait.
#include "app/station/import_pass.h"
#include "db/environment_fault.h"
#include "db/schema.h"
#include "db/well_lock.h"
#include "pass_runner_process.h"
#include "platform/settings.h"
#include "test_db.h"
#include "well_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#ifdef FERRUND_PASS_RUNNER

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Clock = std::chrono::steady_clock;

constexpr int kStations = 4;
constexpr int kWells = 8;
constexpr int kAccessories = 12;

std::string Uwi(int well) { return "SW-" + std::to_string(well); }
std::string FileName(int well) { return "sw-" + std::to_string(well) + ".exp"; }

// What one station's file of a well holds: its marker in every table and its own number of
// lithology rows; the files of every other station edit their lithology rows by key after the delete.
WellContent StationContent(int station) {
    const std::string marker = "s" + std::to_string(station);
    return {marker, marker, 20 + 7 * station, kAccessories, "G", station % 2 == 1 ? "UPDATE" : "INSERT"};
}

// A log line of a pass: status, file, detail, message.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
}

// Station folders over one database, each station's pass run as its own process.
class SharedDatabase {
protected:
    void Start(TestBackend backend) {
        m_db = std::make_unique<TestDatabase>(backend);
        CreateSchema(Db(), false);
        fs::create_directories(m_work / "home");
        fs::create_directories(m_work / "tmp");
        m_settings = m_work / "settings.ini";
        AppProfile().SetPath(m_settings);
        AppProfile().WriteProfileString("General", "Home Directory", m_work / "home");
    }
    void Stop() {
        AppProfile().SetPath("");
        m_db.reset();
    }

    CDatabase& Db() { return m_db->Db(); }
    std::string Folder(int station) const { return m_work / ("export-" + std::to_string(station)); }
    std::string LogOf(int station) const { return m_work / ("pass-" + std::to_string(station) + ".log"); }

    void PutFile(int station, int well, const WellContent& c) {
        fs::create_directories(Folder(station) + "/oldfiles");
        fs::create_directories(Folder(station) + "/badfiles");
        WriteExportFile(Folder(station) + "/" + FileName(well), WellStream(Uwi(well), c));
    }

    pid_t StartPass(int station) {
        return StartPassRunner(m_db->ConnectionString(), Folder(station), m_settings, m_work / "tmp", LogOf(station));
    }

    // Every line the station's passes logged, as fields.
    std::vector<std::vector<std::string>> LogLines(int station) const {
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(ReadFile(LogOf(station)));
        for (std::string line; std::getline(in, line);) lines.push_back(Fields(line));
        return lines;
    }

    std::string WellState(int well) { return WellRows(Db(), Uwi(well)); }

    TempDir m_work;
    std::string m_settings;
    std::unique_ptr<TestDatabase> m_db;
};

class StationsSharingDatabaseTest : public SharedDatabase, public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { Start(GetParam()); }
    void TearDown() override { Stop(); }
};

TEST_P(StationsSharingDatabaseTest, StationsImportingTheSameWellsAtOnceLeaveEachWellOneFilesContent) {
    for (int s = 0; s < kStations; ++s)
        for (int w = 1; w <= kWells; ++w) PutFile(s, w, StationContent(s));

    // Passes of every station at once, again while any file waits.
    int rounds = 0;
    auto waiting = [&] {
        for (int s = 0; s < kStations; ++s)
            if (!ListExportFiles(Folder(s) + "/").empty()) return true;
        return false;
    };
    while (waiting() && rounds < 20 && !HasFailure()) {
        ++rounds;
        std::vector<pid_t> passes;
        for (int s = 0; s < kStations; ++s) passes.push_back(StartPass(s));
        for (pid_t pid : passes) {
            ASSERT_GT(pid, 0);
            EXPECT_EQ(WaitForPass(pid), 0);
        }
    }
    EXPECT_FALSE(waiting()) << "files still waiting after " << rounds << " rounds";
    RecordProperty("rounds", rounds);

    int waits = 0;
    for (int s = 0; s < kStations; ++s) {
        SCOPED_TRACE("station " + std::to_string(s));
        EXPECT_THAT(FolderEntries(Folder(s) + "/badfiles"), ::testing::IsEmpty()) << ReadFile(LogOf(s));
        std::set<std::string> imported;
        for (const auto& line : LogLines(s)) {
            ASSERT_GE(line.size(), 2u);
            EXPECT_THAT(line[0], ::testing::AnyOf("ok", kWaitStatus)) << ReadFile(LogOf(s));
            if (line[0] == "ok") imported.insert(line[1]);
            if (line[0] == kWaitStatus) ++waits;
        }
        EXPECT_EQ(imported.size(), static_cast<size_t>(kWells));
    }
    RecordProperty("waits", waits);

    for (int w = 1; w <= kWells; ++w) {
        const std::string state = WellState(w);
        bool oneFile = false;
        for (int s = 0; s < kStations; ++s) oneFile = oneFile || state == WellRowsOf(StationContent(s));
        EXPECT_TRUE(oneFile) << Uwi(w) << ": " << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StationsSharingDatabaseTest, FERRUND_BACKENDS, PrintBackend);

// Sessions that hold a well or its rows on PostgreSQL (SQLite lets one writer at a time in).
class SharedPgDatabaseTest : public SharedDatabase, public ::testing::Test {
protected:
    void SetUp() override {
        // The server is started for the test run; without it this fails.
        ASSERT_FALSE(TestOdbc::PgServerOptions().empty());
        Start(TestBackend::PostgreSQL);
    }
    void TearDown() override { Stop(); }
};

// A station in the middle of a file of the well holds it: the other station's file of that well
// waits for the connection's lock timeout, then WAITs and stays with nothing of it kept; a file
// of another well goes in meanwhile. Once the well is free, the next pass imports the file.
TEST_F(SharedPgDatabaseTest, AFileOfAWellAnotherStationHoldsWaitsForTheLockTimeoutOnly) {
    const WellContent content = StationContent(0);
    PutFile(0, 1, content);
    PutFile(0, 2, content);
    CDatabase other;
    other.OpenEx(m_db->ConnectionString());
    other.BeginTrans();
    LockWellForFile(other, Uwi(1));

    const auto start = Clock::now();
    const pid_t pass = StartPass(0);
    ASSERT_GT(pass, 0);
    ASSERT_EQ(WaitForPass(pass), 0);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::seconds(4));
    EXPECT_LT(waited, std::chrono::seconds(30));
    EXPECT_THAT(LogLines(0),
                ::testing::UnorderedElementsAre(
                    ElementsAre(kWaitStatus, FileName(1), ::testing::_, FaultText(EnvironmentFault::DatabaseBusy)),
                    ElementsAre("ok", FileName(2), ::testing::_)));
    EXPECT_TRUE(Exists(Folder(0) + "/" + FileName(1)));
    EXPECT_EQ(WellState(1), "well= group= lithology= accessories=");
    EXPECT_EQ(WellState(2), WellRowsOf(content));

    other.Rollback();
    const pid_t again = StartPass(0);
    ASSERT_GT(again, 0);
    ASSERT_EQ(WaitForPass(again), 0);
    EXPECT_EQ(LogLines(0).back()[0], "ok") << ReadFile(LogOf(0));
    EXPECT_EQ(WellState(1), WellRowsOf(content));
}

// Another session deletes the well while an update file edits its rows: the edits find the rows
// gone. The file waits with nothing of it kept, and the next pass imports it into the well as the
// delete left it.
TEST_F(SharedPgDatabaseTest, AWellDeletedByAnotherSessionDuringAnUpdateFileMakesTheFileWait) {
    const int well = 1;
    const WellContent before = StationContent(0);
    PutFile(0, well, before);
    pid_t first = StartPass(0);
    ASSERT_GT(first, 0);
    ASSERT_EQ(WaitForPass(first), 0);
    ASSERT_EQ(WellState(well), WellRowsOf(before));

    // The update file keeps the well's rows and edits them by key.
    const std::string uwi = Uwi(well);
    ExportHeader h;
    h.uwi = uwi;
    h.wellName = "edited " + uwi;
    ExportWriter w;
    w.Header(h);
    CWellSet wellSet;
    w.BeginTable("TQ_WELL", "[RETAIN]", "UPDATE", 1);
    WriteRecord(w, wellSet, {{"UWI", uwi}, {"WELL_NAME", "edited"}});
    CDetAccessorySet accessory;
    w.BeginTable("TQ_DET_ACCESSARY", "[RETAIN]", "UPDATE", kAccessories);
    for (int r = 0; r < kAccessories; ++r)
        WriteRecord(w, accessory, {{"UWI", uwi}, {"GROUP_ID", "G"}, {"MD", std::to_string(r)}, {"CATEGORY", "edited"}});
    w.End();
    const std::string file = Folder(1) + "/" + FileName(well);
    fs::create_directories(Folder(1) + "/oldfiles");
    fs::create_directories(Folder(1) + "/badfiles");
    WriteExportFile(file, w);

    // The other session has deleted the well and not committed yet: the file's lookups still find
    // the rows, and its edits wait for the delete to end.
    CDatabase other;
    other.OpenEx(m_db->ConnectionString());
    other.BeginTrans();
    for (const char* table : {"TQ_WELL", "TQ_DET_LITHOLOGY_GROUP", "TQ_DET_LITHOLOGY", "TQ_DET_ACCESSARY"})
        other.ExecuteSQL(std::string("DELETE FROM ") + table + " WHERE UWI = ?", {SqlValue::MakeText(uwi)});
    const pid_t pass = StartPass(1);
    ASSERT_GT(pass, 0);
    const auto deadline = Clock::now() + std::chrono::seconds(4);
    bool blocked = false;
    while (!blocked && Clock::now() < deadline) {
        blocked = !Db().QueryColumn("SELECT 1 FROM pg_stat_activity WHERE datname = current_database() AND "
                                    "wait_event_type = 'Lock' AND pid <> pg_backend_pid()")
                       .empty();
        if (!blocked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    other.CommitTrans();
    ASSERT_EQ(WaitForPass(pass), 0);
    ASSERT_TRUE(blocked) << "the update file never waited for the delete: " << ReadFile(LogOf(1));

    const auto lines = LogLines(1);
    ASSERT_EQ(lines.size(), 1u) << ReadFile(LogOf(1));
    EXPECT_THAT(lines[0], ElementsAre(kWaitStatus, FileName(well), kTextChangedMeanwhile,
                                      FaultText(EnvironmentFault::ChangedMeanwhile)));
    EXPECT_TRUE(Exists(file));
    EXPECT_THAT(FolderEntries(Folder(1) + "/badfiles"), ::testing::IsEmpty());
    EXPECT_EQ(WellState(well), "well= group= lithology= accessories=");

    // Nothing holds the well any more: the next pass imports the file into the empty well.
    const pid_t again = StartPass(1);
    ASSERT_GT(again, 0);
    ASSERT_EQ(WaitForPass(again), 0);
    EXPECT_EQ(LogLines(1).back()[0], "ok") << ReadFile(LogOf(1));
    EXPECT_EQ(WellState(well), "well=edited group= lithology= accessories=edited*" + std::to_string(kAccessories));
}

}  // namespace

#endif
