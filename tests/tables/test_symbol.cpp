// Symbols with their picture files, symbol references and the geology dictionary.
#include "file_table_fixture.h"
#include "tables/core/symbol.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Defaults of one complete symbol; each test changes only the fields it is about.
struct SymbolRecord {
    std::string shortForm = "sh";
    std::string category = "lith";
    std::string longForm = "Shale";
    std::string file = "SHALE.WMF";
    std::string udc = "U1";
    std::string picture = "picture";
    std::string pictureM = "picture-m";
};

// Writes four strings, six display values, five more strings, the UDC only when `withUdc`, then
// the two byte arrays; a record without UDC matches files before 10.0.0.8.
RecordWriter Symbol(const SymbolRecord& r, bool withUdc = true) {
    return [r, withUdc](ExportWriter& w) {
        w.Str(r.shortForm).Str(r.category).Str(r.longForm).Str(r.file);
        w.Num("200").Num("50").Num("21").Str("y").Num("200").Num("240");
        w.Str("c").Str("y").Str("x").Str("white").Str("wmf");
        if (withUdc) w.Str(r.udc);
        // The first array becomes the picture in the SYMBOL folder and the second the one in
        // SYMBOLM, both under the name in `file`.
        w.ByteArray({r.picture.begin(), r.picture.end()});
        w.ByteArray({r.pictureM.begin(), r.pictureM.end()});
    };
}

class SymbolTest : public FileTableTest {
protected:
    std::string Dir() const { return m_home + "/SYMBOL"; }
    std::string MDir() const { return m_home + "/SYMBOLM"; }

    // A callback that points a set at both picture folders, handed to MergeWith so the set that
    // reads the records knows where to write pictures.
    std::function<void(CSymbolSet&)> Folders() {
        return [this](CSymbolSet& s) { s.SetSymbolFolders(Dir(), MDir()); };
    }
    bool MergeSymbols(const std::string& version, uint16_t count, const RecordWriter& records) {
        return MergeWith<CSymbolSet>(Folders(), version, "INSERT", count, records);
    }
    // Stores only the key columns and LONG_FORM, enough for the existence checks to find a symbol
    // already in the table.
    void SeedSymbol(const std::string& shortForm, const std::string& category, const std::string& longForm) {
        Db().ExecuteSQL("INSERT INTO TQ_SYMBOL (SHORT_FORM, CATEGORY, LONG_FORM) VALUES (?, ?, ?)",
                        {SqlValue::MakeText(shortForm), SqlValue::MakeText(category), SqlValue::MakeText(longForm)});
    }
};

TEST_P(SymbolTest, RecordStoresItsRowAndWritesBothPictures) {
    SymbolRecord r;
    // An empty long form is stored as a single line feed, as the expected row shows.
    r.longForm = "";             // becomes a line feed
    r.file = "SHALE.WMF  ";      // trailing blanks never reach the table
    ASSERT_TRUE(MergeSymbols("2016.0.2.0", 1, Symbol(r))) << m_error;
    auto rows = Rows<CSymbolSet>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Pick(rows[0], {"SHORT_FORM", "CATEGORY", "LONG_FORM", "FILENAME", "ORIGINAL_SCALE", "WIDTH", "HEIGHT",
                             "REPEATABLE", "MIN_SCREEN_SCALE", "MIN_PRINTER_SCALE", "ALIGNMENT", "SCALING_X",
                             "SCALING_Y", "BACKGROUND_COLOR", "SYMBOL_TYPE", "UDC"}),
              "sh|lith|\n|SHALE.WMF|200|50|21|y|200|240|c|y|x|white|wmf|U1");
    // As stored, not only as the set reads it back.
    EXPECT_EQ(Db().QueryColumn("SELECT FILENAME || '|' FROM TQ_SYMBOL"),
              (std::vector<std::optional<std::string>>{"SHALE.WMF|"}));
    EXPECT_EQ(ReadText(Dir() + "/SHALE.WMF"), "picture");
    EXPECT_EQ(ReadText(MDir() + "/SHALE.WMF"), "picture-m");
    // Exactly the two picture files are written, and no message box is shown.
    EXPECT_THAT(FilesUnder(m_home), ElementsAre("SYMBOL/SHALE.WMF", "SYMBOLM/SHALE.WMF"));
    EXPECT_TRUE(m_boxes.Empty());
}

// UDC came with 10.0.0.8; before it the byte arrays follow SYMBOL_TYPE directly.
TEST_P(SymbolTest, UdcByVersion) {
    struct Case {
        const char* version;
        bool udc;
    } cases[] = {{"10.0.0.8", true}, {"2016.0.2.0", true}, {"10.0.0.7", false}, {"9.0.0.9", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Db().ExecuteSQL("DELETE FROM TQ_SYMBOL");
        // A default record; without UDC the byte arrays must follow SYMBOL_TYPE at once, and the
        // SYMBOLM picture still being intact shows the arrays were read from the right place.
        ASSERT_TRUE(MergeSymbols(c.version, 1, Symbol({}, c.udc))) << m_error;
        auto rows = Rows<CSymbolSet>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(Pick(rows[0], {"SYMBOL_TYPE", "UDC"}), c.udc ? "wmf|U1" : "wmf|<null>");
        EXPECT_EQ(ReadText(MDir() + "/SHALE.WMF"), "picture-m");
    }
}

// A symbol the table has is not added again, nor is a repeat within the section; its pictures
// are written all the same, since that happens while the record is read.
TEST_P(SymbolTest, KnownSymbolIsNotInsertedButItsPicturesAreWritten) {
    // sh/lith is already stored, so the file's "From file" does not replace "Stored"; the second
    // copy of `fresh` is kept out by the first within the same section.
    SeedSymbol("sh", "lith", "Stored");
    SymbolRecord known;
    known.longForm = "From file";
    known.file = "KNOWN.WMF";
    SymbolRecord fresh;
    fresh.shortForm = "ss";
    fresh.file = "SAND.WMF";
    ASSERT_TRUE(MergeSymbols("2016.0.2.0", 3, Records({Symbol(known), Symbol(fresh), Symbol(fresh)}))) << m_error;
    EXPECT_THAT(Pick(Rows<CSymbolSet>(), {"SHORT_FORM", "CATEGORY", "LONG_FORM"}),
                ElementsAre("sh|lith|Stored", "ss|lith|Shale"));
    // Pictures are written for all three records, the known symbol's included; both copies of
    // `fresh` share SAND.WMF, so each folder holds one file per name.
    EXPECT_THAT(FilesUnder(m_home),
                ElementsAre("SYMBOL/KNOWN.WMF", "SYMBOL/SAND.WMF", "SYMBOLM/KNOWN.WMF", "SYMBOLM/SAND.WMF"));
}

// A symbol (or reference) is kept out only by one stored with the same short form and category;
// an empty one names the row stored without it (an empty text or NULL), never another category's.
TEST_P(SymbolTest, ExistenceTestByKey) {
    // mud is stored with an empty category and its reference with a NULL one, so both forms of a
    // missing category are checked.
    SeedSymbol("sh", "lith", "Shale");
    SeedSymbol("mud", "", "Mud");
    Db().ExecuteSQL("INSERT INTO TQ_SYMBOL_REFERENCE (REF_SHORT_FORM, REF_CATEGORY, CATEGORY, SHORT_FORM) "
                    "VALUES ('sh', 'lith', 'rkc', 'x'), ('mud', NULL, 'rkc', 'y')");
    // Only the exact pair keeps a record out: sh with another or an empty category is new, and an
    // empty short form never matches anything stored.
    struct Case {
        const char* shortForm;
        const char* category;
        bool insert;
    } cases[] = {
        {"sh", "lith", false}, {"sh", "other", true}, {"ls", "lith", true}, {"sh", "", true},
        {"mud", "", false},    {"mud", "lith", true}, {"", "", true},       {"", "lith", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shortForm) + "/" + c.category);
        // Sets are built on the test database with their key members set directly, so ShouldInsert
        // runs its check with no file read.
        CSymbolSet symbol(&Db());
        symbol.m_SHORT_FORM = c.shortForm;
        symbol.m_CATEGORY = c.category;
        EXPECT_EQ(symbol.ShouldInsert(), c.insert);
        CSymbolRefSet ref(&Db());
        ref.m_REF_SHORT_FORM = c.shortForm;
        ref.m_REF_CATEGORY = c.category;
        EXPECT_EQ(ref.ShouldInsert(), c.insert);
    }
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_P(SymbolTest, DatabaseErrorInTheExistenceTestIsShownAndTheRecordInserted) {
    // With both tables gone the existence query fails; ShouldInsert must then answer true and show
    // one database error box per set.
    Db().ExecuteSQL("DROP TABLE TQ_SYMBOL");
    Db().ExecuteSQL("DROP TABLE TQ_SYMBOL_REFERENCE");
    // With nobody watching (a quiet import) the boxes wait on nobody and are noted for the log.
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "nobody watching" : "interactive");
        m_boxes.Clear();
        // CUnattendedBoxes switches the boxes to unattended mode for this pass; the flag decides
        // whether boxes are modeless and whether they are noted.
        CUnattendedBoxes boxes(unattended);
        CSymbolSet symbol(&Db());
        symbol.m_SHORT_FORM = "sh";
        symbol.m_CATEGORY = "lith";
        EXPECT_TRUE(symbol.ShouldInsert());
        CSymbolRefSet ref(&Db());
        ref.m_REF_SHORT_FORM = "sh";
        EXPECT_TRUE(ref.ShouldInsert());
        ASSERT_EQ(m_boxes.Count(), 2u);
        for (const auto& box : m_boxes.Boxes()) {
            EXPECT_NE(box.text, "");
            EXPECT_THAT(box.caption, ::testing::MatchesRegex(kDatabaseErrorCaption));
            // Each error box has only OK, no icon, and is task modal, in both modes.
            EXPECT_EQ(box.Buttons(), unsigned(MB_OK));
            EXPECT_EQ(box.Icon(), 0u);
            EXPECT_TRUE(box.IsTaskModal());
            EXPECT_EQ(box.modeless, unattended);
        }
        // Notes are collected only unattended, one per box.
        EXPECT_EQ(boxes.TakeNotes().size(), unattended ? 2u : 0u);
    }
}

// The ordinary copy is written first: the answer to its replace prompt also decides the
// SYMBOLM copy, which asks nothing. Empty arrays write nothing and ask nothing.
TEST_P(SymbolTest, ReplacePromptOfTheFirstCopyDecidesBoth) {
    // For each reply to the replace prompt: the picture bytes in the file, what each folder must
    // end holding and how many prompts are expected.
    struct Case {
        const char* name;
        int answer;
        std::string picture, pictureM;
        const char* expected;
        const char* expectedM;
        size_t prompts;
    } cases[] = {
        {"yes", IDYES, "new", "new-m", "new", "new-m", 1},
        {"no", IDNO, "new", "new-m", "old", "old-m", 1},
        {"cancel", IDCANCEL, "new", "new-m", "old", "old-m", 1},
        {"same bytes", IDYES, "old", "old-m", "old", "old-m", 0},
        {"no pictures", IDYES, "", "", "old", "old-m", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db().ExecuteSQL("DELETE FROM TQ_SYMBOL");
        // Pictures already on disk under the record's name, so writing the first copy finds a file
        // to replace.
        WriteText(Dir() + "/A.WMF", "old");
        WriteText(MDir() + "/A.WMF", "old-m");
        m_boxes.Clear();
        // The reply the recorded prompt will give.
        m_boxes.Answer(c.answer);
        SymbolRecord r;
        r.file = "A.WMF";
        r.picture = c.picture;
        r.pictureM = c.pictureM;
        ASSERT_TRUE(MergeSymbols("2016.0.2.0", 1, Symbol(r))) << m_error;
        EXPECT_EQ(ReadText(Dir() + "/A.WMF"), c.expected);
        EXPECT_EQ(ReadText(MDir() + "/A.WMF"), c.expectedM);
        EXPECT_EQ(m_boxes.Count(), c.prompts);
        if (c.prompts) {
            EXPECT_EQ(m_boxes.Last().caption, "Symbol File Import Options");
        }
        // The row is stored whatever the reply, since the prompt decides only the picture files.
        EXPECT_EQ(Rows<CSymbolSet>().size(), 1u);
    }
}

TEST_P(SymbolTest, PictureNameLeadingOutOfItsFolderIsNotWritten) {
    SymbolRecord r;
    // The name climbs two folders above SYMBOL and SYMBOLM, out to the work folder.
    r.file = "../../escaped.wmf";
    ASSERT_TRUE(MergeSymbols("2016.0.2.0", 1, Symbol(r))) << m_error;
    EXPECT_FALSE(Exists(m_work.Path() + "/escaped.wmf"));
    EXPECT_FALSE(Exists(m_home + "/escaped.wmf"));
    // Only the settings file is under the work folder: neither copy was written anywhere.
    EXPECT_THAT(FilesUnder(m_work.Path()), ElementsAre("settings.ini"));
    // One box per copy names the file, and the row is still stored with the name as read.
    EXPECT_EQ(m_boxes.CountContaining("escaped.wmf"), 2u);  // one per copy
    EXPECT_THAT(Pick(Rows<CSymbolSet>(), {"SHORT_FORM", "FILENAME"}), ElementsAre("sh|../../escaped.wmf"));
}

// In either mode: a symbol that has a reference gets no further one, and no stored reference is
// written over, not even one of several that a symbol has.
TEST_P(SymbolTest, ReferencesAreAddedOnlyWhenNew) {
    // Both modes must behave alike, each starting from the same three references.
    for (const char* mode : {"INSERT", "UPDATE"}) {
        SCOPED_TRACE(mode);
        Db().ExecuteSQL("DELETE FROM TQ_SYMBOL_REFERENCE");
        Db().ExecuteSQL("INSERT INTO TQ_SYMBOL_REFERENCE (REF_SHORT_FORM, REF_CATEGORY, CATEGORY, SHORT_FORM) "
                        "VALUES ('crin', 'rkc', 'fossil', 'old'), ('oo', 'rkc', 'grain', 'a'), "
                        "('oo', 'rkc', 'grain', 'b')");
        // Three references: crin/rkc already has one and keeps "old"; brach is new and added;
        // oo/rkc has two stored, and neither is replaced by the file's "b".
        ASSERT_TRUE(Merge<CSymbolRefSet>("2016.0.2.0", mode, 3,
                                         Fields({"crin", "rkc", "fossil", "new", "brach", "rkc", "fossil", "brach",
                                                 "oo", "rkc", "grain", "b"})))
            << m_error;
        EXPECT_THAT(Pick(Rows<CSymbolRefSet>(), {"REF_SHORT_FORM", "REF_CATEGORY", "CATEGORY", "SHORT_FORM"}),
                    ElementsAre("brach|rkc|fossil|brach", "crin|rkc|fossil|old", "oo|rkc|grain|a", "oo|rkc|grain|b"));
    }
}

// No database: a temporary folder holds the pictures, and only ONLY.WMF is missing from SYMBOLM.
TEST(SymbolFiles, LoadSymbolFilesReadsTheStoredPicturesOfBothFolders) {
    tempdir::ScopedTempDir work;
    const std::string dir = work.Path() + "/SYMBOL", mdir = work.Path() + "/SYMBOLM";
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(mdir);
    std::ofstream(dir + "/A.WMF") << "first";
    std::ofstream(mdir + "/A.WMF") << "second";
    std::ofstream(dir + "/ONLY.WMF") << "only";

    CSymbolSet set;
    set.SetSymbolFolders(dir, mdir);
    auto text = [](const CByteArray& b) { return std::string(b.begin(), b.end()); };
    set.m_FILENAME = "A.WMF";
    // Reads the file named by m_FILENAME from each folder into the matching byte array.
    set.LoadSymbolFiles();
    EXPECT_EQ(text(set.m_arrSymbolFile), "first");
    EXPECT_EQ(text(set.m_arrSymbolMFile), "second");
    // A missing file leaves its bytes empty; so does a name that leads out of the folder.
    set.m_FILENAME = "ONLY.WMF";
    set.LoadSymbolFiles();
    EXPECT_EQ(text(set.m_arrSymbolFile), "only");
    EXPECT_THAT(set.m_arrSymbolMFile, IsEmpty());
    // This name leads from SYMBOLM back into SYMBOL to a file that exists, yet both arrays stay
    // empty.
    set.m_FILENAME = "../SYMBOL/A.WMF";
    set.LoadSymbolFiles();
    EXPECT_THAT(set.m_arrSymbolFile, IsEmpty());
    EXPECT_THAT(set.m_arrSymbolMFile, IsEmpty());
}

TEST(GeologyDictionary, KeyFilterAndImportMethod) {
    CGeologyDictSet set;
    ReadRecord(set, "2016.0.2.0", Fields({"ss", "Sandstone", "lith", "bold"}));
    // Both key values are quoted; an empty category stays in the key as '', while an empty short
    // form leaves no key at all.
    EXPECT_EQ(BuildKeyText(set), "SHORT_FORM = 'ss' AND CATEGORY = 'lith'");
    ReadRecord(set, "2016.0.2.0", Fields({"ss", "Sandstone", "", "bold"}));
    EXPECT_EQ(BuildKeyText(set), "SHORT_FORM = 'ss' AND CATEGORY = ''");
    ReadRecord(set, "2016.0.2.0", Fields({"", "Nothing", "lith", ""}));
    EXPECT_EQ(BuildKeyText(set), "");
    // An import method of 0 or below reads as 2; 1 and 3 are kept as they are.
    for (auto [method, answer] : {std::pair{-1, 2}, {0, 2}, {1, 1}, {3, 3}}) {
        set.m_nImportMethod = method;
        EXPECT_EQ(set.GetImportMethod(), answer) << method;
    }
}

// An abbreviation is edited in its own category; the same short form in another category stays.
TEST_P(SymbolTest, GeologyDictionaryUpdateEditsTheRowOfTheShortFormAndCategory) {
    Db().ExecuteSQL("INSERT INTO TQ_GEOLOGY_DICTIONARY (SHORT_FORM, LONG_FORM, CATEGORY, STYLE) "
                    "VALUES ('ss', 'Sand', 'lith', 'plain'), ('ss', 'Sunset', 'mod', 'plain'), "
                    "('ls', 'Lime', 'lith', 'plain')");
    // ss/lith is edited and ss/mod left alone; sh is added with an empty style stored as NULL; the
    // record without a short form has no key and is added with NULL short form and style.
    ASSERT_TRUE(Merge<CGeologyDictSet>("2016.0.2.0", "UPDATE", 3,
                                       Fields({"ss", "Sandstone", "lith", "bold", "sh", "Shale", "lith", "", "",
                                               "No key", "lith", ""})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CGeologyDictSet>(), {"SHORT_FORM", "LONG_FORM", "CATEGORY", "STYLE"}),
                ElementsAre("<null>|No key|lith|<null>", "ls|Lime|lith|plain", "sh|Shale|lith|<null>",
                            "ss|Sandstone|lith|bold", "ss|Sunset|mod|plain"));
    // Listed in the other order, the file's entry still finds its own category's row.
    Db().ExecuteSQL("DELETE FROM TQ_GEOLOGY_DICTIONARY");
    // The mod row is inserted first, so the edit must choose by category and not by which row
    // comes first.
    Db().ExecuteSQL("INSERT INTO TQ_GEOLOGY_DICTIONARY (SHORT_FORM, LONG_FORM, CATEGORY, STYLE) "
                    "VALUES ('ss', 'Sunset', 'mod', 'plain'), ('ss', 'Sand', 'lith', 'plain')");
    ASSERT_TRUE(Merge<CGeologyDictSet>("2016.0.2.0", "UPDATE", 1, Fields({"ss", "Sandstone", "lith", "bold"})))
        << m_error;
    EXPECT_THAT(Pick(Rows<CGeologyDictSet>(), {"SHORT_FORM", "LONG_FORM", "CATEGORY"}),
                ElementsAre("ss|Sandstone|lith", "ss|Sunset|mod"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SymbolTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
