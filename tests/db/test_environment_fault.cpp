// Telling a fault of the station's surroundings from a fault of the export file: database
// errors by their codes, file errors by their numbers; and the connection's own settings and
// reopening that let a file wait for the fault to pass.
#include "db/environment_fault.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// One row of the code table: the backend whose dialect judges the codes, the SQLSTATE and native
// number the exception carries, and the fault those codes must map to.
struct DbErrorCase {
    const char* name;
    Backend backend;
    const char* state;
    long native;
    EnvironmentFault fault;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const DbErrorCase& c, std::ostream* os) { *os << c.name; }

class DatabaseFaultTable : public ::testing::TestWithParam<DbErrorCase> {};

// Every row builds the exception with the same message text, so any difference in the result can
// come only from the state, the native number and the dialect.
TEST_P(DatabaseFaultTable, CodesDecide) {
    const DbErrorCase& c = GetParam();
    // The text says nothing useful on purpose: only the codes may decide.
    EXPECT_EQ(DatabaseFault(CDBException("database is locked", c.state, c.native), CDialect::Of(c.backend)), c.fault);
}

constexpr auto S = Backend::SQLite;
constexpr auto P = Backend::PostgreSQL;
using F = EnvironmentFault;

// The rows pin down which codes count. On SQLite with state HY000, extended codes still decide by
// their low byte: 5 | (1 << 8) is 261 and is still busy, and 10 | (3 << 8) is 778 and is still an
// I/O fault. The same number 5 means nothing under HY010, on PostgreSQL or on another driver.
INSTANTIATE_TEST_SUITE_P(
    Codes, DatabaseFaultTable,
    ::testing::Values(
        DbErrorCase{"SqliteBusy", S, "HY000", 5, F::DatabaseBusy},
        DbErrorCase{"SqliteTableLocked", S, "HY000", 6, F::DatabaseBusy},
        DbErrorCase{"SqliteBusyRecoveryExtended", S, "HY000", 5 | (1 << 8), F::DatabaseBusy},
        DbErrorCase{"SqliteReadOnly", S, "HY000", 8, F::DatabaseReadOnly},
        DbErrorCase{"SqliteIoErrWriteExtended", S, "HY000", 10 | (3 << 8), F::DatabaseIo},
        DbErrorCase{"SqliteFull", S, "HY000", 13, F::DatabaseFull},
        DbErrorCase{"SqliteConstraint", S, "HY000", 19, F::None},
        DbErrorCase{"SqliteSyntax", S, "HY000", 1, F::None},
        DbErrorCase{"SqliteDriverStateWithBusyNumber", S, "HY010", 5, F::None},
        DbErrorCase{"SqliteNotOpen", S, "08003", 0, F::ConnectionLost},
        DbErrorCase{"PgAdminShutdown", P, "57P01", 35, F::ConnectionLost},
        DbErrorCase{"PgCrashShutdown", P, "57P02", 1, F::ConnectionLost},
        DbErrorCase{"PgCannotConnectNow", P, "57P03", 1, F::ConnectionLost},
        DbErrorCase{"PgLinkFailure", P, "08S01", 35, F::ConnectionLost},
        DbErrorCase{"PgRefused", P, "08001", 101, F::ConnectionLost},
        DbErrorCase{"PgLockTimeout", P, "55P03", 1, F::DatabaseBusy},
        DbErrorCase{"PgSerializationFailure", P, "40001", 1, F::ChangedMeanwhile},
        DbErrorCase{"PgDeadlock", P, "40P01", 1, F::ChangedMeanwhile},
        DbErrorCase{"RowChangedMeanwhileOnAnyDriver", S, kStateChangedMeanwhile, 0, F::ChangedMeanwhile},
        DbErrorCase{"PgReadOnlyTransaction", P, "25006", 1, F::DatabaseReadOnly},
        DbErrorCase{"PgDiskFull", P, "53100", 1, F::DatabaseFull},
        DbErrorCase{"PgQueryCanceled", P, "57014", 1, F::None},
        DbErrorCase{"PgUniqueViolation", P, "23505", 1, F::None},
        DbErrorCase{"PgUndefinedTable", P, "42P01", 1, F::None},
        DbErrorCase{"PgSqliteNumberMeansNothing", P, "HY000", 5, F::None},
        DbErrorCase{"OtherDriverBusyNumber", Backend::Other, "HY000", 5, F::None}),
    [](const ::testing::TestParamInfo<DbErrorCase>& info) { return std::string(info.param.name); });

// Running out of space, quota or file size, a read-only or forbidden folder, and I/O errors are
// faults of the home folder. Errors that a file name alone can cause stay None.
TEST(HomeFolderFault, NoRoomOrNoRightIsTheFolders) {
    for (int e : {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, EIO})
        EXPECT_EQ(HomeFolderFault(e), EnvironmentFault::HomeFolder) << e;
    // No error number (a target that is not a file), or one a file name can cause.
    for (int e : {0, ENAMETOOLONG, EISDIR, ELOOP}) EXPECT_EQ(HomeFolderFault(e), EnvironmentFault::None) << e;
}

// None has an empty text. Every other fault's text must fit in 50 bytes and contain the retry
// advice.
TEST(FaultText, EveryFaultSaysWhyAndFitsTheMessageColumn) {
    EXPECT_STREQ(FaultText(EnvironmentFault::None), "");
    for (EnvironmentFault f :
         {F::DatabaseBusy, F::DatabaseReadOnly, F::DatabaseFull, F::DatabaseIo, F::ConnectionLost, F::ChangedMeanwhile,
          F::TempFolder, F::HomeFolder}) {
        const std::string text = FaultText(f);
        EXPECT_LE(text.size(), 50u) << text;
        EXPECT_NE(text.find("Try again later."), std::string::npos) << text;
    }
}

// Runs real statements on each backend, so the faults are judged from the driver's own errors
// rather than from built exceptions.
class ConnectionFaultTest : public BackendTest {
protected:
    // The fault the statement's failure stands for; a statement that goes through fails the test.
    EnvironmentFault FaultOf(const std::string& sql) {
        // The final return is reached only when the statement went through, after ADD_FAILURE has
        // marked the test failed; returning None lets the caller's check run on.
        try {
            Db().ExecuteSQL(sql);
            ADD_FAILURE() << sql << " went through";
        } catch (const CDBException& e) {
            return DatabaseFault(e, Db().Dialect());
        }
        return EnvironmentFault::None;
    }
};

// A missing table maps to None but is still recorded as the driver's last error. The check
// upper-cases the text so it does not depend on how the backend cases the table name.
TEST_P(ConnectionFaultTest, TheDriversErrorIsKeptUntilCleared) {
    ClearLastOdbcError();
    EXPECT_EQ(LastOdbcError(), nullptr);
    EXPECT_EQ(FaultOf("SELECT * FROM TQ_NO_SUCH_TABLE"), EnvironmentFault::None);
    ASSERT_NE(LastOdbcError(), nullptr);
    EXPECT_NE(ToUpper(LastOdbcError()->m_strError).find("TQ_NO_SUCH_TABLE"), std::string::npos) << LastOdbcError()->m_strError;
    ClearLastOdbcError();
    EXPECT_EQ(LastOdbcError(), nullptr);
}

TEST_P(ConnectionFaultTest, ReadOnlySessionIsTold) {
    // Root writes any file, so the database is made read-only for this session instead.
    Db().ExecuteSQL("CREATE TABLE TQ_PROBE (X INTEGER)");
    // Each backend's setting makes later writes in this session fail, and that failure must map to
    // DatabaseReadOnly.
    Db().ExecuteSQL(GetParam() == TestBackend::SQLite ? "PRAGMA query_only = 1"
                                                      : "SET default_transaction_read_only = on");
    EXPECT_EQ(FaultOf("INSERT INTO TQ_PROBE (X) VALUES (1)"), EnvironmentFault::DatabaseReadOnly);
}

TEST_P(ConnectionFaultTest, ALockHeldElsewhereEndsTheWaitAsBusy) {
    Db().ExecuteSQL("CREATE TABLE TQ_PROBE (X INTEGER)");
    // A second connection holds the lock: on SQLite an open write transaction, on PostgreSQL an
    // exclusive table lock. Db()'s insert waits and must end as DatabaseBusy. Once the lock is
    // rolled back, the same insert goes through, so the lock was the only obstacle.
    CDatabase other;
    other.OpenEx(m_tdb->ConnectionString());
    other.BeginTrans();
    other.ExecuteSQL(GetParam() == TestBackend::SQLite ? "INSERT INTO TQ_PROBE (X) VALUES (0)"
                                                       : "LOCK TABLE TQ_PROBE IN ACCESS EXCLUSIVE MODE");
    EXPECT_EQ(FaultOf("INSERT INTO TQ_PROBE (X) VALUES (1)"), EnvironmentFault::DatabaseBusy);
    other.Rollback();
    Db().ExecuteSQL("INSERT INTO TQ_PROBE (X) VALUES (1)");
}

TEST_P(ConnectionFaultTest, ReopenUsesTheLastConnectionAgain) {
    // A database that was never opened has no last connection, so Reopen answers false and leaves
    // it closed.
    CDatabase never;
    EXPECT_FALSE(never.Reopen());
    EXPECT_FALSE(never.IsOpen());

    Db().ExecuteSQL("CREATE TABLE TQ_PROBE (X INTEGER)");
    Db().ExecuteSQL("INSERT INTO TQ_PROBE (X) VALUES (7)");
    // The row written before Close is read back after Reopen, which proves the same database was
    // opened again.
    Db().Close();
    ASSERT_TRUE(Db().Reopen());
    EXPECT_EQ(Db().GetBackend(), GetParam() == TestBackend::SQLite ? Backend::SQLite : Backend::PostgreSQL);
    // The same database (and, on PostgreSQL, the same schema through the connection's settings).
    EXPECT_EQ(Db().QueryColumn("SELECT X FROM TQ_PROBE").at(0).value_or(""), "7");
}

INSTANTIATE_TEST_SUITE_P(Backends, ConnectionFaultTest, FERRUND_BACKENDS, PrintBackend);

// Needs a PostgreSQL server and is skipped without one. PgServerOptions is called first only so
// that the missing server is reported.
class LockWaitPgTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestOdbc::PgAvailable()) {
            TestOdbc::PgServerOptions();  // reports the missing server
            GTEST_SKIP();
        }
        // Connects to the server's postgres database, so no test database has to exist.
        m_base = "DRIVER={PostgreSQL ANSI};" + TestOdbc::PgServerOptions() + ";Database=postgres";
    }
    static std::string LockTimeout(CDatabase& db) { return db.QueryColumn("SHOW lock_timeout").at(0).value_or(""); }
    std::string m_base;
};

// Without a setting of its own, a connection waits five seconds for a lock. A ConnSettings SET
// replaces that value, and a reopened plain connection gets the default again.
TEST_F(LockWaitPgTest, ALockIsWaitedForFiveSecondsUnlessTheConnectionSaysOtherwise) {
    CDatabase plain;
    plain.OpenEx(m_base);
    EXPECT_EQ(LockTimeout(plain), "5s");
    CDatabase configured;
    configured.OpenEx(m_base + ";ConnSettings={SET lock_timeout = '750ms'}");
    EXPECT_EQ(LockTimeout(configured), "750ms");
    // A reopened connection has it again.
    plain.Close();
    ASSERT_TRUE(plain.Reopen());
    EXPECT_EQ(LockTimeout(plain), "5s");
}

}  // namespace
