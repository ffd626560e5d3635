// The hold a file's import takes on its well: on PostgreSQL another session's hold on the same
// well (in the same schema, its name in any case) fails after the lock timeout as a busy database, other wells and the
// same well of another schema are free, and the hold ends with the transaction.
#include "db/environment_fault.h"
#include "db/well_lock.h"
#include "test_db.h"

#include <gtest/gtest.h>

namespace {

class WellLockTest : public BackendTest {
protected:
    // A second connection to the same database, as another station's.
    std::unique_ptr<CDatabase> OtherStation(const TestDatabase& db) {
        auto other = std::make_unique<CDatabase>();
        other->OpenEx(db.ConnectionString());
        // The wait the station's connection allows, made short for the test.
        if (other->GetBackend() == Backend::PostgreSQL) other->ExecuteSQL("SET lock_timeout = '200ms'");
        return other;
    }
    // Whether the other session can take the well now; its hold ends at once.
    static bool Free(CDatabase& other, const std::string& uwi) {
        other.BeginTrans();
        try {
            LockWellForFile(other, uwi);
        } catch (const CDBException& e) {
            other.Rollback();
            EXPECT_EQ(DatabaseFault(e, other.Dialect()), EnvironmentFault::DatabaseBusy) << e.m_strError;
            return false;
        }
        other.Rollback();
        return true;
    }
};

TEST_P(WellLockTest, AWellHeldByAFileIsFreeAgainWhenItsTransactionEnds) {
    std::unique_ptr<CDatabase> other = OtherStation(*m_tdb);
    const bool pg = GetParam() == TestBackend::PostgreSQL;
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        Db().BeginTrans();
        LockWellForFile(Db(), "W-1");
        // The file's transaction goes on as before.
        Db().ExecuteSQL("CREATE TABLE T_HELD (A INTEGER)");
        EXPECT_EQ(Free(*other, "W-1"), !pg);
        EXPECT_TRUE(Free(*other, "W-2"));
        // Some statements of a file run a second time in upper case: the well's name in any case.
        EXPECT_EQ(Free(*other, "w-1"), !pg);
        if (commit) {
            Db().CommitTrans();
            Db().ExecuteSQL("DROP TABLE T_HELD");
        } else {
            Db().Rollback();
        }
        EXPECT_TRUE(Free(*other, "W-1"));
    }
}

TEST_P(WellLockTest, OutsideATransactionNothingIsHeld) {
    std::unique_ptr<CDatabase> other = OtherStation(*m_tdb);
    LockWellForFile(Db(), "W-1");
    EXPECT_TRUE(Free(*other, "W-1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, WellLockTest, FERRUND_BACKENDS, PrintBackend);

TEST(WellLockPgTest, TheSameWellOfAnotherSchemaIsAnotherWell) {
    TestDatabase station(TestBackend::PostgreSQL), elsewhere(TestBackend::PostgreSQL);
    station.Db().BeginTrans();
    LockWellForFile(station.Db(), "W-1");
    elsewhere.Db().BeginTrans();
    EXPECT_NO_THROW(LockWellForFile(elsewhere.Db(), "W-1"));
    elsewhere.Db().Rollback();
    station.Db().Rollback();
}

}  // namespace
