// The data-source list and the connect dialog's logic, against private data sources of both drivers.
#include "db/connect_logic.h"
#include "db/data_source.h"
#include "platform/settings.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Each data source's SQLite file lives in the test ODBC folder under the data source's name, so a
// test can delete or open it directly.
std::string SqliteFile(const std::string& name) { return TestOdbc::Dir() + "/dsn-" + name + ".sqlite"; }

// "key=value;key=value" into its pairs.
std::map<std::string, std::string> SplitOptions(const std::string& options) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    // Items without "=" are dropped and a later duplicate key overwrites an earlier one. A
    // trailing ";" ends the loop, because start then passes the size; for example,
    // "Servername=h;Port=5432;" gives two pairs.
    while (start < options.size()) {
        size_t end = options.find(';', start);
        if (end == std::string::npos) end = options.size();
        std::string item = options.substr(start, end - start);
        size_t eq = item.find('=');
        if (eq != std::string::npos) out[item.substr(0, eq)] = item.substr(eq + 1);
        start = end + 1;
    }
    return out;
}

TestOdbc::Dsn SqliteDsn(const std::string& name, const std::string& description) {
    return {name, description, "SQLite3", "Database=" + SqliteFile(name)};
}

// Every data source the tests use; written before each test, so no other suite's odbc.ini lingers.
void WriteAllDataSources() {
    // Some entries hold "tarnwick" in the name and some in the description, in mixed case, while
    // "other", "nodesc" and the long name hold it nowhere; the dialog's filter and sort tests
    // depend on exactly this set.
    std::vector<TestOdbc::Dsn> dsns = {
        SqliteDsn("prod", "Tarnwick Metric"),
        SqliteDsn("other", "Test"),
        SqliteDsn("Tarnwick Oracle", "Sybase client"),
        SqliteDsn("ora", "TARNWICK Oracle"),
        SqliteDsn("alpha", "tarnwick archive"),
        SqliteDsn("Zeta Tarnwick", "Imperial"),
        SqliteDsn("nodesc", ""),
        SqliteDsn("a_data_source_name_longer_than_32_bytes", "Long"),
        // A database file the driver cannot create: every logon fails.
        {"broken", "Tarnwick Broken", "SQLite3", "Database=/nonexistent-ferrund-dir/x.sqlite"},
        // A driver whose library is not installed.
        {"nodriver", "Tarnwick No Driver", "/nonexistent-ferrund-dir/libferrund-missing.so", "Database=x"},
    };
    // The PostgreSQL entries exist only when a server is available, and every list expectation
    // adds them under the same condition.
    if (TestOdbc::PgAvailable()) {
        // The server's own pieces, without its login: the user types that in the dialog.
        std::string lines;
        // Username and Password are left out so the data source carries no login, and Database is
        // set to postgres.
        for (const auto& [key, value] : SplitOptions(TestOdbc::PgServerOptions()))
            if (key != "Username" && key != "Password") lines += key + "=" + value + "\n";
        lines += "Database=postgres\n";
        dsns.push_back({"pgsql", "Tarnwick PostgreSQL", "PostgreSQL ANSI", lines});
        // A server that is not running: nothing listens on port 1.
        dsns.push_back({"pgstopped", "Tarnwick Stopped", "PostgreSQL ANSI",
                        "Servername=127.0.0.1\nPort=1\nDatabase=postgres\n"});
    }
    // The whole list is replaced, which is why single tests can write fewer entries and see only
    // those.
    TestOdbc::WriteDataSources(dsns);
}

struct PgLogin {
    std::string user, password;
};

// The login comes from the same options the data source leaves out; a key that is missing gives an
// empty string through the map's operator[].
PgLogin PgServerLogin() {
    auto options = SplitOptions(TestOdbc::PgServerOptions());
    return {options["Username"], options["Password"]};
}

// An empty settings file of this test's own.
class ScopedProfile {
public:
    ScopedProfile() {
        static int n = 0;
        // The pid and a counter make the path unique per process and per instance, and any file
        // left over under it is removed before the profile points there.
        m_path = TestOdbc::Dir() + "/settings-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".ini";
        std::remove(m_path.c_str());
        AppProfile().SetPath(m_path);
    }
    ~ScopedProfile() {
        // The profile is detached before the file is removed, so nothing writes it back
        // afterwards.
        AppProfile().SetPath({});
        std::remove(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The lines of a box's text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Splits on "\n" only, and the part after the last newline is always pushed: "a\nb" gives two
    // lines, a text ending in "\n" ends with an empty line, and an empty text gives one empty
    // line.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    out.push_back(text.substr(start));
    return out;
}

// A failed logon's box: text 1004, then the driver's first line, which says which failure it was.
::testing::Matcher<std::string> LoginFailedBox(const std::string& driverWords) {
    // ElementsAre needs exactly two lines, so even with empty driverWords a box with no driver
    // line fails.
    return ::testing::ResultOf([](const std::string& t) { return Lines(t); },
                               ElementsAre(kDbLoginFailedText, ::testing::HasSubstr(driverWords)));
}

class ConnectTest : public ::testing::Test {
protected:
    void SetUp() override { WriteAllDataSources(); }

    // Fresh settings for one row of a table test.
    void FreshProfile() {
        // The old profile is destroyed first so that its destructor's SetPath({}) runs before the
        // new one sets its path; the other order would clear the new path.
        m_profile.reset();
        m_profile = std::make_unique<ScopedProfile>();
    }
    std::string Setting(const std::string& key) {
        CProfile onDisk(m_profile->Path());  // what the file holds, not the cache in memory
        // "<missing>" stands for an absent key, so tests can tell it apart from an empty value.
        return onDisk.GetProfileString("General", key, "<missing>");
    }

    // A logon with these values is refused with one box: text 1004 and the driver's words under
    // it, never the password.
    void ExpectRefused(const std::string& selection, const std::string& user, const std::string& password,
                       const std::string& driverWords) {
        // Cleared so that only this logon's boxes are checked, which matters when it is called in
        // a loop.
        m_boxes.Clear();
        CConnectDatabaseLogic dlg;
        dlg.m_strSelection = selection;
        dlg.m_strUserId = user;
        dlg.m_strPassword = password;
        EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Stay);
        EXPECT_THAT(m_boxes.Texts(), ElementsAre(LoginFailedBox(driverWords)));
        for (const auto& box : m_boxes.Boxes()) EXPECT_EQ(box.text.find(password), std::string::npos);
        EXPECT_FALSE(dlg.m_pDatabase);
    }

    // Built with the fixture, before SetUp, so every test starts on an empty settings file of its
    // own.
    std::unique_ptr<ScopedProfile> m_profile = std::make_unique<ScopedProfile>();
    // Boxes that the code under test shows are collected here for the tests to inspect.
    ScopedRecordingMessageBox m_boxes;
};

std::vector<CString> ListAll(CDataSource& ds) {
    std::vector<CString> out;
    CString entry;
    // The first call starts the listing over and gives false at once when there is none; entries
    // are gathered until the next call gives false.
    for (bool more = ds.GetFirstDataSource(entry); more; more = ds.GetNextDataSource(entry)) out.push_back(entry);
    return out;
}

// ------------------------------------------------------------------ data-source list

TEST_F(ConnectTest, DataSourceListGivesNameAndDescriptionOfEveryDataSource) {
    CDataSource ds;
    std::vector<CString> entries = ListAll(ds);
    std::vector<CString> expected = {
        "prod (Tarnwick Metric)", "other (Test)", "Tarnwick Oracle (Sybase client)", "ora (TARNWICK Oracle)",
        "alpha (tarnwick archive)", "Zeta Tarnwick (Imperial)",
        "nodesc (SQLite3)",  // no description: the driver manager's driver name stands in
        "a_data_source_name_longer_than_32_bytes (Long)",  // not cut at 32 bytes
        "broken (Tarnwick Broken)", "nodriver (Tarnwick No Driver)"};
    // Appended only under the same condition WriteAllDataSources used.
    if (TestOdbc::PgAvailable()) expected.insert(expected.end(), {"pgsql (Tarnwick PostgreSQL)", "pgstopped (Tarnwick Stopped)"});
    // Unordered, because the driver manager's listing order is not asserted.
    EXPECT_THAT(entries, ::testing::UnorderedElementsAreArray(expected));
    // Starting again lists the same.
    EXPECT_EQ(ListAll(ds), entries);
}

// With no data sources both calls give false and leave the entry as it was, so a caller must not
// read it after false.
TEST_F(ConnectTest, DataSourceListEndsAtOnceWhenThereIsNone) {
    TestOdbc::WriteDataSources({});
    CDataSource ds;
    CString entry = "untouched";
    EXPECT_FALSE(ds.GetFirstDataSource(entry));
    EXPECT_FALSE(ds.GetNextDataSource(entry));
    EXPECT_EQ(entry, "untouched");
}

// Reaches the fetch with a direction the driver manager refuses.
class BadDirectionDataSource : public CDataSource {
public:
    // Exposes the protected fetch so the test can pass a direction that the public calls never
    // use.
    bool Fetch(SQLUSMALLINT direction, CString& entry) { return FetchDataSource(direction, entry); }
};

TEST_F(ConnectTest, DataSourceListRaisesDatabaseErrorOnDriverManagerFailure) {
    BadDirectionDataSource ds;
    CString entry;
    // The driver manager's refusal surfaces as a CDBException, not as a false return.
    EXPECT_THROW(ds.Fetch(SQL_FETCH_ABSOLUTE, entry), CDBException);
}

// ------------------------------------------------------------------ list of the dialog

TEST_F(ConnectTest, ListsOnlyTarnwickEntriesSortedWithoutRegardToCase) {
    CConnectDatabaseLogic dlg;
    // Only entries with "tarnwick" in the name or description, in any case, are kept, sorted
    // without regard to case: "ora" comes before "prod", "Tarnwick Oracle" and "Zeta".
    dlg.OnInitDialog();
    std::vector<CString> expected = {"alpha (tarnwick archive)", "broken (Tarnwick Broken)",
                                     "nodriver (Tarnwick No Driver)", "ora (TARNWICK Oracle)"};
    // The PostgreSQL entries sort between "ora" and "prod".
    if (TestOdbc::PgAvailable()) expected.insert(expected.end(), {"pgsql (Tarnwick PostgreSQL)", "pgstopped (Tarnwick Stopped)"});
    expected.insert(expected.end(),
                    {"prod (Tarnwick Metric)", "Tarnwick Oracle (Sybase client)", "Zeta Tarnwick (Imperial)"});
    EXPECT_EQ(dlg.Entries(), expected);
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_F(ConnectTest, PreselectsFirstEntryBeginningWithTheRememberedName) {
    struct Case {
        const char* remembered;  // nullptr: no setting
        const char* selected;
    };
    // The remembered name must begin a listed entry, compared without regard to case, and the
    // first such entry in sorted order wins; a name that begins no entry, an empty one or none at
    // all selects the first entry.
    const Case cases[] = {
        {"TARN", "Tarnwick Oracle (Sybase client)"},
        {"tArNwIcK o", "Tarnwick Oracle (Sybase client)"},
        {"PROD (TARNWICK METRIC)", "prod (Tarnwick Metric)"},
        {"prod (Tarnwick Metric)", "prod (Tarnwick Metric)"},
        {"z", "Zeta Tarnwick (Imperial)"},
        {"other (Test)", "alpha (tarnwick archive)"},  // not listed: the first entry
        {"Metric", "alpha (tarnwick archive)"},        // a prefix, not a part anywhere
        {"", "alpha (tarnwick archive)"},
        {nullptr, "alpha (tarnwick archive)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered ? c.remembered : "<no setting>");
        // Fresh settings for each case, so a name remembered by an earlier case cannot carry over.
        FreshProfile();
        if (c.remembered) AppProfile().WriteProfileString("General", "Database Name", c.remembered);
        CConnectDatabaseLogic dlg;
        dlg.OnInitDialog();
        // Checked before GetCurSel indexes Entries.
        ASSERT_GE(dlg.GetCurSel(), 0);
        EXPECT_EQ(dlg.Entries()[static_cast<size_t>(dlg.GetCurSel())], c.selected);
        EXPECT_EQ(dlg.m_strSelection, c.selected);
    }
}

TEST_F(ConnectTest, EmptyListSelectsNothingAndConnectAsksForInput) {
    // "other (Test)" has no tarnwick in it, so the list stays empty even though the setting names
    // it; connecting with no selection then asks for input despite the password.
    TestOdbc::WriteDataSources({SqliteDsn("other", "Test")});
    AppProfile().WriteProfileString("General", "Database Name", "other");
    CConnectDatabaseLogic dlg;
    dlg.OnInitDialog();
    EXPECT_THAT(dlg.Entries(), IsEmpty());
    EXPECT_EQ(dlg.GetCurSel(), -1);
    EXPECT_EQ(dlg.m_strSelection, "");
    dlg.m_strPassword = "secret";
    EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Stay);
    EXPECT_THAT(m_boxes.Texts(), ElementsAre(kDbLoginMissingText));
}

// A listing that fails in the driver manager.
class FailingListLogic : public CConnectDatabaseLogic {
protected:
    // Throwing from the listing hook drives OnInitDialog down its error path.
    std::vector<CString> ListDataSources() override { throw CDBException("driver manager broke", "HY000"); }
};

TEST_F(ConnectTest, ListingErrorIsShownAndLeavesAnEmptyList) {
    FailingListLogic dlg;
    dlg.OnInitDialog();
    EXPECT_THAT(dlg.Entries(), IsEmpty());
    EXPECT_EQ(dlg.GetCurSel(), -1);
    // One error box with the driver manager's message, and the dialog still opens with an empty
    // list.
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_THAT(m_boxes.Last().text, ::testing::HasSubstr("driver manager broke"));
    EXPECT_EQ(m_boxes.Last().Icon(), static_cast<unsigned>(MB_ICONERROR));
}

// ------------------------------------------------------------------ kind and settings

TEST(ConnectKind, SybaseBeforeOracleElseJet) {
    struct Case {
        const char* entry;
        const char* kind;
    };
    // "SYBASE" wins over "ORACLE" when both words appear anywhere, in any case; a word broken by a
    // blank does not count, and anything else, PostgreSQL included, is "MICROSOFT JET".
    const Case cases[] = {
        {"Tarnwick Oracle (Sybase client)", "SYBASE"},
        {"sybase_on_oracle (Tarnwick)", "SYBASE"},
        {"ora (tarnwick oracle)", "ORACLE"},
        {"TarnwickORACLE (x)", "ORACLE"},
        {"prod (Tarnwick Metric)", "MICROSOFT JET"},
        {"pgsql (Tarnwick PostgreSQL)", "MICROSOFT JET"},
        {"Syb ase (Orac le)", "MICROSOFT JET"},
    };
    for (const Case& c : cases) EXPECT_EQ(CConnectDatabaseLogic::DatabaseKind(c.entry), c.kind) << c.entry;
}

TEST_F(ConnectTest, DynasetAndCursorLibraryFollowSettingsWithKindDefaults) {
    struct Case {
        const char* entry;
        const char* dynaset;    // nullptr: no setting
        const char* cursorLib;  // nullptr: no setting
        const char* kind;
        bool wantDynaset;
        bool wantCursorLib;
    };
    // Only a lowercase "y" is yes. Without a setting the kind decides: JET turns dynaset on and
    // the cursor library off, ORACLE the reverse, and SYBASE both off.
    const Case cases[] = {
        {"prod (Tarnwick Metric)", nullptr, nullptr, "MICROSOFT JET", true, false},
        {"prod (Tarnwick Metric)", "Y", nullptr, "MICROSOFT JET", false, false},  // only "y" is yes
        {"prod (Tarnwick Metric)", "yes", "yes", "MICROSOFT JET", false, false},
        {"prod (Tarnwick Metric)", "n", "y", "MICROSOFT JET", false, true},
        {"ora (TARNWICK Oracle)", nullptr, nullptr, "ORACLE", false, true},
        {"ora (TARNWICK Oracle)", "y", "Y", "ORACLE", true, false},
        {"ora (TARNWICK Oracle)", "", "", "ORACLE", false, false},  // an empty value is a value, not the default
        {"Tarnwick Oracle (Sybase client)", nullptr, nullptr, "SYBASE", false, false},
        {"Tarnwick Oracle (Sybase client)", "y", "y", "SYBASE", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " Dynaset=" + (c.dynaset ? c.dynaset : "<none>") +
                     " CursorLib=" + (c.cursorLib ? c.cursorLib : "<none>"));
        FreshProfile();
        if (c.dynaset) AppProfile().WriteProfileString("General", "Dynaset", c.dynaset);
        if (c.cursorLib) AppProfile().WriteProfileString("General", "CursorLib", c.cursorLib);
        CConnectDatabaseLogic dlg;
        dlg.m_strSelection = c.entry;
        dlg.m_strPassword = "secret";
        // Every entry here is a SQLite data source, so the kind comes from the entry text alone
        // and the logon succeeds whatever the kind.
        ASSERT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected) << ::testing::PrintToString(m_boxes.Texts());
        EXPECT_EQ(dlg.m_strDbKind, c.kind);
        ASSERT_TRUE(dlg.m_pDatabase);
        EXPECT_EQ(dlg.m_pDatabase->m_bDynaset, c.wantDynaset);
        EXPECT_EQ(dlg.m_pDatabase->m_bUseCursorLib, c.wantCursorLib);
        EXPECT_EQ(dlg.m_pDatabase->m_dwLoginTimeout, 30u);
    }
    // Checked once after the loop, since the boxes are not cleared between cases: no case may show
    // any.
    EXPECT_TRUE(m_boxes.Empty());
}

// ------------------------------------------------------------------ connecting

TEST_F(ConnectTest, ConnectsToSqliteThroughItsDataSource) {
    std::remove(SqliteFile("prod").c_str());  // a file no earlier test of this process has touched
    // "PR" begins "prod (Tarnwick Metric)" without regard to case, so the dialog preselects it.
    AppProfile().WriteProfileString("General", "Database Name", "PR");
    CConnectDatabaseLogic dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.m_strSelection, "prod (Tarnwick Metric)");
    // With fresh settings the user defaults to "tarnwick" and quick dictionary load to off.
    EXPECT_EQ(dlg.m_strUserId, "tarnwick");
    EXPECT_FALSE(dlg.m_bQuickDictionaryLoad);
    dlg.m_strPassword = "secret";
    ASSERT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected) << ::testing::PrintToString(m_boxes.Texts());
    EXPECT_TRUE(m_boxes.Empty());

    ASSERT_TRUE(dlg.m_pDatabase && dlg.m_pDatabase->IsOpen());
    EXPECT_EQ(dlg.m_pDatabase->GetBackend(), Backend::SQLite);
    EXPECT_EQ(dlg.m_strDataSource, "prod");
    EXPECT_EQ(dlg.m_strDbKind, "MICROSOFT JET");
    // After connecting, the selection is upper-cased while the setting keeps the entry as listed,
    // and quick dictionary load is written as "n".
    EXPECT_EQ(dlg.m_strSelection, "PROD (TARNWICK METRIC)");
    EXPECT_EQ(Setting("Database Name"), "prod (Tarnwick Metric)");
    EXPECT_EQ(Setting("Quick Dictionary Load"), "n");

    // The data source's own file is the one opened.
    dlg.m_pDatabase->ExecuteSQL("CREATE TABLE TQ_PROBE (X INTEGER)");
    CDatabase direct;
    direct.OpenEx("DRIVER=SQLite3;Database=" + SqliteFile("prod"));
    // Exactly one match shows the table landed in the data source's own file.
    EXPECT_THAT(direct.QueryColumn("SELECT name FROM sqlite_master WHERE name = 'TQ_PROBE'"), ::testing::SizeIs(1));

    // The caller takes the connection over.
    std::unique_ptr<CDynaDatabase> taken = std::move(dlg.m_pDatabase);
    EXPECT_TRUE(taken->IsOpen());
}

TEST_F(ConnectTest, ASettingsFileThatRefusesTheChoiceIsReportedAndTheLogonHolds) {
    const std::string text = "; locked\n[General]\nDatabase Name=PR\n";
    std::ofstream(m_profile->Path(), std::ios::trunc) << text;
    ::chmod(m_profile->Path().c_str(), 0444);
    AppProfile().Reload();
    CConnectDatabaseLogic dlg;
    dlg.OnInitDialog();
    dlg.m_strPassword = "secret";
    // The logon still counts as connected; there is one box naming the file in quotes, and the
    // file keeps "PR".
    ASSERT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_THAT(m_boxes.Texts()[0], ::testing::HasSubstr("\"" + m_profile->Path() + "\" could not be written"));
    EXPECT_EQ(Setting("Database Name"), "PR");
    EXPECT_TRUE(dlg.m_pDatabase && dlg.m_pDatabase->IsOpen());
}

TEST_F(ConnectTest, NameBeforeTheBlankAndParenthesisIsTheDataSource) {
    CConnectDatabaseLogic dlg;
    // The data source is the text before " (", so a name with a blank, like "Tarnwick Oracle",
    // stays whole.
    dlg.m_strSelection = "Tarnwick Oracle (Sybase client)";
    dlg.m_strPassword = "secret";
    ASSERT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected) << ::testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(dlg.m_strDataSource, "Tarnwick Oracle");
    EXPECT_EQ(dlg.m_pDatabase->GetDataSourceName(), "Tarnwick Oracle");
    EXPECT_EQ(dlg.m_strSelection, "TARNWICK ORACLE (SYBASE CLIENT)");
    EXPECT_EQ(Setting("Database Name"), "Tarnwick Oracle (Sybase client)");
}

TEST_F(ConnectTest, MissingInputAsksAgainWithoutConnecting) {
    struct Case {
        const char* selection;
        const char* user;
        const char* password;
    };
    // Each case leaves one field empty, and any one empty field is enough for the missing-input
    // box.
    const Case cases[] = {
        {"", "tarnwick", "secret"},
        {"prod (Tarnwick Metric)", "", "secret"},
        {"prod (Tarnwick Metric)", "tarnwick", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.selection + "] [" + c.user + "] [" + c.password + "]");
        m_boxes.Clear();
        CConnectDatabaseLogic dlg;
        dlg.m_strSelection = c.selection;
        dlg.m_strUserId = c.user;
        dlg.m_strPassword = c.password;
        EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Stay);
        EXPECT_THAT(m_boxes.Texts(), ElementsAre(kDbLoginMissingText));
        EXPECT_FALSE(dlg.m_pDatabase);
        EXPECT_EQ(dlg.m_strDataSource, "");  // it stopped before looking at the entry
        EXPECT_EQ(dlg.m_strDbKind, "");
        EXPECT_EQ(dlg.m_strSelection, c.selection);
    }
    // No case may write the setting.
    EXPECT_EQ(Setting("Database Name"), "<missing>");
}

TEST_F(ConnectTest, EntryWithoutParenthesisIsIgnoredSilently) {
    CConnectDatabaseLogic dlg;
    // Without " (" the entry is refused with no box at all and no setting written.
    dlg.m_strSelection = "prod";
    dlg.m_strPassword = "secret";
    EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Stay);
    EXPECT_TRUE(m_boxes.Empty());
    EXPECT_FALSE(dlg.m_pDatabase);
    EXPECT_EQ(dlg.m_strDataSource, "");
    EXPECT_EQ(Setting("Database Name"), "<missing>");
}

TEST_F(ConnectTest, FailedLogonShowsInvalidLoginAndKeepsNoConnection) {
    AppProfile().WriteProfileString("General", "Database Name", "prod (Tarnwick Metric)");
    CConnectDatabaseLogic dlg;
    dlg.m_strSelection = "broken (Tarnwick Broken)";
    dlg.m_strPassword = "secret";
    EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Stay);
    // The box still has two lines, though the SQLite driver's words are not asserted.
    EXPECT_THAT(m_boxes.Texts(), ElementsAre(LoginFailedBox("")));
    EXPECT_FALSE(dlg.m_pDatabase);
    EXPECT_EQ(dlg.m_strSelection, "broken (Tarnwick Broken)");
    // The setting from an earlier good logon survives a failed one, and quick dictionary load is
    // not written.
    EXPECT_EQ(Setting("Database Name"), "prod (Tarnwick Metric)");
    EXPECT_EQ(Setting("Quick Dictionary Load"), "<missing>");

    // The user tries again with another entry and gets through.
    dlg.m_strSelection = "prod (Tarnwick Metric)";
    // The same dialog connects after a failure; the count stays at one, so success added no box.
    EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected);
    EXPECT_EQ(m_boxes.Count(), 1u);
    EXPECT_TRUE(dlg.m_pDatabase && dlg.m_pDatabase->IsOpen());
}

TEST(ConnectFailureText, TheDriversFirstLineGoesUnderTheText) {
    const std::string text = kDbLoginFailedText;
    struct {
        const char* message;
        const char* password;
        std::string box;
    } cases[] = {
        {"[unixODBC][Driver Manager]Can't open lib 'x.so' : file not found", "pw",
         text + "\n[unixODBC][Driver Manager]Can't open lib 'x.so' : file not found"},
        {"FATAL: password authentication failed\r\nsecond line\nthird", "pw",
         text + "\nFATAL: password authentication failed"},
        {"", "pw", text},
        {"\nonly a second line", "pw", text},
        // Never the password, wherever the driver put it.
        {"bad option PWD=s3cret;x", "s3cret", text},
        {"no password given", "", text + "\nno password given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(LoginFailedText(c.message, c.password), c.box);
    }
}

TEST_F(ConnectTest, AMissingDriverSaysSoUnderTheText) {
    // The driver manager's "Can't open lib" line for the missing library appears under the text.
    ExpectRefused("nodriver (Tarnwick No Driver)", "tarnwick", "secret",
                  "Can't open lib '/nonexistent-ferrund-dir/libferrund-missing.so'");
}

// A connection whose data source's logon prompt the user cancels.
class CancelledDatabase : public CDynaDatabase {
public:
    explicit CancelledDatabase(std::vector<std::string>* calls) : m_calls(calls) {}
    // Records each name Open gets and always fails without an exception, which stands for the
    // cancelled prompt here.
    bool Open(const CString& dsn, bool, bool, const CString&, bool) override {
        m_calls->push_back(dsn);
        return false;
    }
    std::vector<std::string>* m_calls;
};

class CancellingLogic : public CConnectDatabaseLogic {
public:
    std::vector<std::string> m_opened;

protected:
    // The dialog gets its connection object through this hook, so replacing it lets the test see
    // the Open call.
    std::unique_ptr<CDynaDatabase> CreateDatabase() override { return std::make_unique<CancelledDatabase>(&m_opened); }
};

TEST_F(ConnectTest, CancelledLogonPromptShowsCancelledAndKeepsNoConnection) {
    CancellingLogic dlg;
    dlg.m_strSelection = "prod (Tarnwick Metric)";
    dlg.m_strPassword = "secret";
    EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Stay);
    // Open receives only the data source's name, not the whole entry.
    EXPECT_THAT(dlg.m_opened, ElementsAre("prod"));
    EXPECT_THAT(m_boxes.Texts(), ElementsAre(kDbCancelledText));
    EXPECT_FALSE(dlg.m_pDatabase);
    EXPECT_EQ(dlg.m_strSelection, "prod (Tarnwick Metric)");
    EXPECT_EQ(Setting("Database Name"), "<missing>");
}

// ------------------------------------------------------------------ PostgreSQL

class ConnectPgTest : public ConnectTest {
protected:
    void SetUp() override {
        // The skip comes after the base SetUp, so the data sources are written either way.
        ConnectTest::SetUp();
        if (!TestOdbc::PgAvailable()) {
            TestOdbc::PgServerOptions();  // reports the missing server
            GTEST_SKIP();
        }
        m_login = PgServerLogin();
    }
    // Reads the first value of the first column; at() throws on an empty result, and NULL comes
    // back as "<null>".
    std::string QueryOne(CDatabase& db, const std::string& sql) { return db.QueryColumn(sql).at(0).value_or("<null>"); }

    PgLogin m_login;
};

TEST_F(ConnectPgTest, ConnectsThroughItsDataSourceWithTheTypedLogin) {
    AppProfile().WriteProfileString("General", "Database Name", "PGSQL");
    CConnectDatabaseLogic dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.m_strSelection, "pgsql (Tarnwick PostgreSQL)");
    dlg.m_strUserId = m_login.user;
    dlg.m_strPassword = m_login.password;
    ASSERT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected) << ::testing::PrintToString(m_boxes.Texts());
    EXPECT_TRUE(m_boxes.Empty());
    ASSERT_TRUE(dlg.m_pDatabase && dlg.m_pDatabase->IsOpen());
    EXPECT_EQ(dlg.m_pDatabase->GetBackend(), Backend::PostgreSQL);
    EXPECT_EQ(QueryOne(*dlg.m_pDatabase, "SELECT current_user"), m_login.user);
    EXPECT_EQ(QueryOne(*dlg.m_pDatabase, "SELECT current_database()"), "postgres");
    EXPECT_EQ(dlg.m_strDataSource, "pgsql");
    // The entry names neither Sybase nor Oracle, so it is of the JET kind and dynaset defaults to
    // on.
    EXPECT_EQ(dlg.m_strDbKind, "MICROSOFT JET");
    EXPECT_TRUE(dlg.m_pDatabase->m_bDynaset);
    EXPECT_EQ(dlg.m_strSelection, "PGSQL (TARNWICK POSTGRESQL)");
    EXPECT_EQ(Setting("Database Name"), "pgsql (Tarnwick PostgreSQL)");
    EXPECT_EQ(Setting("Quick Dictionary Load"), "n");
}

TEST_F(ConnectPgTest, ALostConnectionReopensWithTheTypedLogin) {
    CConnectDatabaseLogic dlg;
    dlg.m_strSelection = "pgsql (Tarnwick PostgreSQL)";
    dlg.m_strUserId = m_login.user;
    dlg.m_strPassword = m_login.password;
    ASSERT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected) << ::testing::PrintToString(m_boxes.Texts());
    CDynaDatabase& db = *dlg.m_pDatabase;
    const std::string first = QueryOne(db, "SELECT pg_backend_pid()");
    // The station closes a connection it found lost; the dialog's password is gone by then.
    dlg.m_strPassword.clear();
    db.Close();
    ASSERT_TRUE(db.Reopen());
    // A different backend pid shows that a new server session was opened.
    EXPECT_NE(QueryOne(db, "SELECT pg_backend_pid()"), first);
    EXPECT_EQ(QueryOne(db, "SELECT current_user"), m_login.user);
    EXPECT_EQ(QueryOne(db, "SELECT current_database()"), "postgres");
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_F(ConnectPgTest, WrongPasswordShowsInvalidLoginAndKeepsNoConnection) {
    CConnectDatabaseLogic dlg;
    dlg.m_strSelection = "pgsql (Tarnwick PostgreSQL)";
    dlg.m_strUserId = m_login.user;
    dlg.m_strPassword = "not-" + m_login.password;
    EXPECT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Stay);
    EXPECT_THAT(m_boxes.Texts(), ElementsAre(LoginFailedBox("password authentication failed")));
    EXPECT_THAT(m_boxes.Texts()[0], Not(HasSubstr(dlg.m_strPassword)));
    EXPECT_FALSE(dlg.m_pDatabase);
    EXPECT_EQ(dlg.m_strSelection, "pgsql (Tarnwick PostgreSQL)");
    EXPECT_EQ(Setting("Database Name"), "<missing>");
}

TEST_F(ConnectPgTest, AStoppedServerSaysSoUnderTheText) {
    // With nothing listening on the port, the driver's first line reports the refused connection.
    ExpectRefused("pgstopped (Tarnwick Stopped)", m_login.user, m_login.password, "Connection refused");
}

TEST_F(ConnectPgTest, SemicolonInLoginCannotAddAttributes) {
    // psqlODBC lets a later attribute win: unquoted, each of these would log on as the server's user.
    const PgLogin cases[] = {
        {m_login.user, "x;PWD=" + m_login.password},
        {"x;UID=" + m_login.user, m_login.password},
    };
    for (const PgLogin& c : cases) {
        SCOPED_TRACE(c.user);
        // Each case must fail with password authentication, which shows the text after the
        // semicolon stayed part of its field.
        ExpectRefused("pgsql (Tarnwick PostgreSQL)", c.user, c.password, "password authentication failed");
    }
}

// A login role of the test server, dropped again at the end of the scope.
class ScopedRole {
public:
    ScopedRole(const std::string& name, const std::string& password) : m_name(name) {
        m_admin.OpenEx("DRIVER={PostgreSQL ANSI};" + TestOdbc::PgServerOptions() + ";Database=postgres");
        // Dropped first, so a role left over from an earlier run can be created again.
        m_admin.ExecuteSQL("DROP ROLE IF EXISTS " + m_name);
        // A fixed test text: no value from outside goes into this statement.
        m_admin.ExecuteSQL("CREATE ROLE " + m_name + " LOGIN PASSWORD '" + password + "'");
    }
    // Any error from dropping is swallowed, since a destructor must not throw.
    ~ScopedRole() {
        try {
            m_admin.ExecuteSQL("DROP ROLE IF EXISTS " + m_name);
        } catch (...) {
        }
    }

private:
    std::string m_name;
    CDatabase m_admin;
};

TEST_F(ConnectPgTest, PasswordWithSeparatorsArrivesWhole) {
    // The pid in the name keeps concurrent runs against one server apart.
    const std::string user = "ferrund_sep_" + std::to_string(::getpid());
    // The password holds ";", "=", "{" and "}", each of which would end or extend an unquoted
    // connection-string value.
    const std::string password = "a;Database=nowhere}{=";
    ScopedRole role(user, password);
    CConnectDatabaseLogic dlg;
    dlg.m_strSelection = "pgsql (Tarnwick PostgreSQL)";
    dlg.m_strUserId = user;
    dlg.m_strPassword = password;
    ASSERT_EQ(dlg.OnConnect(), CConnectDatabaseLogic::Connected) << ::testing::PrintToString(m_boxes.Texts());
    // Reached only if the password arrived whole, and the stray "Database=nowhere" did not change
    // the database.
    EXPECT_EQ(QueryOne(*dlg.m_pDatabase, "SELECT current_user"), user);
    EXPECT_EQ(QueryOne(*dlg.m_pDatabase, "SELECT current_database()"), "postgres");
    EXPECT_EQ(dlg.m_strPassword, password);  // kept for the caller
    dlg.m_pDatabase.reset();  // the role can only be dropped once nobody is logged on with it
}

}  // namespace
