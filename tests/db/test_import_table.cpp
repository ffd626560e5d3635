// The merge of one table section into its table, on both databases.
#include "db/section_rows.h"
#include "db/table_class.h"
#include "export_writer.h"
#include "status_log.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

#define CTESTROWS_COLUMNS(COL)        \
    COL(TEXT, UWI, 255, "")           \
    COL(NUMBER, ID, 0, "")            \
    COL(TEXT, REMARK, 255, "")        \
    COL(DATE, REPORT_DATE, 0, "")

class CTestRowsBase : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_TEST_ROWS", CTESTROWS_COLUMNS)
    explicit CTestRowsBase(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
};

// The same columns under any table name.
class CTestRowsSet : public CTestRowsBase {
public:
    explicit CTestRowsSet(CDatabase* db, const char* table = "TQ_TEST_ROWS") : CTestRowsBase(db), m_table(table) {}
    CString GetDefaultSQL() override { return m_table; }
    void Serialize(CArchive& ar) override {
        ReadBoundFields(ar, 0, 4);
        ++m_reads;
    }
    void BuildKeyFilter() override {
        m_strKeyFilter.Clear();
        if (m_bKeyed) m_strKeyFilter.AddText("UWI", m_UWI).AddNumber("ID", m_ID.m_strText);
    }
    bool ShouldInsert() override { return m_REMARK != "skip"; }
    void OnRecordImported(CArchive&) override { m_imported.push_back(m_REMARK); }

    const char* m_table;
    bool m_bKeyed = true;
    int m_reads = 0;
    std::vector<std::string> m_imported;
};

struct Rec {
    std::string uwi;
    std::string id;
    std::string remark;
    TIMESTAMP_STRUCT date{};
};

// A section as the archive reader meets it: marker and name first, then what ImportTable reads.
std::vector<unsigned char> Section(const std::string& table, const std::string& del, const std::string& mode,
                                   const std::vector<Rec>& recs) {
    ExportWriter w;
    w.BeginTable(table, del, mode, static_cast<uint16_t>(recs.size()));
    for (const Rec& r : recs) w.Str(r.uwi).Num(r.id).Str(r.remark).Timestamp(r.date);
    return w.Bytes();
}

class ImportTableTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        for (const char* t : {"TQ_TEST_ROWS", "TQ_FACIES_FILL_TYPES", "TQ_OTHER"})
            Db().ExecuteSQL(std::string("CREATE TABLE ") + t +
                            " (UWI VARCHAR(255), ID NUMERIC, REMARK VARCHAR(255), REPORT_DATE TIMESTAMP)");
    }

    void Seed(const std::string& table, const std::vector<Rec>& recs) {
        for (const Rec& r : recs)
            Db().ExecuteSQL("INSERT INTO " + table + " (UWI, ID, REMARK, REPORT_DATE) VALUES (?, ?, ?, ?)",
                            {SqlValue::MakeText(r.uwi), SqlValue::MakeNumber(r.id), SqlValue::MakeText(r.remark),
                             r.date.year ? SqlValue::MakeTimestamp(r.date) : SqlValue::MakeNull()});
    }

    // Rows as "UWI/ID/REMARK", in a stable order.
    std::vector<std::string> Rows(const std::string& table = "TQ_TEST_ROWS") {
        auto col = Db().QueryColumn("SELECT UWI || '/' || CAST(ID AS VARCHAR(20)) || '/' || COALESCE(REMARK, '') FROM " +
                                    table + " ORDER BY UWI, ID, REMARK");
        std::vector<std::string> out;
        for (auto& v : col) out.push_back(v.value_or("<null>"));
        return out;
    }

    bool Run(CTestRowsSet& set, const std::vector<unsigned char>& bytes, bool quiet = true) {
        CArchive ar(bytes);
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        if (set.m_strVersion.empty()) set.m_strVersion = "2016.0.2.0";
        if (set.m_strUWI.empty()) set.m_strUWI = "W1";
        m_error.clear();
        bool ok = set.ImportTable(ar, &m_status, quiet, &m_error);
        m_rest = ar.GetRemaining();
        return ok;
    }

    // The driver's words for a statement that fails on its own, in a transaction rolled back after it.
    std::string ErrorOf(const std::function<void()>& statements) {
        std::string text;
        Db().BeginTrans();
        try {
            statements();
        } catch (const CDBException& e) {
            text = e.m_strError;
        }
        Db().Rollback();
        return text;
    }

    struct FailingCase {
        const char* name;
        int failing;   // the record that fails
        bool lookups;  // each record looks at the table first, in a handler that swallows DB errors
    };
    // Each case's section fails with the failing record's own error, wherever its statement is
    // sent, and leaves the table as it was.
    template <class LookingSet>
    void ExpectEachSectionFails(const std::vector<FailingCase>& cases, const std::string& expected,
                                const std::function<std::vector<unsigned char>(int failing)>& section) {
        ASSERT_FALSE(expected.empty());
        const auto before = Rows();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            LookingSet set(&Db());
            set.m_bLookups = c.lookups;
            set.m_bHookQueries = false;
            EXPECT_FALSE(Run(set, section(c.failing)));
            EXPECT_EQ(m_error, expected);
            EXPECT_EQ(set.m_swallowed, 0);
            EXPECT_EQ(Rows(), before);
            EXPECT_FALSE(Db().InTransaction());
        }
    }

    StatusLog m_status;
    CString m_error;
    uint64_t m_rest = 0;
    ScopedRecordingMessageBox m_boxes;
};

TEST_P(ImportTableTest, InsertModeDeletesTheWellsRowsAndAddsTheRecords) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "old"}, {"W2", "1", "other well"}});
    CTestRowsSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'", "INSERT",
                                 {{"W1", "1", "a"}, {"W1", "2", "b"}})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/a", "W1/2/b", "W2/1/other well"}));
    EXPECT_EQ(m_status.texts, (std::vector<std::string>{"", "Deleting...", "Opening...", "Inserting Record [1]...",
                                                        "Inserting Record [2]...", "Loaded successfully."}));
    EXPECT_EQ(m_rest, 0u);
    EXPECT_EQ(set.m_imported, (std::vector<std::string>{"a", "b"}));
}

TEST_P(ImportTableTest, StatementsThatKeepTheRows) {
    struct Case {
        const char* name;
        std::string statement;
        std::string version;
        std::vector<std::string> status;
    } cases[] = {
        {"no delete", "DELETE", "2016.0.2.0", {"", "Opening..."}},
        {"retain", "[RETAIN]", "2016.0.2.0", {"", "Filtering new records in...", "Opening..."}},
        // Symbol-like tables of files before 6.0.2.0 in a text comparison keep their rows: 2016 counts as lower.
        {"symbol text rule", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1' AND REMARK = 'TQ_SYMBOL'", "2016.0.2.0",
         {"", "Filtering new records in...", "Opening..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db().ExecuteSQL("DELETE FROM TQ_TEST_ROWS");
        Seed("TQ_TEST_ROWS", {{"W1", "1", "TQ_SYMBOL"}});
        m_status.texts.clear();
        CTestRowsSet set(&Db());
        set.m_strVersion = c.version;
        ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", c.statement, "INSERT", {{"W1", "5", "new"}})));
        EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/TQ_SYMBOL", "W1/5/new"}));
        ASSERT_GE(m_status.texts.size(), c.status.size());
        EXPECT_EQ(std::vector<std::string>(m_status.texts.begin(), m_status.texts.begin() + c.status.size()), c.status);
    }
}

TEST_P(ImportTableTest, ZeroRecordsRunsOnlyTheDelete) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "old"}});
    CTestRowsSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'", "INSERT", {})));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(m_status.texts, (std::vector<std::string>{"", "Deleting..."}));
}

TEST_P(ImportTableTest, FaciesFillShowsDeletingButNeverDeletes) {
    Seed("TQ_FACIES_FILL_TYPES", {{"W1", "1", "kept"}});
    CTestRowsSet set(&Db(), "TQ_FACIES_FILL_TYPES");
    ASSERT_TRUE(Run(set, Section("TQ_FACIES_FILL_TYPES", "DELETE FROM TQ_FACIES_FILL_TYPES", "INSERT", {{"W1", "2", "x"}})));
    EXPECT_EQ(Rows("TQ_FACIES_FILL_TYPES"), (std::vector<std::string>{"W1/1/kept", "W1/2/x"}));
    EXPECT_EQ(m_status.texts.at(1), "Deleting...");
}

TEST_P(ImportTableTest, UpdateModeEditsFoundRowsAndAddsTheRest) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "before"}, {"W1", "9", "untouched"}});
    CTestRowsSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE", "UPDATE", {{"W1", "1", "after"}, {"W1", "2", "added"}})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/after", "W1/2/added", "W1/9/untouched"}));
    EXPECT_EQ(m_status.texts.at(2), "Updating Record [1]...");
    // The edited record does not reach OnRecordImported; the added one does.
    EXPECT_EQ(set.m_imported, (std::vector<std::string>{"added"}));
    EXPECT_EQ(m_rest, 0u);
}

TEST_P(ImportTableTest, UpdateModeInAnyOtherCaseInserts) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "before"}});
    CTestRowsSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE", "update", {{"W1", "1", "after"}})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/after", "W1/1/before"}));
    EXPECT_EQ(m_status.texts.at(2), "Inserting Record [1]...");
}

TEST_P(ImportTableTest, UpdateModeWithoutAKeyAddsInsteadOfOverwriting) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "unrelated"}});
    CTestRowsSet set(&Db());
    set.m_bKeyed = false;
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE", "UPDATE", {{"W1", "7", "new"}})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/unrelated", "W1/7/new"}));
}

// Counts the set's queries: the one on opening, then one a record's key lookup.
class CCountingSet : public CTestRowsSet {
public:
    using CTestRowsSet::CTestRowsSet;
    bool Open(unsigned openType = useDefault, const char* sql = nullptr, unsigned options = 0) override {
        ++m_opens;
        return CTestRowsSet::Open(openType, sql, options);
    }
    int m_opens = 0;
};

TEST_P(ImportTableTest, UpdateRecordsRepeatingAUsedUpKeyAreAddedWithoutLookingAgain) {
    // Key 1 names two rows and five records; key 5 names no row and three records. Looking again
    // for a key whose rows are all written would pass over every row the section wrote before:
    // a file repeating one key would take the square of its records.
    Seed("TQ_TEST_ROWS", {{"W1", "1", "old-a"}, {"W1", "1", "old-b"}, {"W2", "1", "other well"}});
    CCountingSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE", "UPDATE",
                                 {{"W1", "1", "r1"}, {"W1", "1", "r2"}, {"W1", "1", "r3"}, {"W1", "5", "n1"},
                                  {"W1", "1", "r4"}, {"W1", "5", "n2"}, {"W1", "1", "r5"}, {"W1", "5", "n3"}})))
        << m_error;
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/r1", "W1/1/r2", "W1/1/r3", "W1/1/r4", "W1/1/r5", "W1/5/n1",
                                                "W1/5/n2", "W1/5/n3", "W2/1/other well"}));
    EXPECT_EQ(set.m_imported, (std::vector<std::string>{"r3", "n1", "r4", "n2", "r5", "n3"}));
    // Opening; key 1 once (its second row is then taken by its locator); key 5 once.
    EXPECT_EQ(set.m_opens, 1 + 1 + 1);

    // A long section under one key looks it up once.
    Db().ExecuteSQL("DELETE FROM TQ_TEST_ROWS");
    CCountingSet many(&Db());
    ASSERT_TRUE(Run(many, Section("TQ_TEST_ROWS", "DELETE", "UPDATE", std::vector<Rec>(2000, {"W1", "1", "same"}))))
        << m_error;
    EXPECT_EQ(Rows(), std::vector<std::string>(2000, "W1/1/same"));
    EXPECT_EQ(many.m_opens, 2);
}

// A key that names more rows than it keeps looks them up again once those are taken: every
// record still edits the next row no record wrote, and the rows no record names stay.
TEST_P(ImportTableTest, AKeyOfMoreRowsThanItKeepsTakesThemAllInTurn) {
    const int stored = static_cast<int>(SectionRows::kQueued) + 10, records = stored - 5;
    auto numbered = [](const std::string& prefix, int n) {
        std::string digits = std::to_string(n);
        return prefix + std::string(5 - digits.size(), '0') + digits;
    };
    std::vector<Rec> old, recs;
    for (int i = 0; i < stored; ++i) old.push_back({"W1", "1", numbered("old-", i)});
    for (int i = 0; i < records; ++i) recs.push_back({"W1", "1", numbered("new-", i)});
    Db().BeginTrans();
    Seed("TQ_TEST_ROWS", old);
    Db().CommitTrans();
    CCountingSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE", "UPDATE", recs))) << m_error;
    std::vector<std::string> expected;
    for (int i = 0; i < records; ++i) expected.push_back("W1/1/" + numbered("new-", i));
    for (int i = records; i < stored; ++i) expected.push_back("W1/1/" + numbered("old-", i));
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(set.m_imported.empty()) << "every record found a row";
    // Opening, the key's first lookup, and one more once the rows it kept were taken.
    EXPECT_EQ(set.m_opens, 3);
}

TEST_P(ImportTableTest, RecordsThatShouldNotBeInsertedStillReachTheHook) {
    CTestRowsSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE", "INSERT", {{"W1", "1", "skip"}, {"W1", "2", "keep"}})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/2/keep"}));
    EXPECT_EQ(set.m_imported, (std::vector<std::string>{"skip", "keep"}));
}

TEST_P(ImportTableTest, DatabaseErrorRollsBackTheDeleteTooAndReports) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "old"}});
    Db().ExecuteSQL("CREATE UNIQUE INDEX TQ_TEST_ROWS_KEY ON TQ_TEST_ROWS (UWI, ID)");
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        m_boxes.Clear();
        CTestRowsSet set(&Db());
        // The second record repeats the first one's key: the database refuses it.
        EXPECT_FALSE(Run(set,
                         Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'", "INSERT",
                                 {{"W1", "1", "a"}, {"W1", "1", "b"}}),
                         quiet));
        EXPECT_FALSE(m_error.empty());
        EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/old"}));
        EXPECT_FALSE(Db().InTransaction());
        if (quiet) {
            EXPECT_EQ(m_boxes.Count(), 0u);
        } else {
            ASSERT_EQ(m_boxes.Count(), 1u);
            EXPECT_EQ(m_boxes.Last().text, m_error);
            EXPECT_EQ(m_boxes.Last().caption, "");
            EXPECT_TRUE(m_boxes.Last().type & MB_ICONWARNING);
        }
    }
}

TEST_P(ImportTableTest, TruncatedStreamRollsBackAndTravelsOn) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "old"}});
    auto bytes = Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'", "INSERT",
                         {{"W1", "1", "a"}, {"W1", "2", "b"}});
    bytes.resize(bytes.size() - 20);
    CTestRowsSet set(&Db());
    EXPECT_THROW(Run(set, bytes), CArchiveException);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/old"}));
    EXPECT_FALSE(Db().InTransaction());
}

TEST_P(ImportTableTest, DeleteStatementsOutsideTheSafeFormAreRefused) {
    Seed("TQ_TEST_ROWS", {{"W1", "1", "mine"}, {"W2", "1", "theirs"}});
    Seed("TQ_OTHER", {{"W1", "1", "other table"}});
    const std::string statements[] = {
        "DELETE FROM TQ_OTHER WHERE UWI = 'W1'",
        "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'; DELETE FROM TQ_OTHER",
        "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1' OR 1 = 1",
        "DELETE FROM TQ_TEST_ROWS WHERE UWI IN (SELECT UWI FROM TQ_OTHER)",
        "DROP TABLE TQ_OTHER",
        "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1' -- trailing",
    };
    for (const auto& st : statements) {
        SCOPED_TRACE(st);
        CTestRowsSet set(&Db());
        EXPECT_FALSE(Run(set, Section("TQ_TEST_ROWS", st, "INSERT", {{"W1", "5", "new"}})));
        EXPECT_EQ(m_error.rfind("Refused delete statement: ", 0), 0u) << m_error;
        EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1/mine", "W2/1/theirs"}));
        EXPECT_EQ(Rows("TQ_OTHER"), (std::vector<std::string>{"W1/1/other table"}));
    }
}

TEST_P(ImportTableTest, DeleteLiteralsAreBoundNotSpliced) {
    Seed("TQ_TEST_ROWS", {{"O'Brien", "1", "x"}, {"W2", "1", "y"}});
    CTestRowsSet set(&Db());
    // Doubled quotes are one quote inside the literal; "OR" inside it is text, not SQL.
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'O''Brien'' OR ''1''=''1'",
                                 "INSERT", {})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"O'Brien/1/x", "W2/1/y"}));
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'O''Brien' AND ID >= 1", "INSERT", {})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W2/1/y"}));
}

TEST_P(ImportTableTest, OracleRunsTheDeleteAgainInUpperCase) {
    Seed("TQ_TEST_ROWS", {{"ab", "1", "lower"}, {"AB", "1", "upper"}, {"cd", "1", "kept"}});
    CTestRowsSet set(&Db());
    set.m_strDbKind = "ORACLE";
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'ab'", "INSERT", {})));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"cd/1/kept"}));
}

// The same dated delete removes the same rows on every kind: a range in either form, a "#" date
// without BETWEEN, and a "#" inside a quoted value that is no date delimiter.
TEST_P(ImportTableTest, DateDeletesOnEveryKind) {
    auto d = [](int y, int m, int day) { return ExportWriter::MakeTimestamp(y, m, day); };
    const std::vector<std::string> w1 = {"W1/1/before", "W1/2/inside", "W1/3/last day", "W1/4/after"};
    const std::vector<std::string> acme = {"ACME #3/1/before", "ACME #3/2/inside", "ACME #3/4/after",
                                           "ACME 3/2/other well"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        std::string statement;
        std::string oracleStatement;  // empty: the same
        std::vector<std::string> left;
    } cases[] = {
        {"DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1' AND REPORT_DATE BETWEEN 'Jan 05, 2020' AND 'Feb 01, 2020'",
         "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1' AND REPORT_DATE >= #Jan 05, 2020# AND "
         "REPORT_DATE <= #Feb 01, 2020#",
         join(acme, {"W1/1/before", "W1/4/after"})},
        {"DELETE FROM TQ_TEST_ROWS WHERE UWI = 'ACME #3' AND REPORT_DATE >= #Jan 05, 2020#", "",
         join({"ACME #3/1/before", "ACME 3/2/other well"}, w1)},
        {"DELETE FROM TQ_TEST_ROWS WHERE UWI = 'ACME #3' AND REPORT_DATE >= #Jan 05, 2020# AND "
         "REPORT_DATE <= #Feb 01, 2020#",
         "", join({"ACME #3/1/before", "ACME #3/4/after", "ACME 3/2/other well"}, w1)},
    };
    for (const auto& c : cases) {
        for (const char* kind : {"MICROSOFT JET", "ORACLE", "SYBASE"}) {
            const bool oracle = std::string(kind) == "ORACLE" && !c.oracleStatement.empty();
            const std::string& statement = oracle ? c.oracleStatement : c.statement;
            SCOPED_TRACE(std::string(kind) + ": " + statement);
            Db().ExecuteSQL("DELETE FROM TQ_TEST_ROWS");
            Seed("TQ_TEST_ROWS", {{"W1", "1", "before", d(2020, 1, 4)},
                                  {"W1", "2", "inside", d(2020, 1, 20)},
                                  {"W1", "3", "last day", d(2020, 2, 1)},
                                  {"W1", "4", "after", d(2020, 2, 2)},
                                  {"ACME #3", "1", "before", d(2020, 1, 4)},
                                  {"ACME #3", "2", "inside", d(2020, 1, 20)},
                                  {"ACME #3", "4", "after", d(2020, 2, 2)},
                                  {"ACME 3", "2", "other well", d(2020, 1, 20)}});
            ASSERT_EQ(Rows(), join(acme, w1));
            CTestRowsSet set(&Db());
            set.m_strDbKind = kind;
            ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", statement, "INSERT", {}))) << m_error;
            EXPECT_EQ(Rows(), c.left);
        }
    }
}

TEST_P(ImportTableTest, AnnotationRules) {
    Db().ExecuteSQL("CREATE TABLE TQ_RTF_ANNOTATION (UWI VARCHAR(255), ID NUMERIC, REMARK VARCHAR(255), "
                    "REPORT_DATE TIMESTAMP, GROUP_ID VARCHAR(255))");
    auto seed = [&] {
        Db().ExecuteSQL("DELETE FROM TQ_RTF_ANNOTATION");
        Db().ExecuteSQL("INSERT INTO TQ_RTF_ANNOTATION (UWI, ID, REMARK, GROUP_ID) VALUES ('W1', 1, 'a', 'W1')");
    };
    auto left = [&] { return *Db().QueryColumn("SELECT COUNT(*) FROM TQ_RTF_ANNOTATION").at(0); };
    struct Case {
        const char* name;
        const char* section;
        const char* statement;
        const char* version;
        const char* rowsLeft;
    } cases[] = {
        // Files before 9 name the table by its former name, which becomes the new one.
        {"old name", "TQ_ANNOTATION", "DELETE FROM TQ_ANNOTATION WHERE UWI = 'W1'", "8.0.0.0", "0"},
        // A delete that names the section's alias runs on the set's own table.
        {"alias", "TQ_ANNOTATION", "DELETE FROM TQ_ANNOTATION WHERE UWI = 'W1'", "10.0.0.0", "0"},
        // A group-wide delete of a file of 9.x (text comparison) is withheld ...
        {"group 9.0.1.9", "TQ_RTF_ANNOTATION", "DELETE FROM TQ_RTF_ANNOTATION WHERE GROUP_ID = 'W1'", "9.0.1.9", "1"},
        // ... while 10.0.0.0 counts as lower than 9.0.0.0 as text, so it runs.
        {"group 10.0.0.0", "TQ_RTF_ANNOTATION", "DELETE FROM TQ_RTF_ANNOTATION WHERE GROUP_ID = 'W1'", "10.0.0.0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        CTestRowsSet set(&Db(), "TQ_RTF_ANNOTATION");
        set.m_strSectionName = c.section;
        set.m_strVersion = c.version;
        ASSERT_TRUE(Run(set, Section(c.section, c.statement, "INSERT", {}))) << m_error;
        EXPECT_EQ(left(), c.rowsLeft);
    }
}

// Records numbered 1..n of well W1, more than one multi-row statement holds.
std::vector<Rec> Numbered(int n) {
    std::vector<Rec> recs;
    for (int i = 1; i <= n; ++i) recs.push_back({"W1", std::to_string(i), "r" + std::to_string(i)});
    return recs;
}

// Looks at the table while the section is merged, the way existence checks and hooks do.
class CLookingSet : public CTestRowsSet {
public:
    using CTestRowsSet::CTestRowsSet;
    // The well's rows, counted through a set of its own, as an existence check reads them.
    int RowsThroughASet() {
        CTestRowsBase existing(m_pDatabase);
        existing.m_strFilter.AddText("UWI", "W1");
        int n = 0;
        for (existing.Open(CRecordset::snapshot); !existing.IsEOF(); existing.MoveNext()) ++n;
        return n;
    }
    void Serialize(CArchive& ar) override {
        CTestRowsSet::Serialize(ar);
        if (!m_bLookups) return;
        try {
            m_beforeRead.push_back(RowsThroughASet());
        } catch (const CDBException&) {
            // Hooks shrug off their own lookups' errors; rows sent ahead must not fail silently here.
            ++m_swallowed;
        }
    }
    void OnRecordImported(CArchive& ar) override {
        CTestRowsSet::OnRecordImported(ar);
        if (m_bHookQueries)
            m_afterInsert.push_back(std::stoi(*m_pDatabase->QueryColumn("SELECT COUNT(*) FROM TQ_TEST_ROWS").at(0)));
    }
    void BuildKeyFilter() override {
        CTestRowsSet::BuildKeyFilter();
        if (m_onKey) m_onKey();
    }
    bool m_bLookups = true;
    bool m_bHookQueries = true;
    std::function<void()> m_onKey;
    int m_swallowed = 0;
    std::vector<int> m_beforeRead, m_afterInsert;
};

TEST_P(ImportTableTest, LookupsWithinASectionSeeEveryRecordInsertedBeforeThem) {
    const int n = 150;
    CLookingSet set(&Db());
    ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'", "INSERT", Numbered(n))))
        << m_error;
    ASSERT_EQ(set.m_beforeRead.size(), static_cast<size_t>(n));
    ASSERT_EQ(set.m_afterInsert.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(set.m_beforeRead[i], i) << "record " << i + 1;
        EXPECT_EQ(set.m_afterInsert[i], i + 1) << "record " << i + 1;
    }
    EXPECT_EQ(Rows().size(), static_cast<size_t>(n));
}

TEST_P(ImportTableTest, FailingRowInABatchRollsBackTheWholeSectionWithItsOwnError) {
    Db().ExecuteSQL("CREATE UNIQUE INDEX TQ_TEST_ROWS_KEY ON TQ_TEST_ROWS (UWI, ID)");
    // The failing record repeats record 7's key.
    std::string expected = ErrorOf([&] {
        Seed("TQ_TEST_ROWS", {{"W1", "7", "first"}});
        Seed("TQ_TEST_ROWS", {{"W1", "7", "again"}});
    });
    Seed("TQ_TEST_ROWS", {{"W1", "1000", "old"}, {"W2", "1", "other well"}});
    ExpectEachSectionFails<CLookingSet>(
        {{"in a full statement", 100, false}, {"in the last rows, sent at the end", 140, false}, {"sent ahead of a lookup", 100, true}},
        expected, [](int failing) {
            auto recs = Numbered(150);
            recs[failing - 1].id = "7";
            return Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'", "INSERT", recs);
        });
}

// Rows that failed on their way to the server came before a stream that ends early: theirs is
// the failure the section reports, as if they had gone in line.
TEST_P(ImportTableTest, AFailingRowAheadOfATruncatedStreamIsTheFailureReported) {
    Db().ExecuteSQL("CREATE UNIQUE INDEX TQ_TEST_ROWS_KEY ON TQ_TEST_ROWS (UWI, ID)");
    std::string expected = ErrorOf([&] {
        Seed("TQ_TEST_ROWS", {{"W1", "7", "first"}});
        Seed("TQ_TEST_ROWS", {{"W1", "7", "again"}});
    });
    Seed("TQ_TEST_ROWS", {{"W1", "1000", "old"}});
    // The stream ends while the second batch is read, the first one on its way.
    Db().SetSendAhead(true);
    // The rows of a full batch: one array of the table's row type, or parameter arrays.
    const size_t batch = CRowBatch::kTextRows;
    auto recs = Numbered(static_cast<int>(batch) + 36);
    recs[9].id = "7";
    auto bytes = Section("TQ_TEST_ROWS", "DELETE FROM TQ_TEST_ROWS WHERE UWI = 'W1'", "INSERT", recs);
    bytes.resize(bytes.size() - 20);
    CTestRowsSet set(&Db());
    EXPECT_FALSE(Run(set, bytes));
    EXPECT_EQ(m_error, expected);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"W1/1000/old"}));
    EXPECT_FALSE(Db().InTransaction());
}

// Records of an update section for well W1: every numbered row gets a new remark.
std::vector<Rec> Renumbered(int n) {
    std::vector<Rec> recs;
    for (int i = 1; i <= n; ++i) recs.push_back({"W1", std::to_string(i), "new" + std::to_string(i)});
    return recs;
}

TEST_P(ImportTableTest, UpdateEditsHeldBackStillTakeEachRowOnce) {
    // Key 1 names three rows: the two records of key 1 edit two of them, one before and one after
    // more edits than one statement holds, and the third row, which no record names, stays. The
    // first edit sorts first, so the second lookup meets the row it wrote (moved, on some servers)
    // first.
    auto recs = Renumbered(150);
    recs[0].remark = "a1";
    recs.insert(recs.begin() + 100, {"W1", "1", "second1"});
    std::vector<std::string> expected;
    for (const Rec& r : recs) expected.push_back(r.uwi + "/" + r.id + "/" + r.remark);
    expected.push_back("W1/1/r1");
    expected.push_back("W2/1/other well");
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        // The order of Rows(): UWI, then ID as a number, then REMARK.
        auto key = [](const std::string& s) {
            size_t a1 = s.find('/'), a2 = s.find('/', a1 + 1);
            return std::make_tuple(s.substr(0, a1), std::stoi(s.substr(a1 + 1, a2 - a1 - 1)), s.substr(a2 + 1));
        };
        return key(a) < key(b);
    });
    for (bool hookQueries : {false, true}) {
        SCOPED_TRACE(hookQueries ? "another statement after every record" : "only the lookups");
        Db().ExecuteSQL("DELETE FROM TQ_TEST_ROWS");
        Seed("TQ_TEST_ROWS", Numbered(150));
        Seed("TQ_TEST_ROWS", {{"W1", "1", "dup-a"}, {"W1", "1", "dup-b"}, {"W2", "1", "other well"}});
        CLookingSet set(&Db());
        set.m_bLookups = false;
        set.m_bHookQueries = false;
        // Other readers see every edit made before them.
        std::vector<int> editedBefore;
        set.m_onKey = [&] {
            if (hookQueries)
                editedBefore.push_back(std::stoi(
                    *Db().QueryColumn("SELECT COUNT(*) FROM TQ_TEST_ROWS WHERE REMARK LIKE 'new%' OR REMARK IN ('a1', 'second1')")
                         .at(0)));
        };
        ASSERT_TRUE(Run(set, Section("TQ_TEST_ROWS", "DELETE", "UPDATE", recs))) << m_error;
        EXPECT_EQ(Rows(), expected);
        EXPECT_TRUE(set.m_imported.empty()) << "every record found its row";
        if (hookQueries) {
            // The key filter is built once on opening, then once a record.
            ASSERT_EQ(editedBefore.size(), recs.size() + 1);
            for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(editedBefore[i + 1], static_cast<int>(i)) << "record " << i + 1;
        }
    }
}

TEST_P(ImportTableTest, FailingEditInABatchRollsBackTheWholeSectionWithItsOwnError) {
    Db().ExecuteSQL("CREATE UNIQUE INDEX TQ_TEST_ROWS_REMARK ON TQ_TEST_ROWS (REMARK)");
    Seed("TQ_TEST_ROWS", Numbered(150));
    // The failing record takes the remark row 150 still holds.
    std::string expected = ErrorOf([&] {
        Db().ExecuteSQL("UPDATE TQ_TEST_ROWS SET REMARK = ? WHERE ID = ?",
                        {SqlValue::MakeText("r150"), SqlValue::MakeNumber("100")});
    });
    ExpectEachSectionFails<CLookingSet>({{"in a full statement", 30, false},
                                         {"in the last rows, sent at the end", 140, false},
                                         {"sent ahead of another set's query", 100, true}},
                                        expected, [](int failing) {
                                            auto recs = Renumbered(149);
                                            recs[failing - 1].remark = "r150";
                                            return Section("TQ_TEST_ROWS", "DELETE", "UPDATE", recs);
                                        });
}

INSTANTIATE_TEST_SUITE_P(Backends, ImportTableTest, FERRUND_BACKENDS, PrintBackend);

// ------------------------------------------------------------------ pure text rules

class TextRules : public ::testing::Test {
protected:
    CTestRowsSet set{nullptr};
};

TEST_F(TextRules, AdaptDateClauseByKind) {
    struct Case {
        const char* kind;
        const char* version;
        std::string in, out;
    } cases[] = {
        {"MICROSOFT JET", "2016.0.2.0",
         "DELETE FROM TQ_MORNING_REPORT WHERE UWI = 'W1' AND REPORT_DATE BETWEEN 'Jan 05, 2020' AND 'Feb 01, 2020'",
         "DELETE FROM TQ_MORNING_REPORT WHERE UWI = 'W1' AND REPORT_DATE >= #Jan 05, 2020# AND REPORT_DATE <= #Feb 01, "
         "2020#"},
        {"ORACLE", "2016.0.2.0",
         "DELETE FROM TQ_MORNING_REPORT WHERE UWI = 'W1' AND REPORT_DATE >= #Jan 05, 2020# AND REPORT_DATE <= #Feb 01, "
         "2020#",
         "DELETE FROM TQ_MORNING_REPORT WHERE UWI = 'W1' AND REPORT_DATE  BETWEEN '05-Jan-2020' AND '01-Feb-2020'"},
        {"ORACLE", "2016.0.2.0", "DELETE FROM T WHERE REPORT_DATE BETWEEN 'a' AND 'b'",
         "DELETE FROM T WHERE REPORT_DATE BETWEEN 'a' AND 'b'"},
        {"SYBASE", "2016.0.2.0", "DELETE FROM T WHERE REPORT_DATE BETWEEN 'a' AND 'b'",
         "DELETE FROM T WHERE REPORT_DATE BETWEEN 'a' AND 'b'"},
        {"MICROSOFT JET", "2016.0.2.0", "DELETE FROM T WHERE UWI = 'W1'", "DELETE FROM T WHERE UWI = 'W1'"},
        {"MICROSOFT JET", "2016.0.2.0", "DELETE FROM T WHERE REPORT_DATE BETWEEN 'Jan 05, 2020' AND",
         "DELETE FROM T WHERE REPORT_DATE BETWEEN 'Jan 05, 2020' AND"},
        {"ORACLE", "4.0", "DELETE FROM T WHERE REPORT_DATE > #Jan 05, 2020#", "DELETE FROM T WHERE REPORT_DATE > #Jan 05, 2020#"},
        // SYBASE quotes "#" dates, but a "#" inside a quoted value is part of the value.
        {"SYBASE", "2016.0.2.0", "DELETE FROM T WHERE UWI = 'ACME #3' AND REPORT_DATE >= #Jan 05, 2020#",
         "DELETE FROM T WHERE UWI = 'ACME #3' AND REPORT_DATE >= 'Jan 05, 2020'"},
        {"SYBASE", "2016.0.2.0", "DELETE FROM T WHERE UWI = 'O''Hara #1' AND REPORT_DATE = #Jan 05, 2020# AND REMARK = '#'",
         "DELETE FROM T WHERE UWI = 'O''Hara #1' AND REPORT_DATE = 'Jan 05, 2020' AND REMARK = '#'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        set.m_strDbKind = c.kind;
        set.m_strVersion = c.version;
        CString s = c.in;
        set.AdaptDateClause(s);
        EXPECT_EQ(s, c.out);
    }
}

TEST_F(TextRules, ToOracleDate) {
    EXPECT_EQ(CExtRecordset::ToOracleDate("Jan 05, 2020"), "05-Jan-2020");
    EXPECT_EQ(CExtRecordset::ToOracleDate("Jan  5, 2020"), " 5-Jan-2020");
    EXPECT_EQ(CExtRecordset::ToOracleDate("2020-01-05"), "");
    EXPECT_EQ(CExtRecordset::ToOracleDate("Jan 5 2020"), "");
}

TEST_F(TextRules, ValidateTimestampRepairsAndReports) {
    struct Case {
        TIMESTAMP_STRUCT in;
        bool sound;
        TIMESTAMP_STRUCT out;
    } cases[] = {
        {{2020, 2, 31, 10, 30, 0, 0}, true, {2020, 2, 31, 10, 30, 0, 0}},
        {{1900, 1, 1, 0, 0, 0, 0}, false, {1900, 1, 1, 0, 0, 0, 0}},
        {{1850, 5, 40, 25, 61, 0, 0}, false, {1900, 5, 1, 24, 59, 0, 0}},
        {{3000, 1, 1, 0, 0, 0, 0}, false, {1900, 1, 1, 0, 0, 0, 0}},
        {{2020, 1, 1, 24, 59, 0, 0}, true, {2020, 1, 1, 24, 59, 0, 0}},
    };
    for (auto c : cases) {
        EXPECT_EQ(CExtRecordset::ValidateTimestamp(&c.in), c.sound);
        EXPECT_EQ(c.in.year, c.out.year);
        EXPECT_EQ(c.in.day, c.out.day);
        EXPECT_EQ(c.in.hour, c.out.hour);
        EXPECT_EQ(c.in.minute, c.out.minute);
    }
    EXPECT_FALSE(CExtRecordset::ValidateTimestamp(nullptr));
}

}  // namespace
