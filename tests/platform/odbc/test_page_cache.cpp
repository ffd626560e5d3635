// The page cache a SQLite connection works with: the default 2 MB is soon outgrown by a large
// table's key index, and each insert then reads an index page back.
#include "test_db.h"

#include <gtest/gtest.h>

namespace {

std::string CacheSize(CDatabase& db) { return db.QueryColumn("PRAGMA cache_size").at(0).value_or(""); }

TEST(PageCacheTest, ASqliteConnectionCachesThirtyTwoMegabytesAgainAfterReopening) {
    TestDatabase tdb(TestBackend::SQLite);
    CDatabase& db = tdb.Db();
    // A negative size counts kilobytes.
    EXPECT_EQ(CacheSize(db), "-32768");
    db.Close();
    ASSERT_TRUE(db.Reopen());
    EXPECT_EQ(CacheSize(db), "-32768");
    // The setting belongs to the connection, not the file: a second connection makes it too.
    CDatabase other;
    ASSERT_TRUE(other.OpenEx(tdb.ConnectionString()));
    EXPECT_EQ(CacheSize(other), "-32768");
}

}  // namespace
