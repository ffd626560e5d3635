// Prepared statements the connection keeps for the next statement of the same text: each use
// runs with its own values, through commits, rollbacks and failures, and a changed table.
#include "odbc_fixture.h"

namespace {

using Names = std::vector<std::optional<std::string>>;

class KeptStatementsTest : public OdbcTest {
protected:
    static constexpr char kInsert[] = "INSERT INTO TQ_SAMPLE (NAME, MEMO) VALUES (?, ?)";
    static constexpr char kNames[] = "SELECT NAME FROM TQ_SAMPLE WHERE MEMO = ? ORDER BY NAME";

    void Add(const std::string& name, const std::string& memo) {
        Db().ExecuteSQL(kInsert, {SqlValue::MakeText(name), SqlValue::MakeText(memo)});
    }
    Names Named(const std::string& memo) { return Db().QueryColumn(kNames, {SqlValue::MakeText(memo)}); }
};

TEST_P(KeptStatementsTest, EachUseRunsWithItsOwnValuesAcrossTransactions) {
    Add("a", "one");
    const size_t kept = Db().KeptStatements().Size();
    EXPECT_GE(kept, 1u);
    Add("b", "two");
    // The second statement of the text took the kept one and gave it back.
    EXPECT_EQ(Db().KeptStatements().Size(), kept);
    EXPECT_EQ(Named("one"), Names{"a"});
    EXPECT_EQ(Named("two"), Names{"b"});

    // Prepared inside a transaction that is rolled back, kept, and used after it.
    ASSERT_TRUE(Db().BeginTrans());
    Add("c", "three");
    EXPECT_EQ(Named("three"), Names{"c"});
    ASSERT_TRUE(Db().Rollback());
    EXPECT_EQ(Named("three"), Names{});
    ASSERT_TRUE(Db().BeginTrans());
    Add("d", "three");
    ASSERT_TRUE(Db().CommitTrans());
    EXPECT_EQ(Named("three"), Names{"d"});
    EXPECT_EQ(Db().QueryColumn("SELECT NAME FROM TQ_SAMPLE ORDER BY NAME"), (Names{"a", "b", "d"}));
}

// A NULL after a value and fewer parameters after more: nothing of an earlier use's binding stays.
TEST_P(KeptStatementsTest, AnEarlierUsesBindingsDoNotLinger) {
    Add("a", "memo");
    Db().ExecuteSQL(kInsert, {SqlValue::MakeText("b"), SqlValue::MakeNull()});
    EXPECT_EQ(Db().QueryColumn("SELECT MEMO FROM TQ_SAMPLE WHERE NAME = ?", {SqlValue::MakeText("b")}),
              Names{std::nullopt});
    EXPECT_THROW(Db().ExecuteSQL(kInsert, {SqlValue::MakeText("c")}), CDBException);
    Add("d", "memo");
    EXPECT_EQ(Named("memo"), (Names{"a", "d"}));
}

// A statement that failed, inside a transaction rolled back for it: the same text runs next time.
TEST_P(KeptStatementsTest, AFailedRunAndItsRollbackLeaveTheTextUsable) {
    Db().ExecuteSQL("CREATE UNIQUE INDEX TQ_SAMPLE_NAME ON TQ_SAMPLE (NAME)");
    Add("a", "one");
    for (int file = 0; file < 2; ++file) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Db().BeginTrans());
        Add("x" + std::to_string(file), "two");
        EXPECT_THROW(Add("a", "two"), CDBException);
        ASSERT_TRUE(Db().Rollback());
        ASSERT_TRUE(Db().BeginTrans());
        Add("y" + std::to_string(file), "two");
        ASSERT_TRUE(Db().CommitTrans());
    }
    EXPECT_EQ(Named("two"), (Names{"y0", "y1"}));
}

// A parameter given as a number where it was a text before is read as a number, as by a statement
// prepared for it.
TEST_P(KeptStatementsTest, AParameterOfAnotherKindIsReadAsItsKind) {
    const char* sql = "SELECT CAST(? AS VARCHAR(20))";
    EXPECT_EQ(Db().QueryColumn(sql, {SqlValue::MakeText("007")}), Names{"007"});
    const Names number = Db().QueryColumn(sql, {SqlValue::MakeNumber("7.5")});
    ASSERT_EQ(number.size(), 1u);
    ASSERT_TRUE(number[0]);
    EXPECT_EQ(std::stod(*number[0]), 7.5);
}

// The table is replaced by one whose column has another type: the kept query is prepared again.
TEST_P(KeptStatementsTest, AReplacedTableIsReadAsItIsNow) {
    const char* sql = "SELECT WHEN_DONE FROM TQ_SAMPLE";
    Db().ExecuteSQL("INSERT INTO TQ_SAMPLE (WHEN_DONE) VALUES (?)",
                    {SqlValue::MakeTimestamp(TIMESTAMP_STRUCT{2020, 1, 2, 0, 0, 0, 0})});
    const Names before = Db().QueryColumn(sql);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].value_or("").substr(0, 10), "2020-01-02");
    Db().ExecuteSQL("DROP TABLE TQ_SAMPLE");
    Db().ExecuteSQL("CREATE TABLE TQ_SAMPLE (WHEN_DONE INTEGER)");
    Db().ExecuteSQL("INSERT INTO TQ_SAMPLE (WHEN_DONE) VALUES (42)");
    EXPECT_EQ(Db().QueryColumn(sql), Names{"42"});
    EXPECT_EQ(Db().QueryColumn(sql), Names{"42"});
}

// A connection made again starts with none kept; its statements run on it.
TEST_P(KeptStatementsTest, AReopenedConnectionKeepsNoneOfTheOldOnes) {
    Add("a", "one");
    EXPECT_GE(Db().KeptStatements().Size(), 1u);
    const unsigned before = Db().ConnectionNumber();
    ASSERT_TRUE(Db().Reopen());
    EXPECT_NE(Db().ConnectionNumber(), before);
    EXPECT_EQ(Db().KeptStatements().Size(), 0u);
    Add("b", "one");
    EXPECT_EQ(Named("one"), (Names{"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, KeptStatementsTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
