// The well-symbol step after a file with staged symbols: which staged pictures are kept, the
// well's symbol, choice-list and reference rows, the folders, and database errors.
#include "import_fixture.h"

#include "db/environment_fault.h"
#include "db/schema.h"
#include "tables/detail/well_symbol.h"
#include "test_db.h"

#include <gmock/gmock.h>

#include <fstream>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class WellSymbolsTest : public SchemaReaderTest {
protected:

    std::string Dir() const { return Home() + "/SYMBOL"; }
    std::string MDir() const { return Home() + "/SYMBOLM"; }

    static void Write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    void SeedSymbol(const std::string& category, const std::string& shortForm, const std::string& file) {
        Db().ExecuteSQL("INSERT INTO TQ_SYMBOL (SHORT_FORM, CATEGORY, LONG_FORM, FILENAME) VALUES (?, ?, 'Project', ?)",
                        {SqlValue::MakeText(shortForm), SqlValue::MakeText(category), SqlValue::MakeText(file)});
    }
    void SeedStaged(const std::string& uwi, const std::string& category, const std::string& shortForm,
                    const std::string& file, const std::string& longForm = "Long form") {
        Db().ExecuteSQL("INSERT INTO TQ_WELL_SYMBOL_STAGING (UWI, SHORT_FORM, CATEGORY, LONG_FORM, FILENAME, WIDTH, "
                        "ALIGNMENT, WELL_SPECIFIC) VALUES (?, ?, ?, ?, ?, 50, 'c', 'YES')",
                        {SqlValue::MakeText(uwi), SqlValue::MakeText(shortForm), SqlValue::MakeText(category),
                         SqlValue::MakeText(longForm), SqlValue::MakeText(file)});
    }

    std::vector<std::string> Strings(const std::string& sql) {
        std::vector<std::string> out;
        for (const auto& v : Db().QueryColumn(sql)) out.push_back(v.value_or("<null>"));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> WellSymbols() {
        return Strings("SELECT UWI || '|' || CATEGORY || '|' || SHORT_FORM || '|' || FILENAME || '|' || "
                       "COALESCE(LONG_FORM, '') || '|' || CAST(WIDTH AS VARCHAR(20)) || '|' || ALIGNMENT "
                       "FROM TQ_WELL_SYMBOL");
    }
    std::vector<std::string> ChoiceList() {
        return Strings("SELECT UWI || '|' || CATEGORY || '|' || SHORT_FORM || '|' || COALESCE(LONG_FORM, '') || '|' || "
                       "COALESCE(CAST(SEQ_NO AS VARCHAR(20)), 'null') FROM TQ_WELL_CHOICE_LIST");
    }
    std::vector<std::string> References() {
        return Strings("SELECT UWI || '|' || REF_SHORT_FORM || '|' || REF_CATEGORY || '|' || CATEGORY || '|' || "
                       "SHORT_FORM FROM TQ_WELL_SYMBOL_REFERENCE");
    }
};

// Staged pictures equal to the project's are deleted, the well needs no symbol of its own, and its
// folders go once they hold no "*.wmf" (other files keep a folder).
TEST_P(WellSymbolsTest, PicturesEqualToTheProjectsAreDropped) {
    SeedSymbol("fossil", "crin", "CRIN.WMF");
    Write(Dir() + "/CRIN.WMF", "crinoid");
    Write(MDir() + "/CRIN.WMF", "crinoid-m");
    SeedStaged("W1", "fossil", "crin", "CRIN.WMF");
    Write(Dir() + "/W1/CRIN.WMF", "crinoid");
    Write(MDir() + "/W1/CRIN.WMF", "crinoid-m");
    Write(MDir() + "/W1/notes.txt", "not a picture");

    EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
    EXPECT_THAT(WellSymbols(), IsEmpty());
    EXPECT_THAT(ChoiceList(), IsEmpty());
    EXPECT_FALSE(fs::exists(Dir() + "/W1"));
    EXPECT_THAT(FilesUnder(Home()), ElementsAre("SYMBOL/CRIN.WMF", "SYMBOLM/CRIN.WMF", "SYMBOLM/W1/notes.txt"));
    // The staging rows themselves stay.
    EXPECT_THAT(Strings("SELECT UWI FROM TQ_WELL_SYMBOL_STAGING"), ElementsAre("W1"));
    EXPECT_TRUE(m_boxes.Empty());
}

// One picture differs: that staged file stays, the equal one goes, and the well gets its symbol,
// choice-list entry and reference; its folders stay.
TEST_P(WellSymbolsTest, DifferingPictureMakesAWellSymbol) {
    SeedSymbol("Fossil", "crin", "CRIN.WMF");
    Write(Dir() + "/CRIN.WMF", "crinoid");
    Write(MDir() + "/CRIN.WMF", "crinoid-m");
    SeedStaged("W1", "Fossil", "crin", "CRIN.WMF", "Crinoid");
    Write(Dir() + "/W1/CRIN.WMF", "crinoid, drawn by the well");
    Write(MDir() + "/W1/CRIN.WMF", "crinoid-m");

    EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
    EXPECT_THAT(WellSymbols(), ElementsAre("W1|Fossil|crin|CRIN.WMF|Crinoid|50|c"));
    EXPECT_THAT(ChoiceList(), ElementsAre("W1|rc Fossil|crin|Crinoid|null"));
    EXPECT_THAT(References(), ElementsAre("W1|crin|rkc|Fossil|crin"));
    EXPECT_THAT(FilesUnder(Home()), ElementsAre("SYMBOL/CRIN.WMF", "SYMBOL/W1/CRIN.WMF", "SYMBOLM/CRIN.WMF"));
    EXPECT_TRUE(fs::exists(MDir() + "/W1"));
}

// A staged picture that is missing counts as equal; a project picture that is missing does not
// equal a staged one.
TEST_P(WellSymbolsTest, MissingPictures) {
    SeedSymbol("lith", "ss", "SS.WMF");
    Write(Dir() + "/SS.WMF", "sand");
    SeedStaged("W1", "lith", "ss", "SS.WMF");
    Write(MDir() + "/W1/SS.WMF", "sand-m, only staged");
    EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
    EXPECT_THAT(WellSymbols(), ElementsAre("W1|lith|ss|SS.WMF|Long form|50|c"));
    EXPECT_THAT(FilesUnder(Home()), ElementsAre("SYMBOL/SS.WMF", "SYMBOLM/W1/SS.WMF"));

    Db().ExecuteSQL("DELETE FROM TQ_WELL_SYMBOL_STAGING");
    SeedStaged("W1", "lith", "ss", "SS.WMF");
    fs::remove(MDir() + "/W1/SS.WMF");
    EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
    EXPECT_THAT(WellSymbols(), IsEmpty());
    EXPECT_FALSE(fs::exists(MDir() + "/W1"));
}

TEST_P(WellSymbolsTest, CategoryMappingOfSymbolsWithoutAProjectSymbol) {
    struct Case {
        const char* category;
        const char* shortForm;
        const char* choice;     // UWI|CATEGORY|SHORT_FORM|LONG_FORM|SEQ_NO
        const char* reference;  // "" for none
    } cases[] = {
        {"Fossil", "crin", "W1|rc Fossil|crin|Long form|null", "W1|crin|rkc|Fossil|crin"},
        {"ACCESSORY", "pyr", "W1|rc ACCESSORY|pyr|Long form|null", "W1|pyr|rkc|ACCESSORY|pyr"},
        {"grain", "qtz", "W1|rc grain|qtz|Long form|null", "W1|qtz|rkc|grain|qtz"},
        {"texture", "ool", "W1|rc texture|ool|Long form|null", "W1|ool|rkc|texture|ool"},
        {"cmt", "cal", "W1|cement|cal|Long form|null", ""},
        {"MTX", "mdst", "W1|matrix|mdst|Long form|null", ""},
        {"pebbles", "cgl", "W1|tbd|cgl pebbles|Long form|null", ""},
        {"Breccia", "bx", "W1|tbd|bx Breccia|Long form|null", ""},
        {"clasts", "sh", "W1|tbd|sh clasts|Long form|null", ""},
        {"stringers", "ls", "W1|tbd|ls stringers|Long form|null", ""},
        {"nodules", "chert", "W1|tbd|chert nodules|Long form|null", ""},
        {"lith", "o'sand", "W1|lith|o'sand|Long form|null", ""},  // a quote is just a character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        Db().ExecuteSQL("DELETE FROM TQ_WELL_SYMBOL_STAGING");
        SeedStaged("W1", c.category, c.shortForm, "X.WMF");
        EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
        EXPECT_EQ(WellSymbols().size(), 1u);
        EXPECT_THAT(ChoiceList(), ElementsAre(c.choice));
        if (*c.reference)
            EXPECT_THAT(References(), ElementsAre(c.reference));
        else
            EXPECT_THAT(References(), IsEmpty());
    }
    EXPECT_TRUE(m_boxes.Empty());
}

// The well's earlier rows go whatever follows; other wells keep theirs. Without staging rows
// nothing else happens, not even to the folders.
TEST_P(WellSymbolsTest, OnlyTheDeletionsWithoutStagingRows) {
    for (const char* uwi : {"W1", "W2"}) {
        const std::vector<SqlValue> p = {SqlValue::MakeText(uwi)};
        Db().ExecuteSQL("INSERT INTO TQ_WELL_SYMBOL (UWI, SHORT_FORM) VALUES (?, 'old')", p);
        Db().ExecuteSQL("INSERT INTO TQ_WELL_CHOICE_LIST (UWI, SHORT_FORM) VALUES (?, 'old')", p);
        Db().ExecuteSQL("INSERT INTO TQ_WELL_SYMBOL_REFERENCE (UWI, SHORT_FORM) VALUES (?, 'old')", p);
    }
    SeedStaged("W2", "lith", "ss", "SS.WMF");
    fs::create_directories(Dir() + "/W1");
    EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
    for (const char* table : {"TQ_WELL_SYMBOL", "TQ_WELL_CHOICE_LIST", "TQ_WELL_SYMBOL_REFERENCE"})
        EXPECT_THAT(Strings(std::string("SELECT UWI FROM ") + table), ElementsAre("W2")) << table;
    EXPECT_TRUE(fs::exists(Dir() + "/W1"));
}

// Without a home directory setting the station's default home holds the folders, never "/".
TEST_P(WellSymbolsTest, EmptyHomeDirectoryMeansTheDefaultHome) {
    const std::string home = UseDefaultHome();
    SeedSymbol("lith", "ss", "SS.WMF");
    Write(home + "/SYMBOL/SS.WMF", "sand");
    SeedStaged("W1", "lith", "ss", "SS.WMF");
    Write(home + "/SYMBOL/W1/SS.WMF", "sand");
    EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
    EXPECT_THAT(WellSymbols(), IsEmpty());
    EXPECT_THAT(FilesUnder(home), ElementsAre("SYMBOL/SS.WMF"));
    EXPECT_FALSE(fs::exists(home + "/SYMBOL/W1"));
}

// A UWI that names no folder of its own never reaches the shared folders: the project's pictures
// are not taken for staged ones, nor deleted, nor are the shared folders removed.
TEST_P(WellSymbolsTest, UwiWithoutAFolderOfItsOwnLeavesTheProjectsPictures) {
    SeedSymbol("lith", "ss", "SS.WMF");
    Write(Dir() + "/SS.WMF", "sand");
    Write(MDir() + "/SS.WMF", "sand-m");
    for (const char* uwi : {"", ".", "./", "..", "a/.."}) {
        SCOPED_TRACE(std::string("\"") + uwi + "\"");
        Db().ExecuteSQL("DELETE FROM TQ_WELL_SYMBOL_STAGING");
        SeedStaged(uwi, "lith", "ss", "SS.WMF");
        EXPECT_TRUE(m_reader.ProcessWellSymbols(uwi));
        EXPECT_THAT(FilesUnder(Home()), ElementsAre("SYMBOL/SS.WMF", "SYMBOLM/SS.WMF"));
        EXPECT_EQ(ziptest::ReadFileBytes(Dir() + "/SS.WMF"), "sand");
    }
    EXPECT_TRUE(m_boxes.Empty());
}

// A database error is shown even in a quiet import, where it waits on nobody and is noted for
// the file's line, and ends the step; the deletions were committed before it.
TEST_P(WellSymbolsTest, DatabaseErrorIsShownAndEndsTheStep) {
    Db().ExecuteSQL("DROP TABLE TQ_WELL_SYMBOL_STAGING");
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "nobody watching" : "interactive");
        m_boxes.Clear();
        Db().ExecuteSQL("INSERT INTO TQ_WELL_SYMBOL (UWI, SHORT_FORM) VALUES ('W1', 'old')");
        CUnattendedBoxes boxes(unattended);
        EXPECT_FALSE(m_reader.ProcessWellSymbols("W1"));
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_NE(m_boxes.Last().text, "");
        EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONERROR));
        EXPECT_EQ(m_boxes.Last().modeless, unattended);
        const auto notes = boxes.TakeNotes();
        ASSERT_EQ(notes.size(), unattended ? 1u : 0u);
        if (unattended) {
            EXPECT_EQ(notes[0].text, m_boxes.Last().text);
        }
        EXPECT_THAT(WellSymbols(), IsEmpty());
    }
}

// An error while a symbol is added ends that symbol's work quietly; the rest of the pass goes on.
TEST_P(WellSymbolsTest, ErrorWhileAddingASymbolIsSwallowed) {
    Db().ExecuteSQL("DROP TABLE TQ_WELL_CHOICE_LIST");
    Db().ExecuteSQL("CREATE TABLE TQ_WELL_CHOICE_LIST (UWI VARCHAR(255), CATEGORY VARCHAR(255) "
                    "CHECK (CATEGORY <> 'rc fossil'), SHORT_FORM VARCHAR(255), LONG_FORM VARCHAR(255), SEQ_NO NUMERIC)");
    SeedStaged("W1", "fossil", "crin", "CRIN.WMF");
    SeedStaged("W1", "pebbles", "cgl", "CGL.WMF");
    EXPECT_TRUE(m_reader.ProcessWellSymbols("W1"));
    EXPECT_EQ(WellSymbols().size(), 2u);
    EXPECT_THAT(ChoiceList(), ElementsAre("W1|tbd|cgl pebbles|Long form|null"));
    EXPECT_THAT(References(), IsEmpty());
    EXPECT_TRUE(m_boxes.Empty());
}

// A fault of the surroundings is not the step's to show: it ends the step with nothing of it done
// and travels on, so that the file's import stops and the file waits.
TEST_P(WellSymbolsTest, AFaultOfTheSurroundingsTravelsOnWithoutABox) {
    const bool sqlite = GetParam() == TestBackend::SQLite;
    Db().ExecuteSQL("INSERT INTO TQ_WELL_SYMBOL (UWI, SHORT_FORM) VALUES ('W1', 'old')");
    SeedStaged("W1", "pebbles", "cgl", "CGL.WMF");
    // The session takes no writes, as a database an administrator made read-only.
    Db().ExecuteSQL(sqlite ? "PRAGMA query_only = ON" : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    CUnattendedBoxes boxes;
    try {
        m_reader.ProcessWellSymbols("W1");
        ADD_FAILURE() << "the fault did not travel on";
    } catch (const CDBException& e) {
        EXPECT_EQ(DatabaseFault(Db(), e), EnvironmentFault::DatabaseReadOnly) << e.m_strSqlState << " " << e.what();
    }
    Db().ExecuteSQL(sqlite ? "PRAGMA query_only = OFF" : "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
    EXPECT_TRUE(m_boxes.Empty()) << ::testing::PrintToString(m_boxes.Texts());
    EXPECT_THAT(boxes.TakeNotes(), IsEmpty());
    EXPECT_THAT(Strings("SELECT SHORT_FORM FROM TQ_WELL_SYMBOL"), ElementsAre("old"));
    EXPECT_THAT(ChoiceList(), IsEmpty());
}

// The same while a symbol is added: a lock held too long on the choice list (as the server reports
// it) is not swallowed like the symbol's own errors. SQLite locks the whole database, so that a
// lock always meets the step's first statement.
class WellSymbolsPgTest : public WellSymbolsTest {};

TEST_P(WellSymbolsPgTest, ALockTimeoutWhileAddingASymbolTravelsOn) {
    Db().ExecuteSQL("CREATE FUNCTION refuse_choice() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "RAISE EXCEPTION 'canceling statement due to lock timeout' USING ERRCODE = '55P03'; END $$");
    Db().ExecuteSQL("CREATE TRIGGER refuse_choice BEFORE INSERT ON TQ_WELL_CHOICE_LIST "
                    "FOR EACH ROW EXECUTE FUNCTION refuse_choice()");
    SeedStaged("W1", "pebbles", "cgl", "CGL.WMF");
    CTransactionScope file(&Db());
    EXPECT_THROW(m_reader.ProcessWellSymbols("W1"), CDBException);
    EXPECT_TRUE(m_boxes.Empty()) << ::testing::PrintToString(m_boxes.Texts());
    // The step's own work is undone at once; the rest goes with the file's transaction.
    EXPECT_THAT(WellSymbols(), IsEmpty());
}

// The whole road: a file with project symbols and staged ones, read by the archive reader.
TEST_P(WellSymbolsTest, ImportedFileRebuildsTheWellsSymbols) {
    auto symbolRecord = [](ExportWriter& w, const std::string& shortForm, const std::string& file,
                           const std::string& picture) {
        w.Str(shortForm).Str("lith").Str("Project " + shortForm).Str(file);
        w.Num("200").Num("50").Num("21").Str("y").Num("200").Num("240").Str("c").Str("y").Str("y").Str("").Str("");
        w.Str("");  // UDC
        w.ByteArray(BytesOf(picture)).ByteArray(BytesOf(picture + "-m"));
    };
    auto stagedRecord = [](ExportWriter& w, const std::string& shortForm, const std::string& file,
                           const std::string& picture) {
        w.Str("WS1").Str(shortForm).Str("lith").Str("Well " + shortForm).Str(file);
        w.Num("200").Num("50").Num("21").Str("y").Num("200").Num("240").Str("c").Str("y").Str("y").Str("").Str("");
        w.Str("YES");
        w.ByteArray(BytesOf(picture)).ByteArray(BytesOf(picture + "-m"));
    };
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "WS1"));
    w.BeginTable("TQ_SYMBOL", "DELETE FROM TQ_SYMBOL", "INSERT", 2);
    symbolRecord(w, "ss", "SS.WMF", "sand");
    symbolRecord(w, "sh", "SH.WMF", "shale");
    w.BeginTable("TQ_WELL_SYMBOL_STAGING", "DELETE FROM TQ_WELL_SYMBOL_STAGING WHERE UWI = 'WS1'", "INSERT", 2);
    stagedRecord(w, "ss", "SS.WMF", "sand");          // the project's own pictures
    stagedRecord(w, "sh", "SH.WMF", "shale, redrawn"); // the well's
    w.End();
    PrepareFile(m_reader, w);
    CString error;
    ASSERT_EQ(m_reader.ImportFile(false, true, &error), CImportExport::kImported) << error;

    EXPECT_THAT(WellSymbols(), ElementsAre("WS1|lith|sh|SH.WMF|Well sh|50|c"));
    EXPECT_THAT(ChoiceList(), ElementsAre("WS1|lith|sh|Well sh|null"));
    EXPECT_THAT(FilesUnder(Home()), ElementsAre("SYMBOL/SH.WMF", "SYMBOL/SS.WMF", "SYMBOL/WS1/SH.WMF",
                                                "SYMBOLM/SH.WMF", "SYMBOLM/SS.WMF", "SYMBOLM/WS1/SH.WMF"));
    EXPECT_EQ(ziptest::ReadFileBytes(Dir() + "/WS1/SH.WMF"), "shale, redrawn");
    EXPECT_TRUE(m_boxes.Empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, WellSymbolsTest, FERRUND_BACKENDS, PrintBackend);
INSTANTIATE_TEST_SUITE_P(Postgres, WellSymbolsPgTest, ::testing::Values(TestBackend::PostgreSQL), PrintBackend);

}  // namespace
