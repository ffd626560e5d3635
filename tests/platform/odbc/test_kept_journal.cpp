// A SQLite session keeps its rollback journal between transactions, emptied at each commit: no
// journal file is made and deleted for every transaction. Each commit is synced, so that a power
// loss cannot bring the emptied journal back and roll an import back after its file has moved.
#include "test_db.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string JournalMode(CDatabase& db) { return db.QueryColumn("PRAGMA journal_mode").at(0).value_or(""); }

std::string DatabaseFile(const std::string& connect) {
    const size_t at = connect.find("Database=") + 9;
    return connect.substr(at, connect.find(';', at) - at);
}

TEST(KeptJournalTest, ASqliteSessionEmptiesItsJournalAtACommitInsteadOfDeletingIt) {
    TestDatabase tdb(TestBackend::SQLite);
    CDatabase& db = tdb.Db();
    EXPECT_EQ(JournalMode(db), "truncate");
    const std::string journal = DatabaseFile(tdb.ConnectionString()) + "-journal";
    db.ExecuteSQL("CREATE TABLE T (A INTEGER)");
    db.BeginTrans();
    db.ExecuteSQL("INSERT INTO T VALUES (1)");
    db.CommitTrans();
    ASSERT_TRUE(fs::exists(journal));
    EXPECT_EQ(fs::file_size(journal), 0u);
    db.Close();
    ASSERT_TRUE(db.Reopen());
    EXPECT_EQ(JournalMode(db), "truncate");
}

TEST(KeptJournalTest, ADatabaseInWalModeStaysSo) {
    TestDatabase tdb(TestBackend::SQLite);
    ASSERT_EQ(tdb.Db().QueryColumn("PRAGMA journal_mode = WAL").at(0).value_or(""), "wal");
    CDatabase other;
    ASSERT_TRUE(other.OpenEx(tdb.ConnectionString()));
    EXPECT_EQ(JournalMode(other), "wal");
    other.Close();
    EXPECT_EQ(JournalMode(tdb.Db()), "wal");
}

TEST(KeptJournalTest, EveryCommitIsSyncedUnlessTheConnectionSyncsNothing) {
    TestDatabase tdb(TestBackend::SQLite);
    const struct {
        const char* option;
        const char* level;  // 0 OFF, 2 FULL
    } cases[] = {{"", "2"}, {"SyncPragma=NORMAL;", "2"}, {"SyncPragma=FULL;", "2"}, {"SyncPragma=OFF;", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(tdb.ConnectionString() + ";" + c.option));
        EXPECT_EQ(db.QueryColumn("PRAGMA synchronous").at(0).value_or(""), c.level);
        db.Close();
    }
}

}  // namespace
