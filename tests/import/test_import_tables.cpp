// Table sections of real export files merged into SQLite and PostgreSQL: the well and its
// fix-ups, the values every set is given, unknown sections, cancel, the choice-list and symbol
// fixes of old files, the well-symbol hook and the legacy percent fills.
#include "import_fixture.h"

#include "db/schema.h"
#include "db/table_extras.h"
#include "db/version.h"
#include "tables/detail/percent_fill_layer.h"
#include "tables/well/well.h"
#include "test_db.h"

#include <gmock/gmock.h>

#include <optional>
#include <set>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// ---- fixture ----

class TablesTest : public ReaderFixture, public BackendTest {
protected:
    // The schema is built first. Then four tables are replaced by one-column UWI tables so that
    // ProbeSet can merge into them in place of the real classes.
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
        // The probes stand in for these classes, over tables of their own shape.
        for (const char* table : {"TQ_FORMATION", "TQ_RCH_FONTS", "TQ_PROJECT", "TQ_WELL_SYMBOL_STAGING"}) {
            // Dropping first lets the probe's shape replace whatever table CreateSchema made under
            // that name.
            Db().ExecuteSQL(std::string("DROP TABLE IF EXISTS ") + table);
            Db().ExecuteSQL(std::string("CREATE TABLE ") + table + " (UWI VARCHAR(255))");
        }

        // These reader settings are what ValuesHandedToEverySet expects every created set to
        // receive: the database pointer, the kind "MICROSOFT JET" and import method 3.
        m_reader.m_pDatabase = &Db();
        m_reader.m_strDbKind = "MICROSOFT JET";
        m_reader.m_strDbUnits = "M";
        m_reader.m_pProgressDlg = &m_progress;
        m_reader.m_nImportMethod = 3;
        Supply("CFormationSet", "TQ_FORMATION");
        Supply("CRichFontSet", "TQ_RCH_FONTS");
        Supply("CProjectSet", "TQ_PROJECT");
        Supply("CWellSymbolStagingSet", "TQ_WELL_SYMBOL_STAGING");
    }
    // g_nImportCancel is global, so it is cleared after each test; otherwise a cancel raised in
    // one test would end the next test's first import.
    void TearDown() override {
        g_nImportCancel = 0;
        BackendTest::TearDown();
    }

    // A probe set over `table` for the sections of a class.
    void Supply(const CString& className, const CString& table) {
        // Each section of the class gets a fresh ProbeSet over the same table; table is captured
        // by value. The probe is handed pointers to m_handed and m_notes, so tests can read back
        // what each created set was given.
        m_reader.classes[className] = [this, table] { return std::make_unique<ProbeSet>(table, &m_handed, &m_notes); };
    }

    // One TQ_WELL section with one well record.
    static void WellSection(ExportWriter& w, const std::string& uwi, const std::string& name,
                            const std::map<std::string, std::string>& more = {}) {
        // The section's delete statement removes the UWI's earlier row before the insert. That is
        // why importing the same file twice still leaves one TQ_WELL row.
        w.BeginTable("TQ_WELL", "DELETE FROM TQ_WELL WHERE UWI = '" + uwi + "'", "INSERT", 1);
        // WriteRecord takes the record's layout from a default CWellSet. Fields in more are
        // written as given, but UWI and WELL_NAME always override any value more holds for them.
        CWellSet prototype;
        std::map<std::string, std::string> values = more;
        values["UWI"] = uwi;
        values["WELL_NAME"] = name;
        WriteRecord(w, prototype, values);
    }
    // A probe section with one record per note.
    static void ProbeSection(ExportWriter& w, const std::string& section, const std::string& table,
                             const std::vector<std::string>& notes, const std::string& uwi = "W1") {
        // One single-string record is written per note. The delete clears the UWI's old rows
        // first, with W1 by default. The record count is cast to uint16_t, so a section holds at
        // most 65535 notes.
        w.BeginTable(section, "DELETE FROM " + table + " WHERE UWI = '" + uwi + "'", "INSERT",
                     static_cast<uint16_t>(notes.size()));
        for (const auto& n : notes) w.Str(n);
    }

    // PrepareFile places the written file for the reader, and the full read (first argument false)
    // follows. quiet defaults to true, so no box appears unless a test asks for one.
    int Import(const ExportWriter& w, bool quiet = true) {
        PrepareFile(m_reader, w);
        m_error.clear();
        return m_reader.ImportFile(false, quiet, &m_error);
    }

    std::vector<std::optional<std::string>> Column(const std::string& sql, const std::vector<SqlValue>& p = {}) {
        return Db().QueryColumn(sql, p);
    }
    // COUNT(*) comes back as text and is parsed with stoul. No row, or a null, counts as 0.
    size_t Count(const std::string& table, const std::string& where = "1 = 1", const std::vector<SqlValue>& p = {}) {
        auto v = Column("SELECT COUNT(*) FROM " + table + " WHERE " + where, p);
        return v.empty() || !v[0] ? 0 : std::stoul(*v[0]);
    }
    std::string Value(const std::string& sql, const std::vector<SqlValue>& p = {}) {
        auto v = Column(sql, p);
        // "<null>" stands for both an empty result and a null value, so tests can compare nulls as
        // plain text.
        return v.empty() || !v[0] ? std::string("<null>") : *v[0];
    }
    // Numbers are compared as doubles, so "1234" and "1234.0" from different backends compare
    // equal.
    static double Num(const std::string& s) { return std::stod(s); }

    TestReader m_reader;
    RecordingProgress m_progress;
    CString m_error;
    std::vector<HandedValues> m_handed;
    std::vector<CString> m_notes;
    ScopedRecordingMessageBox m_boxes;
};

// Views are written first, before any table section. The progress statuses must follow the file's
// order: the expansion, each view, then each section name.
TEST_P(TablesTest, FullFileWithWellAndViews) {
    ExportWriter w;
    ExportHeader h = HeaderOf("2016.0.2.0", "W1");
    h.wellName = "Tarn A-1";
    w.Header(h);
    w.View("Section A-A.svw", BytesOf("first view")).View("Plan.svw", BytesOf(std::string("\0\1\2", 3)));
    WellSection(w, "W1", "Tarn A-1", {{"KB_ELEV", "1234"}, {"SPUD_DATE", "2015-03-04"}, {"COUNTRY", "Canada"}});
    w.End();

    ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
    EXPECT_EQ(m_error, "");
    EXPECT_EQ(Count("TQ_WELL"), 1u);
    EXPECT_EQ(Value("SELECT WELL_NAME FROM TQ_WELL WHERE UWI = 'W1'"), "Tarn A-1");
    EXPECT_EQ(Value("SELECT COUNTRY FROM TQ_WELL WHERE UWI = 'W1'"), "Canada");
    EXPECT_DOUBLE_EQ(Num(Value("SELECT KB_ELEV FROM TQ_WELL WHERE UWI = 'W1'")), 1234.0);
    // HasSubstr accepts any stored form of the date that contains the given text.
    EXPECT_THAT(Value("SELECT SPUD_DATE FROM TQ_WELL WHERE UWI = 'W1'"), HasSubstr("2015-03-04"));
    // A well field the record did not name is read back as null.
    EXPECT_EQ(Value("SELECT RIG_RELEASE_DATE FROM TQ_WELL WHERE UWI = 'W1'"), "<null>");

    // The companion rows of a kind other than ORACLE and SYBASE.
    EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_2"), std::vector<std::optional<std::string>>{"W1"});
    EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_3"), std::vector<std::optional<std::string>>{"W1"});

    // FilesUnder lists paths in name order, so Plan.svw comes before Section A-A.svw even though
    // the file carries them the other way round.
    EXPECT_EQ(FilesUnder(Home()), (std::vector<std::string>{"SurveyViews/W1/Plan.svw", "SurveyViews/W1/Section A-A.svw"}));
    EXPECT_EQ(ziptest::ReadFileBytes(Home() + "/SurveyViews/W1/Plan.svw"), std::string("\0\1\2", 3));
    EXPECT_THAT(m_progress.statuses, ElementsAre("Expanding file...", "Section A-A.svw", "Plan.svw", "TQ_WELL"));
    EXPECT_THAT(m_progress.mergeLine.texts, Contains("Inserting Record [1]..."));
    // After the merge lines such as "Inserting Record [1]...", the last line must be the success
    // text.
    EXPECT_EQ(m_progress.mergeLine.texts.back(), "Loaded successfully.");
    EXPECT_TRUE(TempLeft().empty());
    EXPECT_TRUE(m_boxes.Empty());

    // Again: the well row is replaced and the companions are not added twice.
    ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
    // On the second import the companion rows for W1 already exist, so each companion table still
    // holds one row.
    EXPECT_EQ(Count("TQ_WELL"), 1u);
    EXPECT_EQ(Count("TQ_WELL_2"), 1u);
    EXPECT_EQ(Count("TQ_WELL_3"), 1u);
}

// The well's UWI and name reach later sets on ORACLE and SYBASE only; companion rows are
// made on the other kinds, with the header's UWI without trailing blanks.
TEST_P(TablesTest, WellFixUpsByDatabaseKind) {
    // handsOn marks the kinds on which the well's UWI and name reach the sets of later sections.
    struct Case {
        const char* kind;
        bool handsOn;
    };
    // "oracle" in lower case behaves like the other kinds: it gets companion rows and hands
    // nothing on, so the kind is matched case-sensitively.
    for (const Case c : {Case{"ORACLE", true}, Case{"SYBASE", true}, Case{"MICROSOFT JET", false},
                         Case{"oracle", false}}) {
        SCOPED_TRACE(c.kind);
        Db().ExecuteSQL("DELETE FROM TQ_WELL_2");
        Db().ExecuteSQL("DELETE FROM TQ_WELL_3");
        m_handed.clear();
        m_reader.m_strDbKind = c.kind;
        ExportWriter w;
        // The header UWI "HDR1  " has trailing blanks. Below, the companion rows carry "HDR1", and
        // the row name "Row Name  " reaches later sets as "Row Name".
        w.Header(HeaderOf("2016.0.2.0", "HDR1  "));
        ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"before the well"});
        WellSection(w, "WROW", "Row Name  ");
        ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"after the well"});
        w.End();
        ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
        ASSERT_EQ(m_handed.size(), 2u);
        // The set made before the well section gets an empty UWI, because nothing has been handed
        // on yet.
        EXPECT_EQ(m_handed[0].wellUwi, "");
        EXPECT_EQ(m_handed[1].wellUwi, c.handsOn ? "WROW" : "");
        EXPECT_EQ(m_handed[1].wellName, c.handsOn ? "Row Name" : "");
        // m_strWellRowUWI takes the well row's UWI ("WROW", not the header's) only on ORACLE and
        // SYBASE.
        EXPECT_EQ(m_reader.m_strWellRowUWI, c.handsOn ? "WROW" : "");
        if (c.handsOn) {
            EXPECT_EQ(Count("TQ_WELL_2"), 0u);
            EXPECT_EQ(Count("TQ_WELL_3"), 0u);
        } else {
            EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_2"), std::vector<std::optional<std::string>>{"HDR1"});
            EXPECT_EQ(Column("SELECT UWI FROM TQ_WELL_3"), std::vector<std::optional<std::string>>{"HDR1"});
        }
    }

    // The next file of the same pass starts without the previous well.
    m_reader.m_strDbKind = "ORACLE";
    // A new file starts with an empty well UWI and name, even though the previous loop ended on
    // ORACLE with "WROW" handed on.
    m_handed.clear();
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "HDR2"));
    ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"x"}, "HDR2");
    w.End();
    ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
    ASSERT_EQ(m_handed.size(), 1u);
    EXPECT_EQ(m_handed[0].wellUwi, "");
    EXPECT_EQ(m_handed[0].wellName, "");
}

// A companion row that exists already is kept; the missing one is added.
TEST_P(TablesTest, ExistingCompanionRowsStay) {
    // With TQ_WELL_2 already holding W1, only the TQ_WELL_3 row is added, so neither table ends up
    // with a duplicate.
    Db().ExecuteSQL("INSERT INTO TQ_WELL_2 (UWI) VALUES ('W1')");
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "W1"));
    WellSection(w, "W1", "One");
    w.End();
    ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
    EXPECT_EQ(Count("TQ_WELL_2"), 1u);
    EXPECT_EQ(Count("TQ_WELL_3"), 1u);

    // A lower-case section name makes a well set, but no fix-up runs.
    Db().ExecuteSQL("DELETE FROM TQ_WELL_3");
    ExportWriter lower;
    lower.Header(HeaderOf("2016.0.2.0", "W1"));
    // "tq_well" still yields a well set, whose record replaces the TQ_WELL row. But TQ_WELL_3
    // stays empty, so the companion step runs only for the upper-case name.
    lower.BeginTable("tq_well", "DELETE FROM TQ_WELL WHERE UWI = 'W1'", "INSERT", 1);
    CWellSet prototype;
    WriteRecord(lower, prototype, {{"UWI", "W1"}, {"WELL_NAME", "One"}});
    lower.End();
    ASSERT_EQ(Import(lower), CImportExport::kImported) << m_error;
    EXPECT_EQ(Count("TQ_WELL"), 1u);
    EXPECT_EQ(Count("TQ_WELL_3"), 0u);
}

TEST_P(TablesTest, ValuesHandedToEverySet) {
    ExportWriter w;
    ExportHeader h = HeaderOf("2016.0.2.0", "W1");
    h.logName = "Mud Log";
    w.Header(h);
    // "TQ_RCH_FONT" and "tq_rch_fonts" both map to CRichFontSet, so both sections merge into the
    // probe table TQ_RCH_FONTS.
    ProbeSection(w, "TQ_RCH_FONT", "TQ_RCH_FONTS", {"old font name"});
    ProbeSection(w, "tq_rch_fonts", "TQ_RCH_FONTS", {"table's own name"});
    w.End();
    ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
    ASSERT_EQ(m_handed.size(), 2u);
    for (const auto& v : m_handed) {
        EXPECT_EQ(v.version, "2016.0.2.0");
        EXPECT_EQ(v.uwi, "W1");
        EXPECT_EQ(v.logName, "Mud Log");
        EXPECT_EQ(v.dbKind, "MICROSOFT JET");
        EXPECT_EQ(v.importMethod, 3);
        EXPECT_EQ(v.db, &Db());
    }
    EXPECT_EQ(m_handed[0].sectionName, "TQ_RCH_FONT");  // the set's table differs
    // sectionName is handed only when the section's name differs from the set's table.
    // "tq_rch_fonts" matches TQ_RCH_FONTS apart from case, so the second set gets an empty name.
    EXPECT_EQ(m_handed[1].sectionName, "");
    // Both sections delete W1's rows before inserting. The second delete removes the first
    // section's row, leaving only the second section's record.
    EXPECT_EQ(Count("TQ_RCH_FONTS", "UWI = 'W1'"), 1u);  // the second section's delete ran first
    EXPECT_THAT(m_progress.statuses, ElementsAre("Expanding file...", "TQ_RCH_FONT", "tq_rch_fonts"));
}

TEST_P(TablesTest, UnknownSectionEndsTheFile) {
    struct Case {
        const char* section;
        bool quiet;
    };
    // A name outside the table, and a name whose class is not there.
    m_reader.classes["CGraphicsSet"] = [] { return std::unique_ptr<CExtRecordset>(); };
    // There are three kinds of section with no set. TQ_NOT_A_TABLE is not in the name table.
    // TQ_GRAPHICS maps to CGraphicsSet, whose factory returns a null pointer. TQ_WELL_2 maps to no
    // class. Each ends the file at that section.
    for (const Case c : {Case{"TQ_NOT_A_TABLE", true}, Case{"TQ_GRAPHICS", false}, Case{"TQ_WELL_2", true}}) {
        SCOPED_TRACE(c.section);
        m_handed.clear();
        m_boxes.Clear();
        ExportWriter w;
        w.Header(HeaderOf("2016.0.2.0", "W1"));
        WellSection(w, "W1", "One");
        w.BeginTable(c.section, "DELETE", "INSERT", 1).Str("unreadable record");
        ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"never read"});
        w.End();
        // The quiet flag alternates so the error box can be checked both ways, with the same
        // failure and error text either way.
        EXPECT_EQ(Import(w, c.quiet), CImportExport::kFailed);
        EXPECT_EQ(m_error, std::string("Unknown table section: ") + c.section);
        EXPECT_EQ(Count("TQ_WELL", "UWI = 'W1'"), 0u);  // the earlier sections go with the file
        // No probe set was ever created: the well section uses a real CWellSet, and the formation
        // section after the bad one is never reached.
        EXPECT_TRUE(m_handed.empty());
        // A box appears only when the import is not quiet, and its text is exactly the returned
        // error.
        EXPECT_EQ(m_boxes.Count(), c.quiet ? 0u : 1u);
        if (!c.quiet) {
            EXPECT_EQ(m_boxes.Last().text, m_error);
        }
        EXPECT_TRUE(TempLeft().empty());
    }
}

// A merge that fails ends the file with its database text; no later section is read.
TEST_P(TablesTest, FailedMergeStopsTheFile) {
    // Without TQ_PROJECT the probe's merge fails. m_handed holding one entry shows the set was
    // created and handed its values before the failure, and that the formation section after it
    // never got a set.
    Db().ExecuteSQL("DROP TABLE TQ_PROJECT");
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "W1"));
    ProbeSection(w, "TQ_PROJECT", "TQ_PROJECT", {"goes nowhere"});
    ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"never read"});
    w.End();
    EXPECT_EQ(Import(w), CImportExport::kFailed);
    EXPECT_NE(m_error, "");
    ASSERT_EQ(m_handed.size(), 1u);
    EXPECT_EQ(m_handed[0].table, "TQ_PROJECT");
    EXPECT_EQ(Count("TQ_FORMATION"), 0u);
    EXPECT_TRUE(TempLeft().empty());
}

TEST_P(TablesTest, CancelBetweenSections) {
    // Cancel is seen only through m_pCancelFlag. onPump receives the running pump count, which
    // starts at 1 for each import.
    m_reader.m_pCancelFlag = &g_nImportCancel;
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "W1"));
    WellSection(w, "W1", "One");
    ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"not reached"});
    w.End();
    PrepareFile(m_reader, w);

    // Cancel pressed before the first section: nothing is merged.
    m_progress.onPump = [](int n) {
        // Pump 1 comes before the first section, so raising the cancel here leaves TQ_WELL
        // untouched, and ImportFile throws CUserException instead of returning a status.
        if (n == 1) g_nImportCancel = kImportCancel;
    };
    EXPECT_THROW(m_reader.ImportFile(false, true, &m_error), CUserException);
    EXPECT_EQ(Count("TQ_WELL"), 0u);
    EXPECT_TRUE(TempLeft().empty());

    // Cancel pressed while the well merges: the reader stops before the next section.
    g_nImportCancel = 0;
    // The pump count is reset so that n counts from 1 again for this import.
    m_progress.pumps = 0;
    m_progress.onPump = [](int n) {
        if (n == 2) g_nImportCancel = kImportCancel;
    };
    EXPECT_THROW(m_reader.ImportFile(false, true, &m_error), CUserException);
    EXPECT_EQ(Count("TQ_WELL", "UWI = 'W1'"), 0u);  // merged before the cancel, and taken back
    EXPECT_EQ(Count("TQ_FORMATION"), 0u);
    // The well merged before pump 2 is rolled back, and no transaction is left open on the
    // connection.
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(m_handed.empty());
    EXPECT_TRUE(TempLeft().empty());

    // Without a flag pointer the reader never cancels.
    m_reader.m_pCancelFlag = nullptr;
    // g_nImportCancel still holds kImportCancel from pump 2 here. With the pointer null, the
    // reader never looks at it and imports both sections.
    EXPECT_EQ(m_reader.ImportFile(false, true, &m_error), CImportExport::kImported);
    EXPECT_EQ(Count("TQ_FORMATION"), 1u);
}

// A quiet import waits on nobody, but what runs while it lets window messages in is a person's
// command: its question is asked.
TEST_P(TablesTest, WhatRunsBetweenSectionsAsksAPerson) {
    // An import with quiet set still pumps messages. A question asked from the pump callback is
    // shown as a modal box and gets the scripted answer.
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "W1"));
    WellSection(w, "W1", "One");
    w.End();
    // answer guards against asking again on later pumps, so exactly one box is recorded.
    int answer = 0;
    m_progress.onPump = [&](int) {
        if (!answer) answer = AskOrKeep("Save the settings?", "Setup", MB_YESNO, "Kept the settings");
    };
    m_boxes.Answer(IDYES);
    EXPECT_EQ(Import(w), CImportExport::kImported) << m_error;
    EXPECT_EQ(answer, IDYES);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_FALSE(m_boxes.Last().modeless);
}

// Cancel pressed while a long section merges is seen inside it, within the yield interval, and
// the file is undone: the section's rows and those of the sections before it.
TEST_P(TablesTest, CancelInsideALongSectionUndoesTheFile) {
    m_reader.m_pCancelFlag = &g_nImportCancel;
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "W1"));
    WellSection(w, "W1", "One");
    // 200 one-string records make the formation section long enough to be interrupted partway
    // through.
    ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", std::vector<std::string>(200, "row"));
    w.End();
    PrepareFile(m_reader, w);
    // This row exists before the file. It must survive the rollback even though the file's
    // formation section first deletes W1's rows.
    Db().ExecuteSQL("INSERT INTO TQ_FORMATION (UWI) VALUES ('W1')");

    // Each merge-line text waits 5 ms, so the long section stays in progress long enough for pump
    // 3 to fall inside it.
    m_progress.mergeLine.delay = std::chrono::milliseconds(5);
    int cancelledAt = 0;
    m_progress.onPump = [&](int n) {
        // Pumps 1 and 2 come before the two sections; any later one is inside the long section.
        if (n == 3) {
            g_nImportCancel = kImportCancel;
            cancelledAt = static_cast<int>(m_progress.mergeLine.texts.size());
        }
    };
    EXPECT_THROW(m_reader.ImportFile(false, true, &m_error), CUserException);
    // The count stays at 3: the reader stops at the first check after the cancel, without reaching
    // another pump.
    EXPECT_EQ(m_progress.pumps, 3);
    // Seen at once, inside the section: no record was read after the cancel.
    EXPECT_EQ(static_cast<int>(m_progress.mergeLine.texts.size()), cancelledAt);
    EXPECT_THAT(m_progress.mergeLine.texts.back(), ::testing::StartsWith("Inserting Record ["));
    // The last line must not be record 200, so the cancel was seen before the section finished.
    EXPECT_NE(m_progress.mergeLine.texts.back(), "Inserting Record [200]...");
    EXPECT_EQ(Count("TQ_WELL", "UWI = 'W1'"), 0u);
    EXPECT_EQ(Count("TQ_FORMATION"), 1u);  // the row from before the file
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(TempLeft().empty());
}

// A file's changes to the database go in whole or not at all: whatever ends it early (a later
// section that fails in its delete or in its records, a section without a class, a cancel) leaves
// every table as it was before the file, the tables of its earlier sections and of their fix-ups
// included.
TEST_P(TablesTest, AFileChangesTheDatabaseWholeOrNotAtAll) {
    // Reading only the header leaves no transaction behind.
    ExportWriter header;
    // The well section is never read, because the header-only call returns right after the header.
    header.Header(HeaderOf("2016.0.2.0", "W1"));
    WellSection(header, "W1", "Unread");
    header.End();
    PrepareFile(m_reader, header);
    EXPECT_EQ(m_reader.ImportFile(true, true, &m_error), CImportExport::kImported);
    EXPECT_FALSE(Db().InTransaction());

    m_reader.m_pCancelFlag = &g_nImportCancel;
    // The CHECK refuses any W1 row, so every record of a section merged into TQ_FRAGILE fails.
    Db().ExecuteSQL("CREATE TABLE TQ_FRAGILE (UWI VARCHAR(255) CHECK (UWI <> 'W1'))");
    Supply("CLinksSet", "TQ_FRAGILE");      // refuses the file's records
    // TQ_NO_TABLE does not exist, so this set's delete statement fails before any record is read.
    Supply("CSteerRefSet", "TQ_NO_TABLE");  // its delete statement fails
    struct Case {
        const char* name;
        const char* tail;    // the last section: "" (none), "fragile", "missing", "unknown"
        int cancelAtPump;    // 0: no cancel
        bool imported;
    } cases[] = {
        {"records of the last section refused", "fragile", 0, false},
        {"delete of the last section fails", "missing", 0, false},
        {"a section without a class", "unknown", 0, false},
        {"cancel between sections", "", 3, false},
        {"a good file", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same rows, so tables() gives the same before-text each time.
        for (const char* sql : {"DELETE FROM TQ_WELL", "DELETE FROM TQ_WELL_2", "DELETE FROM TQ_WELL_3",
                                "DELETE FROM TQ_FORMATION", "DELETE FROM TQ_PROJECT"})
            Db().ExecuteSQL(sql);
        // W2's rows are never touched by the file. They show that a rollback restores the old W1
        // row without disturbing any other rows.
        Db().ExecuteSQL("INSERT INTO TQ_WELL (UWI, WELL_NAME) VALUES ('W1', 'Old name'), ('W2', 'Other well')");
        Db().ExecuteSQL("INSERT INTO TQ_FORMATION (UWI) VALUES ('W1'), ('W2')");
        Db().ExecuteSQL("INSERT INTO TQ_PROJECT (UWI) VALUES ('W1')");
        // tables() snapshots all five tables as one string: "|" before each table and its sorted
        // values separated by spaces. A case can then compare the whole database at once.
        auto tables = [&] {
            std::string out;
            for (const char* sql : {"SELECT UWI || ':' || WELL_NAME FROM TQ_WELL ORDER BY 1",
                                    "SELECT UWI FROM TQ_WELL_2 ORDER BY 1", "SELECT UWI FROM TQ_WELL_3 ORDER BY 1",
                                    "SELECT UWI FROM TQ_FORMATION ORDER BY 1", "SELECT UWI FROM TQ_PROJECT ORDER BY 1"}) {
                out += "|";
                for (const auto& v : Column(sql)) out += v.value_or("<null>") + " ";
            }
            return out;
        };
        const std::string before = tables();

        ExportWriter w;
        w.Header(HeaderOf("2016.0.2.0", "W1"));
        WellSection(w, "W1", "New name");  // its fix-up adds the well's companion rows
        // Probe records carry W1 as their UWI: the expected good result below shows a single W1
        // formation row.
        ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"a", "b"});
        // A section with no records still runs its delete. In the good file this removes the W1
        // project row, so TQ_PROJECT ends empty.
        ProbeSection(w, "TQ_PROJECT", "TQ_PROJECT", {});
        const std::string tail = c.tail;
        if (tail == "fragile") ProbeSection(w, "TQ_LINKS", "TQ_FRAGILE", {"refused"});
        if (tail == "missing") ProbeSection(w, "TQ_STEER_REF", "TQ_NO_TABLE", {"x"});
        if (tail == "unknown") w.BeginTable("TQ_NOT_A_TABLE", "DELETE", "INSERT", 1).Str("x");
        // This section is read only if the tail passes. Its delete clears the "a" and "b" rows
        // again, so the good file keeps one W1 formation row, from "c".
        ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"c"});
        w.End();
        PrepareFile(m_reader, w);
        g_nImportCancel = 0;
        m_progress.pumps = 0;
        // Pump 3 falls between sections after the well and the first formation section have
        // merged. Cancelling there must roll both back.
        m_progress.onPump = [&](int n) {
            if (n == c.cancelAtPump) g_nImportCancel = kImportCancel;
        };
        m_error.clear();
        if (c.cancelAtPump) {
            EXPECT_THROW(m_reader.ImportFile(false, true, &m_error), CUserException);
        } else {
            EXPECT_EQ(m_reader.ImportFile(false, true, &m_error),
                      c.imported ? CImportExport::kImported : CImportExport::kFailed)
                << m_error;
        }
        EXPECT_FALSE(Db().InTransaction());
        // Traced for the good file. TQ_WELL has the new W1 name and keeps W2. The companion tables
        // each hold W1. TQ_FORMATION is W1 (from "c") plus W2. TQ_PROJECT is empty.
        if (c.imported)
            EXPECT_EQ(tables(), "|W1:New name W2:Other well |W1 |W1 |W1 W2 |") << before;
        else
            EXPECT_EQ(tables(), before);
        EXPECT_TRUE(TempLeft().empty());
    }
    g_nImportCancel = 0;
}

// The server ends the reader's session between two sections: the file fails and the sections
// merged before it are not in the database.
TEST_P(TablesTest, AServerThatGoesAwayMidFileKeepsNoneOfIt) {
    // Losing the connection mid-file can only be staged on a server backend.
    if (GetParam() != TestBackend::PostgreSQL) GTEST_SKIP() << "a SQLite database has no server to lose";
    // The reader gets its own session so Db() can end that session's backend with
    // pg_terminate_backend while the reader is between sections.
    CDatabase session;
    session.OpenEx(m_tdb->ConnectionString());
    const auto pid = session.QueryColumn("SELECT pg_backend_pid()").at(0).value_or("");
    ASSERT_FALSE(pid.empty());
    m_reader.m_pDatabase = &session;
    // The old row is written through Db() and must still read "Old name" after the failed file.
    Db().ExecuteSQL("INSERT INTO TQ_WELL (UWI, WELL_NAME) VALUES ('W1', 'Old name')");
    m_progress.onPump = [&](int n) {
        // Pump 3 comes after the well and the first probe section have merged, so both were sent
        // on the session that then dies.
        if (n == 3) Db().ExecuteSQL("SELECT pg_terminate_backend(" + pid + ")");
    };
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "W1"));
    WellSection(w, "W1", "New name");
    ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"a"});
    ProbeSection(w, "TQ_PROJECT", "TQ_PROJECT", {"b"});
    w.End();
    EXPECT_EQ(Import(w), CImportExport::kFailed);
    EXPECT_NE(m_error, "");
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(Column("SELECT WELL_NAME FROM TQ_WELL"), std::vector<std::optional<std::string>>{"Old name"});
    // The sum is zero only if no companion, formation or project row from the file remains.
    EXPECT_EQ(Count("TQ_WELL_2") + Count("TQ_FORMATION") + Count("TQ_PROJECT"), 0u);
    EXPECT_TRUE(TempLeft().empty());
    // The reader is pointed back at Db() so nothing left in the fixture refers to the dead
    // session.
    m_reader.m_pDatabase = &Db();
}

TEST_P(TablesTest, CancelBeforeTheViews) {
    m_reader.m_pCancelFlag = &g_nImportCancel;
    // The cancel is raised before the import starts. The reader stops before writing any view, so
    // nothing lands under Home().
    g_nImportCancel = kImportCancel;
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "W1")).View("v.svw", BytesOf("x"));
    WellSection(w, "W1", "One");
    w.End();
    PrepareFile(m_reader, w);
    EXPECT_THROW(m_reader.ImportFile(false, true, &m_error), CUserException);
    EXPECT_TRUE(FilesUnder(Home()).empty());
    EXPECT_TRUE(TempLeft().empty());
}

// ---- fix-ups of old files ----

TEST(FixStatements, AreVerbatim) {
    // The statements are compared character for character. Some end with a semicolon and some do
    // not, and the matrix inserts hold a run of five tabs, so any change to the text fails here.
    const auto& c = CImportExport::ChoiceListFixStatements();
    ASSERT_EQ(c.size(), 25u);
    EXPECT_EQ(c[0], "DELETE FROM TQ_CHOICE_LIST WHERE CATEGORY = 'permeability (g)'");
    EXPECT_EQ(c[1], "INSERT INTO TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) values ('permeability (g)', 'A', 'A',0)");
    EXPECT_EQ(c[5], "INSERT INTO TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) values ('permeability (g)', 'II', 'II',0);");
    EXPECT_EQ(c[6], "INSERT INTO TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) values ('permeability (g)', 'III', 'III',0);");
    EXPECT_EQ(c[7], "DELETE FROM TQ_CHOICE_LIST WHERE CATEGORY = 'matrix' AND SHORT_FORM = 'bafst'");
    EXPECT_EQ(c[15], "DELETE FROM TQ_CHOICE_LIST WHERE CATEGORY = 'matrix' AND SHORT_FORM = 'wkest'");
    EXPECT_EQ(c[16], "Insert into TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) \t\t\t\t\tvalues('matrix', 'bafst', 'Bafflestone',NULL);");
    EXPECT_EQ(c[24], "Insert into TQ_CHOICE_LIST(CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) \t\t\t\t\tvalues('matrix', 'wkest', 'Wackestone',NULL);");

    // There are 18 symbol statements: indexes 0 to 8 are deletes and 9 to 17 are inserts, judging
    // by the first and last of each checked here.
    const auto& s = CImportExport::SymbolFixStatements();
    ASSERT_EQ(s.size(), 18u);
    EXPECT_EQ(s[0], "DELETE FROM TQ_SYMBOL WHERE CATEGORY = 'mtx' AND SHORT_FORM = 'bafst'");
    EXPECT_EQ(s[8], "DELETE FROM TQ_SYMBOL WHERE CATEGORY = 'mtx' AND SHORT_FORM = 'wkest'");
    const std::string head = "Insert into TQ_SYMBOL (LONG_FORM, SHORT_FORM, CATEGORY, FILENAME, ORIGINAL_SCALE, WIDTH, HEIGHT, ";
    const std::string mid = "REPEATABLE, MIN_SCREEN_SCALE, MIN_PRINTER_SCALE, ALIGNMENT, SCALING_X,SCALING_Y,BACKGROUND_COLOR)";
    const std::string tabs = "\t\t\t\t\t";
    EXPECT_EQ(s[9], head + tabs + mid + tabs +
                        "values ('Bafflestone','bafst','mtx','BAFFLESTONE MATRIX.WMF',200,50,21,'y',200,240,'c','y','y', null)");
    EXPECT_EQ(s[10], head + tabs + mid + tabs +
                         "values ('Bindstone','bndst','mtx','BINDSTONE MATRIX.WMF',200,50,21,'y',200,240,'c','y','y', null);");
    // Unlike its neighbours, the insert at index 12 has no tab runs between its parts.
    EXPECT_EQ(s[12], head + mid + "values ('Framestone','frmst','mtx','FRAMESTONE MATRIX.WMF',200,50,21,'y',200,240,'c','y','y', null);");
    EXPECT_EQ(s[17], head + tabs + mid + tabs +
                         "values ('Wackestone','wkest','mtx','WACKESTONE MATRIX.WMF',200,50,21,'y',200,240,'c','y','y', null);");
}

TEST_P(TablesTest, ChoiceListFixByVersion) {
    struct Case {
        const char* version;
        const char* section;
        bool fixed;
    };
    const Case cases[] = {
        {"5.1.1", "TQ_CHOICE_LIST", true},    {"4.9", "TQ_CHOICE_LIST", true},
        {"5.2", "TQ_CHOICE_LIST", false},     {"5.1.0.9", "TQ_CHOICE_LIST", false},
        {"2016.0.2.0", "TQ_CHOICE_LIST", false}, {"5.1.1", "tq_choice_list", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.section);
        Db().ExecuteSQL("DELETE FROM TQ_CHOICE_LIST");
        Db().ExecuteSQL("INSERT INTO TQ_CHOICE_LIST (CATEGORY, SHORT_FORM, LONG_FORM) VALUES "
                        "('permeability (g)', 'X', 'X'), ('matrix', 'bafst', 'Old'), ('matrix', 'other', 'Other')");
        ExportWriter w;
        w.Header(HeaderOf(c.version));
        w.BeginTable(c.section, "DELETE", "INSERT", 1).Str("lith").Str("ss").Str("Sandstone").Num("4");
        // Files from 2016.0.1.0 on carry a fifth field per choice-list record, so the writer adds
        // an empty one for those versions.
        if (CompareVersion(c.version, "2016.0.1.0", ">=")) w.Str("");  // UD
        w.End();
        ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
        EXPECT_EQ(Count("TQ_CHOICE_LIST", "CATEGORY = 'lith' AND SHORT_FORM = 'ss'"), 1u);
        auto perm = Column("SELECT SHORT_FORM FROM TQ_CHOICE_LIST WHERE CATEGORY = 'permeability (g)' ORDER BY SHORT_FORM");
        auto matrix = Column("SELECT LONG_FORM FROM TQ_CHOICE_LIST WHERE CATEGORY = 'matrix' ORDER BY LONG_FORM");
        if (c.fixed) {
            // The old 'X' permeability row gives way to six new ones. The matrix 'bafst' row is
            // replaced while 'other' is kept, giving the nine inserted long forms plus "Other".
            EXPECT_EQ(perm, (std::vector<std::optional<std::string>>{"A", "B", "C", "D", "II", "III"}));
            EXPECT_EQ(matrix, (std::vector<std::optional<std::string>>{"Bafflestone", "Bindstone", "Floatstone",
                                                                       "Framestone", "Grainstone", "Mudstone", "Other",
                                                                       "Packstone", "Rudstone", "Wackestone"}));
            // The permeability inserts give SEQ_NO 0, while the matrix inserts give NULL.
            EXPECT_DOUBLE_EQ(Num(Value("SELECT SEQ_NO FROM TQ_CHOICE_LIST WHERE SHORT_FORM = 'III'")), 0.0);
            EXPECT_EQ(Value("SELECT SEQ_NO FROM TQ_CHOICE_LIST WHERE SHORT_FORM = 'mdst'"), "<null>");
        } else {
            // Without the choice-list statements, the seeded rows stay as they were and only the
            // file's 'lith' record is added.
            EXPECT_EQ(perm, (std::vector<std::optional<std::string>>{"X"}));
            EXPECT_EQ(matrix, (std::vector<std::optional<std::string>>{"Old", "Other"}));
        }
    }
}

TEST_P(TablesTest, SymbolFixByVersion) {
    for (const char* version : {"5.1.1", "5.2"}) {
        SCOPED_TRACE(version);
        const bool fixed = std::string(version) == "5.1.1";
        Db().ExecuteSQL("DELETE FROM TQ_SYMBOL");
        Db().ExecuteSQL("INSERT INTO TQ_SYMBOL (SHORT_FORM, CATEGORY, LONG_FORM, FILENAME) VALUES "
                        "('bndst', 'mtx', 'Old', 'OLD.WMF'), ('bndst', 'rock', 'Keep', 'KEEP.WMF')");
        ExportWriter w;
        w.Header(HeaderOf(version));
        // A TQ_SYMBOL section with zero records is enough to trigger the symbol statements for a
        // 5.1.1 file.
        w.BeginTable("TQ_SYMBOL", "DELETE", "INSERT", 0);
        w.End();
        ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
        // The nine inserts leave nine 'mtx' rows, and the old 'bndst' row is among those deleted.
        // The 'rock' row with the same short form is outside the deletes.
        EXPECT_EQ(Count("TQ_SYMBOL", "CATEGORY = 'mtx'"), fixed ? 9u : 1u);
        EXPECT_EQ(Count("TQ_SYMBOL", "CATEGORY = 'rock'"), 1u);
        if (!fixed) continue;
        const std::string row = " FROM TQ_SYMBOL WHERE CATEGORY = 'mtx' AND SHORT_FORM = 'bndst'";
        EXPECT_EQ(Value("SELECT LONG_FORM" + row), "Bindstone");
        EXPECT_EQ(Value("SELECT FILENAME" + row), "BINDSTONE MATRIX.WMF");
        EXPECT_DOUBLE_EQ(Num(Value("SELECT ORIGINAL_SCALE" + row)), 200);
        EXPECT_DOUBLE_EQ(Num(Value("SELECT WIDTH" + row)), 50);
        EXPECT_DOUBLE_EQ(Num(Value("SELECT HEIGHT" + row)), 21);
        EXPECT_EQ(Value("SELECT REPEATABLE" + row), "y");
        EXPECT_DOUBLE_EQ(Num(Value("SELECT MIN_SCREEN_SCALE" + row)), 200);
        EXPECT_DOUBLE_EQ(Num(Value("SELECT MIN_PRINTER_SCALE" + row)), 240);
        EXPECT_EQ(Value("SELECT ALIGNMENT" + row), "c");
        EXPECT_EQ(Value("SELECT SCALING_X" + row), "y");
        EXPECT_EQ(Value("SELECT SCALING_Y" + row), "y");
        EXPECT_EQ(Value("SELECT BACKGROUND_COLOR" + row), "<null>");
        // Rows other than 'bndst' get the same column values; the 'frmst' filename is
        // spot-checked.
        EXPECT_EQ(Value("SELECT FILENAME FROM TQ_SYMBOL WHERE SHORT_FORM = 'frmst'"), "FRAMESTONE MATRIX.WMF");
    }
}

// A fix-up that meets a database error ends the file with the database's text.
TEST_P(TablesTest, FixUpDatabaseError) {
    // Without TQ_SYMBOL the symbol statements fail, and the file must fail with the database's
    // text.
    Db().ExecuteSQL("DROP TABLE TQ_SYMBOL");
    for (bool quiet : {true, false}) {
        m_boxes.Clear();
        m_handed.clear();
        ExportWriter w;
        w.Header(HeaderOf("5.1.1"));
        w.BeginTable("TQ_SYMBOL", "DELETE", "INSERT", 0);
        ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"never read"});
        w.End();
        EXPECT_EQ(Import(w, quiet), CImportExport::kFailed);
        EXPECT_NE(m_error, "");
        // The next section gets no set, because the file ends as soon as the symbol statements
        // fail.
        EXPECT_TRUE(m_handed.empty());
        // Shown only when not quiet, the box repeats the error text with the error icon.
        EXPECT_EQ(m_boxes.Count(), quiet ? 0u : 1u);
        if (!quiet) {
            EXPECT_EQ(m_boxes.Last().text, m_error);
            EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONERROR));
        }
        EXPECT_TRUE(TempLeft().empty());
    }
}

TEST_P(TablesTest, WellSymbolPostProcessingRunsOncePerFileWithStaging) {
    m_reader.wellSymbolCalls.clear();
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "WS1"));
    // The staging section appears twice, once in lower case. Either spelling counts, yet the hook
    // is called once per file, with the header's UWI.
    ProbeSection(w, "tq_well_symbol_staging", "TQ_WELL_SYMBOL_STAGING", {"a"}, "WS1");
    ProbeSection(w, "TQ_WELL_SYMBOL_STAGING", "TQ_WELL_SYMBOL_STAGING", {"b"}, "WS1");
    ProbeSection(w, "TQ_FORMATION", "TQ_FORMATION", {"c"}, "WS1");
    w.End();
    ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
    EXPECT_THAT(m_reader.wellSymbolCalls, ElementsAre("WS1"));
    // The hook is an extra step: all three sections still get their probe sets.
    EXPECT_EQ(m_handed.size(), 3u);

    m_reader.wellSymbolCalls.clear();
    ExportWriter none;
    none.Header(HeaderOf("2016.0.2.0", "WS1"));
    ProbeSection(none, "TQ_FORMATION", "TQ_FORMATION", {"c"}, "WS1");
    none.End();
    ASSERT_EQ(Import(none), CImportExport::kImported) << m_error;
    // A file without a staging section never calls the hook.
    EXPECT_TRUE(m_reader.wellSymbolCalls.empty());
}

// Percent fills of files before 7.1 are held by their set and stored after the project (or after
// the last section when no project follows), with the header's log name.
TEST_P(TablesTest, LegacyPercentFills) {
    // Three records of ten fields each: ID, a second field, background RGB, foreground RGB,
    // pattern and gradient. The record with an empty ID is dropped, so two rows come from three
    // records.
    auto fills = [](ExportWriter& w) {
        w.BeginTable("TQ_PERCENT_FILL", "DELETE", "INSERT", 3);
        for (const char* f : {"7", "x", "255", "128", "0", "10", "20", "30", "P1", "G1"}) w.Str(f);
        for (const char* f : {"", "x", "1", "2", "3", "4", "5", "6", "P2", "G2"}) w.Str(f);  // no ID: dropped
        for (const char* f : {"9", "x", "", "", "", "", "", "", "", ""}) w.Str(f);
    };
    struct Case {
        const char* version;
        const char* logName;
        size_t rows;
    };
    // Every pre-7.1 version listed stores two rows. An empty header log name stores none.
    for (const Case c : {Case{"7.0", "Log L", 2}, Case{"7.0.0.1", "Log L", 2}, Case{"7.0.0.5", "Log L", 2},
                         Case{"7.0.1.0", "Log L", 2}, Case{"7.0.9.9", "Log L", 2}, Case{"6.5.2", "Log L", 2},
                         Case{"7.0", "", 0}}) {
        // Each version runs with and without a project section, so the held fills must be stored
        // both after the project and at the end of the file.
        for (bool project : {true, false}) {
            SCOPED_TRACE(std::string(c.version) + (project ? " with project" : " without project"));
            Db().ExecuteSQL("DELETE FROM TQ_PERCENT_FILL");
            ExportWriter w;
            ExportHeader h = HeaderOf(c.version);
            h.logName = c.logName;
            w.Header(h);
            fills(w);
            if (project) ProbeSection(w, "TQ_PROJECT", "TQ_PROJECT", {});
            w.End();
            ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
            EXPECT_EQ(Count("TQ_PERCENT_FILL"), c.rows);
            // The held rows are cleared once stored, so nothing carries into the next file.
            EXPECT_TRUE(m_reader.m_arrPercentFillRows.empty());
            if (c.rows == 0) continue;
            const std::string row = " FROM TQ_PERCENT_FILL WHERE ID = '7'";
            // The record's second field was "x". LOG_ID comes from the header's log name instead.
            EXPECT_EQ(Value("SELECT LOG_ID" + row), "Log L");
            EXPECT_DOUBLE_EQ(Num(Value("SELECT BG_COLOR_RED" + row)), 255);
            EXPECT_DOUBLE_EQ(Num(Value("SELECT BG_COLOR_GREEN" + row)), 128);
            EXPECT_DOUBLE_EQ(Num(Value("SELECT BG_COLOR_BLUE" + row)), 0);
            EXPECT_DOUBLE_EQ(Num(Value("SELECT FG_COLOR_RED" + row)), 10);
            EXPECT_DOUBLE_EQ(Num(Value("SELECT FG_COLOR_GREEN" + row)), 20);
            EXPECT_DOUBLE_EQ(Num(Value("SELECT FG_COLOR_BLUE" + row)), 30);
            EXPECT_EQ(Value("SELECT PATTERN" + row), "P1");
            EXPECT_EQ(Value("SELECT GRADIENT" + row), "G1");
            // Empty fields stay empty.
            EXPECT_EQ(Value("SELECT LOG_ID FROM TQ_PERCENT_FILL WHERE ID = '9'"), "Log L");
            // The third record's empty colour and pattern fields are stored as nulls, not as empty
            // text or zeros.
            EXPECT_EQ(Value("SELECT BG_COLOR_RED FROM TQ_PERCENT_FILL WHERE ID = '9'"), "<null>");
            EXPECT_EQ(Value("SELECT PATTERN FROM TQ_PERCENT_FILL WHERE ID = '9'"), "<null>");
        }
    }

    // A 7.1 file stores its records as rows and holds nothing.
    Db().ExecuteSQL("DELETE FROM TQ_PERCENT_FILL");
    ExportWriter w;
    w.Header(HeaderOf("7.1"));
    w.BeginTable("TQ_PERCENT_FILL", "DELETE", "INSERT", 1);
    // In a 7.1 file the second field "LOGX" is kept as LOG_ID, and the header's log name is not
    // used.
    for (const char* f : {"5", "LOGX", "1", "2", "3", "4", "5", "6", "P", "G"}) w.Str(f);
    ProbeSection(w, "TQ_PROJECT", "TQ_PROJECT", {});
    w.End();
    ASSERT_EQ(Import(w), CImportExport::kImported) << m_error;
    EXPECT_EQ(Column("SELECT LOG_ID FROM TQ_PERCENT_FILL"), std::vector<std::optional<std::string>>{"LOGX"});
}

// Held fills that the database refuses fail the file: it is never "ok" with its fills lost.
TEST_P(TablesTest, HeldPercentFillsTheDatabaseRefusesFailTheFile) {
    // The rebuilt table refuses PATTERN 'P1', so storing the held fill fails.
    Db().ExecuteSQL("DROP TABLE TQ_PERCENT_FILL");
    Db().ExecuteSQL(
        "CREATE TABLE TQ_PERCENT_FILL (ID VARCHAR(255), LOG_ID VARCHAR(255), BG_COLOR_RED NUMERIC, "
        "BG_COLOR_GREEN NUMERIC, BG_COLOR_BLUE NUMERIC, FG_COLOR_RED NUMERIC, FG_COLOR_GREEN NUMERIC, "
        "FG_COLOR_BLUE NUMERIC, PATTERN VARCHAR(255) CHECK (PATTERN <> 'P1'), GRADIENT VARCHAR(255))");
    for (bool project : {true, false}) {
        SCOPED_TRACE(project ? "with project" : "without project");
        ExportWriter w;
        ExportHeader h = HeaderOf("7.0.0.5");
        h.logName = "Log L";
        w.Header(h);
        w.BeginTable("TQ_PERCENT_FILL", "DELETE", "INSERT", 1);
        for (const char* f : {"7", "x", "255", "128", "0", "10", "20", "30", "P1", "G1"}) w.Str(f);
        if (project) ProbeSection(w, "TQ_PROJECT", "TQ_PROJECT", {});
        w.End();
        EXPECT_EQ(Import(w), CImportExport::kFailed);
        EXPECT_NE(m_error, "");
        // Neither storing point, after the project or at the end of the file, leaves a row behind,
        // and the file reports a failure rather than success.
        EXPECT_EQ(Count("TQ_PERCENT_FILL"), 0u);
    }
}

// The same cases run on every backend in FERRUND_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, TablesTest, FERRUND_BACKENDS, PrintBackend);

// ---- the factory ----

class FactoryTest : public ReaderFixture, public ::testing::Test {};

// A symbol set that takes the folders under any section name: the name alone decides who gets them.

#define FAKE_SYMBOL_COLUMNS(COL) \
    COL(TEXT, SHORT_FORM, 255, "") \
    COL(TEXT, CATEGORY, 255, "") \
    COL(TEXT, LONG_FORM, 255, "") \
    COL(TEXT, FILENAME, 255, "")

// The fake reads its four bound fields from the archive and keeps whatever folders the reader
// hands it through ISymbolFolders.
class FakeSymbolSet : public CExtRecordset, public ISymbolFolders {
public:
    FERRUND_TABLE("TQ_SYMBOL", FAKE_SYMBOL_COLUMNS)
    FakeSymbolSet() : CExtRecordset(nullptr) { InitColumns(); }
    void Serialize(CArchive& ar) override { ReadBoundFields(ar, 0, 4); }
    void SetSymbolFolders(const CString& dir, const CString& mdir) override {
        m_strSymbolDir = dir;
        m_strSymbolMDir = mdir;
    }
    CString m_strSymbolDir, m_strSymbolMDir;
};

// All three names below map to the same fake class. Only the first two get folders, so the section
// name alone decides who receives them.
TEST_F(FactoryTest, ExtraValuesForSymbolAndPercentFillSets) {
    TestReader reader;
    CDatabase db;
    reader.m_pDatabase = &db;
    reader.m_strDbKind = "SYBASE";
    reader.m_strLogName = "Header Log";
    reader.classes["CSymbolSet"] = [] { return std::make_unique<FakeSymbolSet>(); };
    reader.classes["CWellSymbolStagingSet"] = [] { return std::make_unique<FakeSymbolSet>(); };
    reader.classes["CSymbolRefSet"] = [] { return std::make_unique<FakeSymbolSet>(); };

    for (const char* name : {"TQ_SYMBOL", "tq_well_symbol_staging"}) {
        SCOPED_TRACE(name);
        auto set = reader.CreateRecordset(name);
        auto* symbols = dynamic_cast<FakeSymbolSet*>(set.get());
        ASSERT_NE(symbols, nullptr);
        // Both folders lie under Home(), as the SYMBOL and SYMBOLM subfolders.
        EXPECT_EQ(symbols->m_strSymbolDir, Home() + "/SYMBOL");
        EXPECT_EQ(symbols->m_strSymbolMDir, Home() + "/SYMBOLM");
        EXPECT_EQ(set->m_pDatabase, &db);
        EXPECT_EQ(set->m_strDbKind, "SYBASE");
    }
    auto ref = reader.CreateRecordset("TQ_SYMBOL_REFERENCE");
    ASSERT_NE(ref, nullptr);
    // TQ_SYMBOL_REFERENCE also yields a FakeSymbolSet, yet its folder stays empty.
    EXPECT_EQ(dynamic_cast<FakeSymbolSet*>(ref.get())->m_strSymbolDir, "");

    // The mixed-case name still finds the percent-fill set, which receives the header's log name.
    auto fill = reader.CreateRecordset("TQ_Percent_Fill");
    auto* fills = dynamic_cast<CPercentFillSet*>(fill.get());
    ASSERT_NE(fills, nullptr);
    EXPECT_EQ(fills->m_strHeaderLogName, "Header Log");

    // A name the table does not know yields a null set, not an error.
    EXPECT_EQ(reader.CreateRecordset("TQ_UNKNOWN"), nullptr);

    // Without a home directory setting the folders lie under the station's default home.
    const std::string home = UseDefaultHome();
    // UseDefaultHome returns the default home, and the symbol folder is built under it.
    auto symbols = reader.CreateRecordset("TQ_SYMBOL");
    EXPECT_EQ(dynamic_cast<FakeSymbolSet*>(symbols.get())->m_strSymbolDir, home + "/SYMBOL");
}

TEST_F(FactoryTest, RegisteredWellClassComesFromTheRegistry) {
    CImportExport reader;
    CDatabase db;
    reader.m_pDatabase = &db;
    reader.m_strDbKind = "ORACLE";
    // With no classes overriding it, CImportExport makes the set from the registry. The name
    // lookup ignores case, as "Tq_Well" shows.
    auto set = reader.CreateRecordset("Tq_Well");
    ASSERT_NE(dynamic_cast<CWellSet*>(set.get()), nullptr);
    EXPECT_EQ(set->m_pDatabase, &db);
    EXPECT_EQ(set->m_strDbKind, "ORACLE");
    // The trailing blank in "TQ_WELL " is not trimmed, so that name finds no set.
    EXPECT_EQ(reader.CreateRecordset("TQ_WELL_2"), nullptr);  // made only by the well's fix-up
    EXPECT_EQ(reader.CreateRecordset("TQ_WELL "), nullptr);
}

TEST(SectionNames, TableOfNames) {
    const auto& names = CImportExport::SectionClasses();
    // 98 entries with 98 distinct section names but 95 classes. The three aliases in the map below
    // share a class with another section name: 98 − 3 = 95.
    EXPECT_EQ(names.size(), 98u);  // 97 names and the font table's own
    std::set<std::string> sections, classes;
    for (const auto& e : names) {
        sections.insert(e.section);
        classes.insert(e.className);
    }
    EXPECT_EQ(sections.size(), 98u);
    EXPECT_EQ(classes.size(), 95u);

    struct Case {
        const char* section;
        const char* className;
    };
    const Case cases[] = {
        {"TQ_ANNOTATION", "CRTFAnnotationSet"},      {"tq_rtf_annotation", "CRTFAnnotationSet"},
        {"TQ_LITH_CARB_TEX", "CLithCarbonateTextureSet"}, {"TQ_LITH_CARB_TEXTURE", "CLithCarbonateTextureSet"},
        {"TQ_RCH_FONT", "CRichFontSet"},             {"TQ_RCH_FONTS", "CRichFontSet"},
        {"TQ_WELL", "CWellSet"},                     {"TQ_WELL_LOG_JOB", "CWirelineLoggingSet"},
        {"TQ_PERCENT_LAYER", "CPercentSet"},         {"TQ_FACIES_FILL_TYPES", "CFillTypesSet"},
        {"TQ_WELL_2", ""},                           {"TQ_WELL_3", ""},
        {"TQ_WEL", ""},                              {"XTQ_WELL", ""},
        {"", ""},
    };
    // Only whole names match. "TQ_WEL", "XTQ_WELL", the companion tables and the empty string give
    // an empty class name.
    for (const auto& c : cases) EXPECT_EQ(CImportExport::ClassOfSection(c.section), c.className) << c.section;

    // Every section's class is registered and names the section's table (aliases name their class's table).
    const std::map<std::string, std::string> aliases = {
        {"TQ_ANNOTATION", "TQ_RTF_ANNOTATION"}, {"TQ_LITH_CARB_TEX", "TQ_LITH_CARB_TEXTURE"}, {"TQ_RCH_FONT", "TQ_RCH_FONTS"}};
    size_t registered = 0;
    for (const auto& e : names) {
        const CTableRegistry::Entry* entry = CTableRegistry::ByClass(e.className);
        ASSERT_NE(entry, nullptr) << e.className << " is not registered";
        ++registered;
        auto it = aliases.find(e.section);
        // Each class's table is the section name itself, except for the three aliases, which give
        // their class's own table name.
        EXPECT_EQ(entry->tableName, it == aliases.end() ? std::string(e.section) : it->second) << e.className;
    }
    EXPECT_EQ(registered, names.size());  // every section a file can carry has its class
}

}  // namespace
