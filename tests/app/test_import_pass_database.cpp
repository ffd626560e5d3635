// The station's pass with the real archive reader on both backends: what the tables hold after
// a file, a file imported once whatever its move, and the order of a well's exports.
#include "app/station/import_pass.h"
#include "app/station/log_document.h"
#include "app/station/reader_importer.h"
#include "app/tools/well_export.h"
#include "app_test_util.h"
#include "db/schema.h"
#include "file_size_limit.h"
#include "import/import_fixture.h"
#include "log_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

// Forwards to the archive reader and counts the imports.
class CountingImporter : public IPassImporter {
public:
    explicit CountingImporter(IPassImporter& reader) : m_reader(reader) {}
    int ImportFile(const CString& path, int fd, const CString& password, const CString& userId,
                   CString* message) override {
        ++imports;
        return m_reader.ImportFile(path, fd, password, userId, message);
    }
    CString LogName() const override { return m_reader.LogName(); }
    CString WellName() const override { return m_reader.WellName(); }
    int imports = 0;

private:
    IPassImporter& m_reader;
};

// The real reader on a database: a file whose move fails is in the tables as after the file,
// and the passes that follow move it without importing it again.
class ImportPassOnDatabase : public ReaderFixture, public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
        m_exportDir = Work() + "/export/";
        for (const char* d : {"oldfiles", "badfiles"}) fs::create_directories(m_exportDir + d);
        m_station.m_strExportDir = m_exportDir;
        m_station.m_strDbKind = "MICROSOFT JET";
        m_station.m_strUnits = "M";
        m_station.m_strPassword1 = m_well.password;
        PrepareImporter(m_reader, m_station, &m_cancel, nullptr);
        m_reader.m_pDatabase = &Db();
        m_hooks.log = [this](const CString& s, const CString& f, const CString& d, const CString& m) {
            m_lines.push_back({s, f, d, m});
        };
    }

    bool Pass(CUnmovedFiles& unmoved) {
        m_lines.clear();
        m_hooks.unmoved = &unmoved;
        return RunImportPass(ListExportFiles(m_exportDir), PassPasswords(m_station), m_station, m_importer, m_hooks,
                             &m_cancel);
    }

    std::vector<std::optional<std::string>> Column(const std::string& sql) { return Db().QueryColumn(sql, {}); }

    // Every table the file fills, as the file has it.
    void ExpectTablesAsAfterTheFile() {
        using Values = std::vector<std::optional<std::string>>;
        EXPECT_EQ(Column("SELECT WELL_NAME FROM TQ_WELL"), Values{m_well.wellName});
        EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_2"), Values{m_well.uwi});
        EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_3"), Values{m_well.uwi});
    }

    const WellExport m_well;
    std::string m_exportDir;
    CStation m_station;
    CImportExport m_reader;
    CReaderImporter m_readerImporter{m_reader};
    CountingImporter m_importer{m_readerImporter};
    ImportPassHooks m_hooks;
    std::vector<LogLine> m_lines;
    int m_cancel = 0;
    ScopedRecordingMessageBox m_boxes;
};

TEST_P(ImportPassOnDatabase, AFileWhoseMoveFailsIsImportedOnceAndMovedLater) {
    const std::string file = m_exportDir + "WELL_A.EXP";
    ziptest::WriteFileBytes(file, WellExportArchive(m_well));
    const std::string bytes = ReadFile(file);
    // The export folder fills up halfway through the copy.
    m_hooks.copy = [half = bytes.size() / 2](int source, const CString& destination, CString* error) {
        ScopedFileSizeLimit full(half);
        return CopyExportFile(source, destination, error);
    };
    const CString detail = m_well.logName + " [" + m_well.wellName + "]";
    const LogLine ok{"ok", "well_a.exp", detail, ""};
    const LogLine copyFailed{"FAILED", "well_a.exp", "File too large", "Failed to copy file to oldfiles directory"};

    CUnmovedFiles unmoved;
    ASSERT_TRUE(Pass(unmoved));
    EXPECT_THAT(m_lines, ElementsAre(ok, copyFailed));
    ExpectTablesAsAfterTheFile();
    EXPECT_THAT(FolderEntries(m_exportDir + "oldfiles"), IsEmpty());

    // Changed since: a second import would undo it.
    Db().ExecuteSQL("UPDATE TQ_WELL SET WELL_NAME = 'Renamed since'");
    ASSERT_TRUE(Pass(unmoved));
    EXPECT_THAT(m_lines, ElementsAre(copyFailed));
    EXPECT_EQ(m_importer.imports, 1);
    EXPECT_EQ(Column("SELECT WELL_NAME FROM TQ_WELL"), std::vector<std::optional<std::string>>{"Renamed since"});

    // A station started anew knows nothing of that import: the file is imported once more,
    // with its line, and the tables are again as after the file.
    CUnmovedFiles afterRestart;
    ASSERT_TRUE(Pass(afterRestart));
    EXPECT_THAT(m_lines, ElementsAre(ok, copyFailed));
    EXPECT_EQ(m_importer.imports, 2);
    ExpectTablesAsAfterTheFile();

    m_hooks.copy = {};
    ASSERT_TRUE(Pass(afterRestart));
    EXPECT_THAT(m_lines,
                ElementsAre(LogLine{"MOVED", "well_a.exp", detail, "Imported before. Moved to oldfiles directory."}));
    EXPECT_EQ(m_importer.imports, 2);
    EXPECT_THAT(FolderEntries(m_exportDir), ElementsAre("badfiles", "oldfiles"));
    EXPECT_THAT(FolderEntries(m_exportDir + "oldfiles"), ElementsAre("WELL_A.EXP"));
    EXPECT_EQ(ReadFile(m_exportDir + "oldfiles/WELL_A.EXP"), bytes);
    ExpectTablesAsAfterTheFile();
    EXPECT_TRUE(m_boxes.Empty());
}

// Stands in for the progress window; calls onStatus as each status shows.
class ProgressHook : public IImportProgress {
public:
    void SetStatus(const CString& text) override {
        if (onStatus) onStatus(text);
    }
    void PumpMessages() override {}
    std::function<void(const CString&)> onStatus;
};

// A newer export of the well renamed over the file after the reader has verified it and before it
// expands it: the reader reads the file it verified to its end, its line says the file changed,
// "oldfiles/" holds what was imported, and the newer export stays for the next pass.
TEST_P(ImportPassOnDatabase, AFileRenamedOverDuringItsImportIsReadWholeFromTheFileOpened) {
    const std::string file = m_exportDir + "WELL_A.EXP";
    ziptest::WriteFileBytes(file, WellExportArchive(m_well));
    const std::string older = ReadFile(file);
    WellExport second = m_well;
    second.wellName = "Second export";
    ziptest::WriteFileBytes(file + ".part", WellExportArchive(second));
    const std::string newer = ReadFile(file + ".part");
    ProgressHook progress;
    progress.onStatus = [&](const CString& text) {
        if (text == "Expanding file..." && Exists(file + ".part")) ::rename((file + ".part").c_str(), file.c_str());
    };
    m_reader.m_pProgressDlg = &progress;
    const CString detail = m_well.logName + " [" + m_well.wellName + "]";

    CUnmovedFiles unmoved;
    ASSERT_TRUE(Pass(unmoved));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "well_a.exp", detail, kChangedDuringImportText}));
    ExpectTablesAsAfterTheFile();
    EXPECT_EQ(ReadFile(m_exportDir + "oldfiles/WELL_A.EXP"), older);
    EXPECT_EQ(ReadFile(file), newer);

    ASSERT_TRUE(Pass(unmoved));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"ok", "well_a.exp", m_well.logName + " [Second export]", ""}));
    EXPECT_EQ(Column("SELECT WELL_NAME FROM TQ_WELL"), std::vector<std::optional<std::string>>{"Second export"});
    EXPECT_EQ(ReadFile(m_exportDir + "oldfiles/WELL_A.EXP"), newer);
    EXPECT_THAT(FolderEntries(m_exportDir), ElementsAre("badfiles", "oldfiles"));
    EXPECT_EQ(m_importer.imports, 2);
}

TEST_P(ImportPassOnDatabase, ExportsOfOneWellAreTakenInNameOrder) {
    // The later export of the well is written first; its name sorts after the earlier one.
    const std::pair<const char*, const char*> exports[] = {
        {"tw-100_20180315.exp", "Second export"}, {"TW-100_20180314.EXP", "First export"}};
    for (const auto& [name, wellName] : exports) {
        WellExport e = m_well;
        e.wellName = wellName;
        ziptest::WriteFileBytes(m_exportDir + name, WellExportArchive(e));
    }
    CUnmovedFiles unmoved;
    ASSERT_TRUE(Pass(unmoved));
    std::vector<CString> taken;
    for (const LogLine& l : m_lines) taken.push_back(l.status + " " + l.file);
    EXPECT_THAT(taken, ElementsAre("ok tw-100_20180314.exp", "ok tw-100_20180315.exp"));
    EXPECT_EQ(Column("SELECT WELL_NAME FROM TQ_WELL"), std::vector<std::optional<std::string>>{"Second export"});
}

// Files of one pass run the same statements: each file's rows are its own, and a file the
// database refuses halfway (its rollback included) keeps none of its rows from the next file.
TEST_P(ImportPassOnDatabase, EachFileOfAPassStoresItsOwnRowsAfterAFailedOne) {
    // A second well of a name already taken is refused after its delete has run.
    Db().ExecuteSQL("CREATE UNIQUE INDEX TQ_WELL_NAME_ONCE ON TQ_WELL (WELL_NAME)");
    const std::pair<const char*, const char*> wells[] = {
        {"W-1", "Alpha"}, {"W-2", "Alpha"}, {"W-3", "Gamma"}, {"W-4", "Delta"}};
    for (const auto& [uwi, name] : wells) {
        WellExport e = m_well;
        e.uwi = uwi;
        e.wellName = name;
        ziptest::WriteFileBytes(m_exportDir + ToLower(uwi) + ".exp", WellExportArchive(e));
    }
    CUnmovedFiles unmoved;
    ASSERT_TRUE(Pass(unmoved));
    std::vector<CString> outcomes;
    for (const LogLine& l : m_lines) outcomes.push_back(l.status + " " + l.file);
    EXPECT_THAT(outcomes, ElementsAre("ok w-1.exp", "UNKNOWN w-2.exp", "ok w-3.exp", "ok w-4.exp"));
    using Values = std::vector<std::optional<std::string>>;
    EXPECT_EQ(Column("SELECT UWI || ' ' || WELL_NAME FROM TQ_WELL ORDER BY UWI"),
              (Values{"W-1 Alpha", "W-3 Gamma", "W-4 Delta"}));
    EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_2 ORDER BY UWI"), (Values{"W-1", "W-3", "W-4"}));
    EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_3 ORDER BY UWI"), (Values{"W-1", "W-3", "W-4"}));
    EXPECT_THAT(FolderEntries(m_exportDir + "badfiles"), ElementsAre("w-2.exp"));
}

// A file from a newer exporter: its box shows without waiting, and its line says why it failed.
TEST_P(ImportPassOnDatabase, ANewerVersionFileSaysWhyInItsLine) {
    ExportHeader h;
    h.version = "2017.0.0.0";
    ExportWriter w;
    w.Header(h).Str("[END]");
    ziptest::WriteFileBytes(m_exportDir + "newer.exp", ExportArchive(w.Bytes(), m_well.password));
    CUnmovedFiles unmoved;
    ASSERT_TRUE(Pass(unmoved));
    EXPECT_THAT(m_lines, ElementsAre(LogLine{"UNKNOWN", "newer.exp", "",
                                             "Export file is of a newer version, or a restricted BETA file. "
                                             "Importing this file will CORRUPT the database."}));
    EXPECT_THAT(FolderEntries(m_exportDir + "badfiles"), ElementsAre("newer.exp"));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_TRUE(m_boxes.Last().modeless);
    EXPECT_EQ(m_boxes.Last().caption, "Version Error: 2016.0.2.0  restricted");
    EXPECT_TRUE(Column("SELECT UWI FROM TQ_WELL").empty());
}

// Whoever can drop a file into the export folder chooses its name and its contents, but cannot
// write a line of their own into the log: the file's outcome is one line, however a viewer breaks
// lines, and the file is imported and moved under its real name.
TEST_P(ImportPassOnDatabase, LineBreaksInAFileNameOrWellNameLeaveOneLogLine) {
    const std::string forged = "2026-12-15 03:00:00 ok         forged-by-";
    const std::string name = "Night.exp\r\n" + forged + "name.exp\r\n.exp";
    WellExport well = m_well;
    well.wellName = "Tarnwick\r\n" + forged + "well.exp\n\u2028x";
    ziptest::WriteFileBytes(m_exportDir + name, WellExportArchive(well));

    // Written by the log document, as the station writes every outcome.
    const std::string logPath = Work() + "/ferrund.log";
    WriteFile(logPath, "");
    CLogDocument log;
    log.SetLogPath(logPath);
    m_hooks.log = [&log](const CString& s, const CString& f, const CString& d, const CString& m) {
        int cause = 0;
        EXPECT_TRUE(log.AppendLogLine(s, f, d, m, &cause)) << cause;
    };
    CUnmovedFiles unmoved;
    ASSERT_TRUE(Pass(unmoved));

    const std::string written = ReadFile(logPath);
    ASSERT_GE(written.size(), 21u);
    EXPECT_EQ(written.substr(19), FormatLogLine(std::tm{}, "ok", ToLower(name), "",
                                                well.logName + " [" + well.wellName + "]")
                                      .substr(19));
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    const std::string body = written.substr(0, written.size() - 2);
    for (const char* lineBreak : {"\r", "\n", "\v", "\f", "\u0085", "\u2028", "\u2029"})
        EXPECT_EQ(body.find(lineBreak), std::string::npos) << written;
    EXPECT_THAT(body, ::testing::HasSubstr("forged-by-name.exp\\r\\n.exp")) << written;

    EXPECT_EQ(Column("SELECT WELL_NAME FROM TQ_WELL"), std::vector<std::optional<std::string>>{well.wellName});
    EXPECT_THAT(FolderEntries(m_exportDir), ElementsAre("badfiles", "oldfiles"));
    EXPECT_THAT(FolderEntries(m_exportDir + "oldfiles"), ElementsAre(name));
}

INSTANTIATE_TEST_SUITE_P(Backends, ImportPassOnDatabase, FERRUND_BACKENDS, PrintBackend);

}  // namespace
