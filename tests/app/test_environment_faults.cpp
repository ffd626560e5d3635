// Faults of the station's surroundings during a real pass (the archive reader merging into SQLite
// and PostgreSQL): the file stays in the export directory with a "WAIT" line, every table is as
// before the file, and a later pass without the fault imports it, its pictures and linked files
// written. A lost server connection is
// opened again before the next file, or the pass ends with one line and its files wait.
#include "app/station/import_pass.h"
#include "app/station/reader_importer.h"
#include "file_size_limit.h"
#include "import/import_fixture.h"
#include "read_only_folder.h"
#include "tables/well/well.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

struct Line {
    CString status, file, detail, message;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.status << ", " << l.file << ", " << l.detail << ", " << l.message << "}";
}
MATCHER_P3(IsLine, status, file, message, "") {
    return arg.status == status && arg.file == file && arg.message == message;
}

// Past the file size limit of the full-folder cases, so the expanded member, the view and each
// picture or linked file overrun it.
const std::string kViewBytes(64 * 1024, 'v');
constexpr rlim_t kFolderRoom = 16 * 1024;

// The files a file with pictures writes under the home folder, each with its own bytes.
struct Picture {
    const char* path;
    char fill;
    std::string Bytes() const { return std::string(64 * 1024, fill); }
};
const Picture kPictures[] = {
    {"SYMBOL/SS.WMF", 's'},     {"SYMBOLM/SS.WMF", 'm'},     {"Linked_Files/log.pdf", 'l'},
    {"SYMBOL/W1/SH.WMF", 'w'}, {"SYMBOLM/W1/SH.WMF", 'x'},
};
const Picture& PictureAt(const std::string& path) {
    return *std::find_if(std::begin(kPictures), std::end(kPictures), [&](const Picture& p) { return path == p.path; });
}
// The tables such a file fills.
const char* const kPictureTables[] = {"TQ_SYMBOL", "TQ_LINKS", "TQ_WELL_SYMBOL_STAGING", "TQ_WELL_SYMBOL"};

// A station with its own connection to a test database that has every table, an export
// directory, and passes run as the log view runs them.
class StationPass : public ReaderFixture {
protected:
    void Start(TestBackend backend) {
        m_tdb = std::make_unique<TestDatabase>(backend);
        CreateSchema(m_tdb->Db(), false);
        m_station.m_pDatabase = std::make_unique<CDynaDatabase>();
        m_station.m_pDatabase->OpenEx(m_tdb->ConnectionString());
        m_station.m_strDbKind = "MICROSOFT JET";
        m_station.m_strUnits = "M";
        m_station.m_strUserId = "tarnwick";
        m_station.m_strPassword1 = kExportPassword;
        m_station.m_strExportDir = Work() + "/export/";
        fs::create_directories(Work() + "/export/oldfiles");
        fs::create_directories(Work() + "/export/badfiles");
    }
    void Stop() {
        m_station.m_pDatabase.reset();
        m_tdb.reset();
    }

    // One well's file: a survey view and the well row; with pictures also a project symbol with
    // its two pictures, a linked file and a staged well symbol with its two (see kPictures).
    void PutWell(const std::string& file, const std::string& uwi, const std::string& name,
                 const std::string& view = "plan", std::string deleteStatement = {}, bool pictures = false) {
        if (deleteStatement.empty()) deleteStatement = "DELETE FROM TQ_WELL WHERE UWI = '" + uwi + "'";
        ExportWriter w;
        ExportHeader h = HeaderOf("2016.0.2.0", uwi);
        h.wellName = name;
        w.Header(h);
        w.View("Plan.svw", BytesOf(view));
        w.BeginTable("TQ_WELL", deleteStatement, "INSERT", 1);
        CWellSet prototype;
        WriteRecord(w, prototype, {{"UWI", uwi}, {"WELL_NAME", name}});
        if (pictures) {
            auto bytes = [](const char* path) { return BytesOf(PictureAt(path).Bytes()); };
            auto symbolFields = [&w]() {
                w.Num("200").Num("50").Num("21").Str("y").Num("200").Num("240").Str("c").Str("y").Str("y");
                w.Str("").Str("");
            };
            w.BeginTable("TQ_SYMBOL", "DELETE FROM TQ_SYMBOL WHERE SHORT_FORM = 'ss'", "INSERT", 1);
            w.Str("ss").Str("lith").Str("Sandstone").Str("SS.WMF");
            symbolFields();
            w.Str("");  // UDC
            w.ByteArray(bytes("SYMBOL/SS.WMF")).ByteArray(bytes("SYMBOLM/SS.WMF"));
            w.BeginTable("TQ_LINKS", "DELETE FROM TQ_LINKS WHERE UWI = '" + uwi + "'", "INSERT", 1);
            w.Str(uwi).Str("L1").Num("1234.5").Num("0.25").Str("C:\\Links\\").Str("log.pdf").Str("core photo");
            w.ByteArray(bytes("Linked_Files/log.pdf"));
            w.BeginTable("TQ_WELL_SYMBOL_STAGING", "DELETE FROM TQ_WELL_SYMBOL_STAGING WHERE UWI = '" + uwi + "'",
                         "INSERT", 1);
            w.Str(uwi).Str("sh").Str("lith").Str("Shale").Str("SH.WMF");
            symbolFields();
            w.Str("YES");
            w.ByteArray(bytes("SYMBOL/W1/SH.WMF")).ByteArray(bytes("SYMBOLM/W1/SH.WMF"));
        }
        w.End();
        WriteExportFile(m_station.m_strExportDir + file, w);
    }

    bool Pass(const std::vector<std::string>& order) {
        std::vector<ExportEntry> files;
        for (const auto& n : order) files.push_back({n, ToLower(n)});
        CImportExport reader;
        PrepareImporter(reader, m_station, &m_cancel, &m_progress);
        reader.m_nInMemoryBytes = m_inMemoryBytes;
        CReaderImporter importer(reader);
        ImportPassHooks hooks;
        hooks.log = [this](const CString& s, const CString& f, const CString& d, const CString& m) {
            m_lines.push_back({s, f, d, m});
        };
        hooks.showFile = [this](const CString& path) { m_current = path.substr(path.rfind('/') + 1); };
        m_lines.clear();
        return RunImportPass(files, PassPasswords(m_station), m_station, importer, hooks, &m_cancel);
    }

    // The well's name, or "<none>".
    std::string WellName(const std::string& uwi) {
        auto v = m_tdb->Db().QueryColumn("SELECT WELL_NAME FROM TQ_WELL WHERE UWI = ?", {SqlValue::MakeText(uwi)});
        return v.empty() ? "<none>" : v[0].value_or("<null>");
    }
    bool Waiting(const std::string& file) const { return fs::exists(m_station.m_strExportDir + file); }
    bool Imported(const std::string& file) const {
        return !Waiting(file) && fs::exists(m_station.m_strExportDir + "oldfiles/" + file);
    }
    std::vector<std::string> BadFiles() const { return FilesUnder(m_station.m_strExportDir + "badfiles"); }
    std::string View(const std::string& uwi) const { return HomeFile("SurveyViews/" + uwi + "/Plan.svw"); }
    // A file under the home folder, or "<none>".
    std::string HomeFile(const std::string& path) const {
        std::ifstream in(Home() + "/" + path, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
    }
    std::string Rows(const std::string& table) {
        return m_tdb->Db().QueryColumn("SELECT COUNT(*) FROM " + table).at(0).value_or("<null>");
    }

    std::unique_ptr<TestDatabase> m_tdb;
    CStation m_station;
    RecordingProgress m_progress;
    int m_cancel = 0;
    uint64_t m_inMemoryBytes = CImportExport::kInMemoryBytes;  // the reader's
    std::vector<Line> m_lines;
    CString m_current;
    ScopedRecordingMessageBox m_boxes;
};

// ---- the fault table ----

enum class Cause {
    DatabaseLocked,
    DatabaseReadOnly,
    TempFolderFull,
    HomeFolderFullDuringView,
    HomeFolderReadOnlyForView,
    SurveyViewsReadOnly,
    HomeFolderFullDuringSymbol,
    HomeFolderFullDuringLink,
    HomeFolderFullDuringStagedSymbol,
    WellSymbolTableLocked,
    WellChoiceListLocked,
};

struct FaultRow {
    const char* name;
    Cause cause;
    EnvironmentFault fault;
    const char* detail;  // part of the line's detail
    bool pictures;       // the file carries pictures, a linked file and a staged symbol
    bool viewStays;      // the fault comes before the view is written
    bool box;            // a write error's box shows, as it always does
    const char* refused; // the picture that found the home folder full, not left half written
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class FaultTable : public StationPass, public ::testing::TestWithParam<std::tuple<TestBackend, FaultRow>> {
protected:
    void SetUp() override { Start(std::get<0>(GetParam())); }
    void TearDown() override {
        m_other.reset();
        m_locked.reset();
        // An immutable file could not be removed.
        if (!m_readOnlyFile.empty()) SetImmutableFlag(m_readOnlyFile, false);
        Stop();
    }
    bool Sqlite() const { return std::get<0>(GetParam()) == TestBackend::SQLite; }

    // Sets the fault up; it lasts until Heal. The full folders last for one pass.
    void Inject(Cause what) {
        CDatabase& db = *m_station.m_pDatabase;
        switch (what) {
        case Cause::DatabaseLocked:
            // Another connection holds a write lock: SQLite's busy timeout, or our lock_timeout on
            // PostgreSQL, ends the wait after 5 s.
            HoldLock(Sqlite() ? "DELETE FROM TQ_WELL WHERE UWI = 'none'" : "LOCK TABLE TQ_WELL IN ACCESS EXCLUSIVE MODE");
            break;
        // Tables that only the well-symbol step after the sections touches (PostgreSQL).
        case Cause::WellSymbolTableLocked: HoldLock("LOCK TABLE TQ_WELL_SYMBOL IN ACCESS EXCLUSIVE MODE"); break;
        case Cause::WellChoiceListLocked: HoldLock("LOCK TABLE TQ_WELL_CHOICE_LIST IN ACCESS EXCLUSIVE MODE"); break;
        case Cause::HomeFolderFullDuringSymbol: FillHomeAt("TQ_SYMBOL"); break;
        case Cause::HomeFolderFullDuringLink: FillHomeAt("TQ_LINKS"); break;
        case Cause::HomeFolderFullDuringStagedSymbol: FillHomeAt("TQ_WELL_SYMBOL_STAGING"); break;
        case Cause::DatabaseReadOnly:
            // As an administrator would make it read-only; the station's session is closed, so that
            // the pass opens one that finds the database so.
            SetReadOnly(true);
            db.Close();
            break;
        case Cause::TempFolderFull:
            // As for a large member: a small one is expanded in memory, not in the folder.
            m_inMemoryBytes = 0;
            m_full = std::make_unique<ScopedFileSizeLimit>(kFolderRoom);
            break;
        case Cause::HomeFolderReadOnlyForView: LockFolder(Home(), "SurveyViews"); break;
        case Cause::SurveyViewsReadOnly: LockFolder(Home() + "/SurveyViews", "W1"); break;
        case Cause::HomeFolderFullDuringView:
            // The folder fills once the file is expanded, before its view is written.
            m_progress.onPump = [this](int) {
                if (!m_full) m_full = std::make_unique<ScopedFileSizeLimit>(kFolderRoom);
            };
            break;
        }
    }
    void Heal(Cause what) {
        m_full.reset();
        m_locked.reset();
        m_progress.onPump = nullptr;
        m_progress.mergeLine.onStatus = nullptr;
        if (m_other) m_other->Rollback();
        if (what == Cause::DatabaseReadOnly) {
            SetReadOnly(false);
            m_station.m_pDatabase->Close();
        }
    }

    // The folder takes no new entries, and the view's folder below it is gone, to be made anew.
    void LockFolder(const std::string& folder, const std::string& gone) {
        fs::remove_all(folder + "/" + gone);
        m_locked = std::make_unique<ScopedReadOnlyFolder>(folder);
        ASSERT_TRUE(m_locked->Refuses()) << folder << " cannot be made read-only here";
    }

    void HoldLock(const std::string& statement) {
        m_other = std::make_unique<CDatabase>();
        m_other->OpenEx(m_tdb->ConnectionString());
        m_other->BeginTrans();
        m_other->ExecuteSQL(statement);
    }
    // The folder fills as the section's first record is read: after the view and the sections
    // before it, and before any database write of the section (the size limit holds for the
    // SQLite database too).
    void FillHomeAt(const CString& section) {
        m_progress.mergeLine.onStatus = [this, section](const CString& text) {
            if (!m_full && !m_progress.statuses.empty() && m_progress.statuses.back() == section &&
                text == "Inserting Record [1]...")
                m_full = std::make_unique<ScopedFileSizeLimit>(kFolderRoom);
        };
    }

    // SQLite: the database file made immutable (root writes a file whatever its mode; where the
    // flag cannot be set, the test does not run as root and the mode is enough). PostgreSQL: the
    // database's sessions default to read-only transactions.
    void SetReadOnly(bool on) {
        if (!Sqlite()) {
            const std::string name = m_tdb->Db().QueryColumn("SELECT current_database()").at(0).value_or("");
            m_tdb->Db().ExecuteSQL("ALTER DATABASE " + name +
                                   (on ? " SET default_transaction_read_only = on" : " RESET default_transaction_read_only"));
            return;
        }
        const std::string& connect = m_tdb->ConnectionString();
        const size_t start = connect.find("Database=") + 9;
        const std::string file = connect.substr(start, connect.find(';', start) - start);
        if (!SetImmutableFlag(file, on)) {
            ASSERT_EQ(::chmod(file.c_str(), on ? 0444 : 0644), 0) << file;
        }
        m_readOnlyFile = on ? file : std::string();
    }

    std::unique_ptr<CDatabase> m_other;
    std::unique_ptr<ScopedFileSizeLimit> m_full;
    std::unique_ptr<ScopedReadOnlyFolder> m_locked;
    std::string m_readOnlyFile;
};

TEST_P(FaultTable, TheFileWaitsUntouchedAndImportsOnceTheFaultIsGone) {
    const FaultRow& row = std::get<1>(GetParam());
    PutWell("w1.exp", "W1", "Old name", "old view");
    ASSERT_TRUE(Pass({"w1.exp"}));
    ASSERT_THAT(m_lines, ElementsAre(IsLine("ok", "w1.exp", ""))) << ::testing::PrintToString(m_lines);

    PutWell("w1.exp", "W1", "New name", kViewBytes, {}, row.pictures);
    Inject(row.cause);
    EXPECT_TRUE(Pass({"w1.exp"}));
    // Gone before anything is looked at: a lock would hold up this test's own queries.
    Heal(row.cause);
    ASSERT_THAT(m_lines, ElementsAre(IsLine("WAIT", "w1.exp", FaultText(row.fault))))
        << ::testing::PrintToString(m_lines);
    EXPECT_THAT(m_lines[0].detail, HasSubstr(row.detail));
    EXPECT_EQ(m_lines[0].detail.find('\n'), CString::npos);
    EXPECT_TRUE(Waiting("w1.exp"));
    EXPECT_THAT(BadFiles(), IsEmpty());
    EXPECT_EQ(WellName("W1"), "Old name");
    for (const char* table : kPictureTables) EXPECT_EQ(Rows(table), "0") << table;
    if (row.viewStays) {
        EXPECT_EQ(View("W1"), "old view");
    }
    // Pictures are files, written as they are read: those before the fault stay, the one that
    // found the folder full is not there in part.
    if (row.refused) {
        EXPECT_EQ(HomeFile(row.refused), "<none>");
    }
    EXPECT_THAT(TempLeft(), IsEmpty());
    // Only a write error shows a box, as it always does; it waits on nobody.
    EXPECT_EQ(m_boxes.Count(), row.box ? 1u : 0u) << ::testing::PrintToString(m_boxes.Texts());
    for (const RecordedBox& box : m_boxes.Boxes()) EXPECT_TRUE(box.modeless) << box;

    EXPECT_TRUE(Pass({"w1.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(IsLine("ok", "w1.exp", ""))) << ::testing::PrintToString(m_lines);
    EXPECT_TRUE(Imported("w1.exp"));
    EXPECT_EQ(WellName("W1"), "New name");
    EXPECT_EQ(View("W1"), kViewBytes);
    if (row.pictures) {
        for (const char* table : kPictureTables) EXPECT_EQ(Rows(table), "1") << table;
        for (const Picture& picture : kPictures) EXPECT_EQ(HomeFile(picture.path), picture.Bytes()) << picture.path;
    }
}

constexpr EnvironmentFault kHome = EnvironmentFault::HomeFolder;
const FaultRow kRows[] = {
    {"DatabaseLocked", Cause::DatabaseLocked, EnvironmentFault::DatabaseBusy, "", false, false, false, nullptr},
    {"DatabaseReadOnly", Cause::DatabaseReadOnly, EnvironmentFault::DatabaseReadOnly, "", false, false, false, nullptr},
    {"TempFolderFull", Cause::TempFolderFull, EnvironmentFault::TempFolder, "Cannot write ", false, true, false,
     nullptr},
    {"HomeFolderFullDuringView", Cause::HomeFolderFullDuringView, kHome, "Failed to open ", false, true, true, nullptr},
    {"HomeFolderReadOnlyForView", Cause::HomeFolderReadOnlyForView, kHome, "/SurveyViews/W1/Plan.svw", false, false,
     false, "SurveyViews/W1/Plan.svw"},
    {"SurveyViewsReadOnly", Cause::SurveyViewsReadOnly, kHome, "/SurveyViews/W1/Plan.svw", false, false, false,
     "SurveyViews/W1/Plan.svw"},
    {"HomeFolderFullDuringSymbol", Cause::HomeFolderFullDuringSymbol, kHome, "/SYMBOL/SS.WMF", true, false, true,
     "SYMBOL/SS.WMF"},
    {"HomeFolderFullDuringLink", Cause::HomeFolderFullDuringLink, kHome, "/Linked_Files/log.pdf", true, false, true,
     "Linked_Files/log.pdf"},
    {"HomeFolderFullDuringStagedSymbol", Cause::HomeFolderFullDuringStagedSymbol, kHome, "/SYMBOL/W1/SH.WMF", true,
     false, true, "SYMBOL/W1/SH.WMF"},
};
// Locks of single tables: SQLite locks the whole database, which the first row already covers.
const FaultRow kPostgresRows[] = {
    {"WellSymbolTableLocked", Cause::WellSymbolTableLocked, EnvironmentFault::DatabaseBusy, "lock timeout", true,
     false, false, nullptr},
    {"WellChoiceListLocked", Cause::WellChoiceListLocked, EnvironmentFault::DatabaseBusy, "lock timeout", true, false,
     false, nullptr},
};

std::string RowName(const ::testing::TestParamInfo<FaultTable::ParamType>& info) {
    return BackendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}
INSTANTIATE_TEST_SUITE_P(Rows, FaultTable, ::testing::Combine(FERRUND_BACKENDS, ::testing::ValuesIn(kRows)), RowName);
INSTANTIATE_TEST_SUITE_P(PostgresRows, FaultTable,
                         ::testing::Combine(::testing::Values(TestBackend::PostgreSQL), ::testing::ValuesIn(kPostgresRows)),
                         RowName);

// ---- the connection ----

class StationPassTest : public StationPass, public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { Start(GetParam()); }
    void TearDown() override { Stop(); }
};

TEST_P(StationPassTest, AStatementTheDatabaseRefusesIsStillTheFilesFault) {
    PutWell("w1.exp", "W1", "One", "plan", "DELETE FROM TQ_WELL WHERE NO_SUCH_COLUMN = 'W1'");
    EXPECT_TRUE(Pass({"w1.exp"}));
    ASSERT_EQ(m_lines.size(), 1u) << ::testing::PrintToString(m_lines);
    EXPECT_EQ(m_lines[0].status, "UNKNOWN");
    EXPECT_THAT(ToUpper(m_lines[0].message), HasSubstr("NO_SUCH_COLUMN"));
    EXPECT_THAT(BadFiles(), ElementsAre("w1.exp"));
    EXPECT_EQ(WellName("W1"), "<none>");
}

// A folder name the file system refuses (here: too long) is the file's own: the file fails.
TEST_P(StationPassTest, AViewFolderTheFileSystemRefusesIsStillTheFilesFault) {
    const std::string uwi(300, 'u');
    PutWell("w1.exp", uwi, "One");
    EXPECT_TRUE(Pass({"w1.exp"}));
    ASSERT_EQ(m_lines.size(), 1u) << ::testing::PrintToString(m_lines);
    EXPECT_EQ(m_lines[0].status, "UNKNOWN");
    EXPECT_THAT(m_lines[0].message, HasSubstr("Failed to open " + Home() + "/SurveyViews/" + uwi + "/Plan.svw"));
    EXPECT_THAT(BadFiles(), ElementsAre("w1.exp"));
    EXPECT_EQ(WellName(uwi), "<none>");
}

TEST_P(StationPassTest, AClosedConnectionIsOpenedAgainBeforeTheFirstFile) {
    PutWell("w1.exp", "W1", "One");
    m_station.m_pDatabase->Close();
    EXPECT_TRUE(Pass({"w1.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(IsLine("ok", "w1.exp", ""))) << ::testing::PrintToString(m_lines);
    EXPECT_TRUE(m_station.m_pDatabase->IsOpen());
    EXPECT_EQ(WellName("W1"), "One");
}

INSTANTIATE_TEST_SUITE_P(Backends, StationPassTest, FERRUND_BACKENDS, PrintBackend);

// The server ends our session in the middle of a pass (as a server shutdown or an administrator
// does). SQLite has no server to lose: its file stays open in the process.
class ServerGonePgTest : public StationPass, public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestOdbc::PgAvailable()) {
            TestOdbc::PgServerOptions();  // reports the missing server
            GTEST_SKIP();
        }
        Start(TestBackend::PostgreSQL);
        m_database = m_tdb->Db().QueryColumn("SELECT current_database()").at(0).value_or("");
        for (const char* uwi : {"W1", "W2", "W3"})
            PutWell(ToLower(std::string(uwi)) + ".exp", uwi, std::string("Well ") + uwi);
    }
    void TearDown() override {
        if (m_refusing) Admin().ExecuteSQL("ALTER DATABASE " + m_database + " ALLOW_CONNECTIONS true");
        Stop();
    }
    // The test's own connection, to the server's maintenance database: a database cannot refuse
    // connections from a session of its own.
    CDatabase& Admin() {
        if (!m_admin.IsOpen()) m_admin.OpenEx("DRIVER={PostgreSQL ANSI};" + TestOdbc::PgServerOptions() + ";Database=postgres");
        return m_admin;
    }

    // Ends the station's session at the first section of the file, and waits until it is gone.
    void EndSessionDuring(const std::string& file) {
        const std::string pid = m_station.m_pDatabase->QueryColumn("SELECT pg_backend_pid()").at(0).value_or("");
        m_progress.onPump = [this, file, pid](int) {
            if (m_current != file || m_ended) return;
            m_ended = true;
            if (m_refuse) {
                Admin().ExecuteSQL("ALTER DATABASE " + m_database + " ALLOW_CONNECTIONS false");
                m_refusing = true;
            }
            Admin().QueryColumn("SELECT pg_terminate_backend(" + pid + ")");
            for (int i = 0; i < 100; ++i) {
                auto n = Admin().QueryColumn("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid);
                if (n.at(0).value_or("1") == "0") break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        };
    }

    CDatabase m_admin;
    std::string m_database;
    bool m_refuse = false, m_refusing = false, m_ended = false;
};

TEST_F(ServerGonePgTest, TheFileThatLostItWaitsAndTheNextFileReconnects) {
    EndSessionDuring("w2.exp");
    EXPECT_TRUE(Pass({"w1.exp", "w2.exp", "w3.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(IsLine("ok", "w1.exp", ""),
                                     IsLine("WAIT", "w2.exp", "Database connection lost. Try again later."),
                                     IsLine("ok", "w3.exp", "")))
        << ::testing::PrintToString(m_lines);
    EXPECT_TRUE(Imported("w1.exp"));
    EXPECT_TRUE(Waiting("w2.exp"));
    EXPECT_TRUE(Imported("w3.exp"));
    EXPECT_THAT(BadFiles(), IsEmpty());
    EXPECT_EQ(WellName("W2"), "<none>");
    EXPECT_EQ(WellName("W3"), "Well W3");

    m_progress.onPump = nullptr;
    EXPECT_TRUE(Pass({"w2.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(IsLine("ok", "w2.exp", ""))) << ::testing::PrintToString(m_lines);
    EXPECT_EQ(WellName("W2"), "Well W2");
}

TEST_F(ServerGonePgTest, WhileTheServerRefusesThePassSaysSoOnceAndItsFilesWait) {
    m_refuse = true;
    EndSessionDuring("w2.exp");
    EXPECT_TRUE(Pass({"w1.exp", "w2.exp", "w3.exp"}));
    ASSERT_THAT(m_lines, ElementsAre(IsLine("ok", "w1.exp", ""),
                                     IsLine("WAIT", "w2.exp", "Database connection lost. Try again later."),
                                     IsLine("WAIT", "", kNoConnectionText)))
        << ::testing::PrintToString(m_lines);
    EXPECT_THAT(m_lines[2].detail, HasSubstr("not currently accepting connections"));
    EXPECT_TRUE(Waiting("w2.exp"));
    EXPECT_TRUE(Waiting("w3.exp"));
    EXPECT_THAT(BadFiles(), IsEmpty());

    // Every later pass tries once, before its first file, and tries no file.
    m_progress.onPump = nullptr;
    const int pumps = m_progress.pumps;
    EXPECT_TRUE(Pass({"w2.exp", "w3.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(IsLine("WAIT", "", kNoConnectionText))) << ::testing::PrintToString(m_lines);
    EXPECT_EQ(m_progress.pumps, pumps);
    EXPECT_FALSE(m_station.m_pDatabase->IsOpen());

    Admin().ExecuteSQL("ALTER DATABASE " + m_database + " ALLOW_CONNECTIONS true");
    m_refusing = false;
    EXPECT_TRUE(Pass({"w2.exp", "w3.exp"}));
    EXPECT_THAT(m_lines, ElementsAre(IsLine("ok", "w2.exp", ""), IsLine("ok", "w3.exp", "")))
        << ::testing::PrintToString(m_lines);
    EXPECT_EQ(WellName("W2"), "Well W2");
    EXPECT_EQ(WellName("W3"), "Well W3");
    EXPECT_THAT(BadFiles(), IsEmpty());
}

}  // namespace
