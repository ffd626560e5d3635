// The connection against real drivers: transactions, savepoints, held-back rows, connecting.
#include "odbc_fixture.h"

#include <sqlite3.h>

namespace {

class OdbcDatabaseTest : public OdbcTest {};

TEST_P(OdbcDatabaseTest, DetectsBackend) {
    EXPECT_EQ(Db().GetBackend(), GetParam() == TestBackend::SQLite ? Backend::SQLite : Backend::PostgreSQL);
    EXPECT_TRUE(Db().CanTransact());
}

TEST_P(OdbcDatabaseTest, RollbackUndoesAndCommitKeeps) {
    Insert("kept");
    ASSERT_TRUE(Db().BeginTrans());
    Insert("gone");
    Db().ExecuteSQL("DELETE FROM TQ_SAMPLE WHERE NAME = ?", {SqlValue::MakeText("kept")});
    EXPECT_TRUE(Db().Rollback());
    EXPECT_EQ(Count("NAME = ?", {SqlValue::MakeText("kept")}), 1);
    EXPECT_EQ(Count("NAME = ?", {SqlValue::MakeText("gone")}), 0);

    ASSERT_TRUE(Db().BeginTrans());
    Insert("new");
    EXPECT_TRUE(Db().CommitTrans());
    EXPECT_EQ(Count(), 2);
}

// Inner transactions are savepoints: each is all-or-nothing, an error inside one leaves the
// outer one usable, and only the outermost decides what is kept.
TEST_P(OdbcDatabaseTest, InnerTransactionsAreSavepointsOfTheOutermost) {
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "outer commit" : "outer rollback");
        Db().ExecuteSQL("DELETE FROM TQ_SAMPLE");
        Insert("before");
        ASSERT_TRUE(Db().BeginTrans());
        Insert("a");
        ASSERT_TRUE(Db().BeginTrans());
        EXPECT_EQ(Db().TransactionDepth(), 2);
        Insert("b");
        EXPECT_TRUE(Db().CommitTrans());
        EXPECT_EQ(Db().TransactionDepth(), 1);
        EXPECT_TRUE(Db().InTransaction());

        ASSERT_TRUE(Db().BeginTrans());
        Insert("c");
        EXPECT_THROW(Db().ExecuteSQL("INSERT INTO NO_SUCH_TABLE (X) VALUES (1)"), CDBException);
        EXPECT_TRUE(Db().Rollback());
        Insert("d");  // the failed statement did not spoil the outer transaction

        ASSERT_TRUE(Db().BeginTrans());
        Insert("e");
        ASSERT_TRUE(Db().BeginTrans());
        Insert("f");
        EXPECT_EQ(Db().TransactionDepth(), 3);
        EXPECT_TRUE(Db().Rollback());
        EXPECT_TRUE(Db().CommitTrans());
        EXPECT_EQ(Count(), 5);

        EXPECT_TRUE(commit ? Db().CommitTrans() : Db().Rollback());
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(Db().TransactionDepth(), 0);
        auto names = Db().QueryColumn("SELECT NAME FROM TQ_SAMPLE ORDER BY NAME");
        EXPECT_EQ(names, commit ? (std::vector<std::optional<std::string>>{"a", "b", "before", "d", "e"})
                                : (std::vector<std::optional<std::string>>{"before"}));
    }
}

// A scope rolls back whatever way it is left unless committed; a savepoint that cannot be
// returned to makes the outer commit fail instead of keeping the rest.
TEST_P(OdbcDatabaseTest, TransactionScopesAndALostSavepoint) {
    try {
        CTransactionScope outer(&Db());
        Insert("x");
        {
            CTransactionScope inner(&Db());
            Insert("y");
            inner.Commit();
        }
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(Db().InTransaction());
    {
        CTransactionScope outer(&Db());
        Insert("kept");
        outer.Commit();
    }
    EXPECT_EQ(Count(), 1);

    ASSERT_TRUE(Db().BeginTrans());
    Insert("lost");
    ASSERT_TRUE(Db().BeginTrans());
    // The savepoint disappears under the layer (as when the server ends the transaction).
    Db().ExecuteSQL("RELEASE SAVEPOINT s1");
    EXPECT_NO_THROW(EXPECT_FALSE(Db().Rollback()));
    EXPECT_THROW(Db().CommitTrans(), CDBException);
    EXPECT_TRUE(Db().InTransaction());
    Db().Rollback();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Count(), 1);
}

TEST_P(OdbcDatabaseTest, HeldBackRowsGoBeforeAnyOtherStatementAndDieWithARollback) {
    auto add = [](CSampleSet& set, int from, int to) {
        for (int i = from; i < to; ++i) {
            set.AddNew();
            set.m_NAME = "n" + std::to_string(i);
            if (i % 3) set.m_WHEN = {2020, 1, static_cast<SQLUSMALLINT>(1 + i % 28), 0, 0, 0, 0};
            if (i % 2) set.m_MEMO = std::string(static_cast<size_t>(i), 'm');
            set.Update();
        }
    };
    CSampleSet set(&Db());
    set.SetInsertBatching(true);
    set.m_strFilter = CFilter::None();
    ASSERT_TRUE(set.Open());
    Db().BeginTrans();
    add(set, 0, 150);  // two full statements and 22 rows held back
    EXPECT_EQ(Count(), 150);
    EXPECT_EQ(Count("WHEN_DONE IS NULL"), 50);
    EXPECT_EQ(Count("MEMO IS NULL"), 75);
    add(set, 150, 160);
    EXPECT_TRUE(Db().CommitTrans());  // the commit sends them
    EXPECT_EQ(Count(), 160);

    Db().BeginTrans();
    add(set, 160, 170);
    EXPECT_TRUE(Db().Rollback());  // nothing was sent, and nothing is sent later
    EXPECT_EQ(Count(), 160);
    add(set, 170, 175);
    set.Close();  // the close sends what is left
    EXPECT_EQ(Count(), 165);
    EXPECT_EQ(Count("NAME = ? AND MEMO = ?", {SqlValue::MakeText("n171"), SqlValue::MakeText(std::string(171, 'm'))}), 1);
}

// The server ends the session inside a transaction: the rollbacks of the way out report the
// failure and raise nothing, and the connection is out of its transaction afterwards.
TEST(OdbcLostSession, RollbacksOfTheWayOutRaiseNothing) {
    TestDatabase tdb(TestBackend::PostgreSQL);
    CDatabase session;
    session.OpenEx(tdb.ConnectionString());
    session.ExecuteSQL("CREATE TABLE TQ_LOST (NAME VARCHAR(10))");
    const auto pid = session.QueryColumn("SELECT pg_backend_pid()").at(0).value_or("");
    ASSERT_FALSE(pid.empty());
    auto scoped = [&] {
        CTransactionScope file(&session);
        CTransactionScope section(&session);
        session.ExecuteSQL("INSERT INTO TQ_LOST (NAME) VALUES ('x')");
        tdb.Db().ExecuteSQL("SELECT pg_terminate_backend(" + pid + ")");
        session.ExecuteSQL("INSERT INTO TQ_LOST (NAME) VALUES ('y')");
    };
    EXPECT_THROW(scoped(), CDBException);  // the statement's own error, not one of the rollbacks
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(session.TransactionDepth(), 0);
    EXPECT_NO_THROW(session.Close());
}

TEST(OdbcConnect, UnknownDataSourceRaises) {
    TestOdbc::Init();
    CDatabase db;
    EXPECT_THROW(db.Open("NO_SUCH_SOURCE", false, false, "ODBC;UID=a;PWD=b"), CDBException);
    EXPECT_FALSE(db.IsOpen());
}

// The SQLite driver allocates for each value it binds; the library's counts of its allocations,
// a lock each, are off from the process's first connection.
TEST(OdbcConnect, SqliteCountsNoAllocationsOfTheDriver) {
    TestDatabase tdb(TestBackend::SQLite);
    tdb.Db().ExecuteSQL("CREATE TABLE T (V TEXT)");
    tdb.Db().ExecuteSQL("INSERT INTO T (V) VALUES (?)", {SqlValue::MakeText(std::string(1000, 'v'))});
    EXPECT_EQ(tdb.Db().QueryColumn("SELECT LENGTH(V) FROM T").at(0), "1000");
    EXPECT_EQ(sqlite3_memory_used(), 0);
    EXPECT_EQ(sqlite3_memory_highwater(false), 0);
}

TEST(OdbcConnect, QuotesConnectionValues) {
    EXPECT_EQ(OdbcQuoteValue("plain"), "plain");
    EXPECT_EQ(OdbcQuoteValue("a;b"), "{a;b}");
    EXPECT_EQ(OdbcQuoteValue("x}y;"), "{x}}y;}");
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcDatabaseTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
