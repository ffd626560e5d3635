// Held-back edits sent together: a row another session deleted meanwhile is not edited in silence.
#include "odbc_fixture.h"

namespace {

class HeldBackEditsTest : public OdbcTest {};

// Of several edits sent in one statement, one finds its row gone: fewer rows answer than were
// sent, and the statement raises a change made meanwhile.
TEST_P(HeldBackEditsTest, ARowDeletedBeforeTheBatchIsSentRaisesAChangeMadeMeanwhile) {
    if (GetParam() == TestBackend::SQLite)
        GTEST_SKIP() << "SQLite lets no other session write between a transaction's read and its edit";
    for (int i = 0; i < 5; ++i) Insert("r" + std::to_string(i), "old");
    CDatabase other;
    other.OpenEx(m_tdb->ConnectionString());
    std::vector<std::string> moved;
    CSampleSet set(&Db());
    set.SetBatchedEdits(true, [&moved](const SqlValue& locator) { moved.push_back(locator.text); });
    ASSERT_TRUE(set.Open());
    int edited = 0;
    for (; !set.IsEOF(); set.MoveNext(), ++edited) {
        set.Edit();
        set.m_MEMO = "edited";
        ASSERT_TRUE(set.Update());
    }
    ASSERT_EQ(edited, 5);
    other.ExecuteSQL("DELETE FROM TQ_SAMPLE WHERE NAME = 'r2'");
    try {
        set.Close();
        ADD_FAILURE() << "an edit was lost without a word";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_strSqlState, kStateChangedMeanwhile);
        EXPECT_EQ(e.m_strError, kTextChangedMeanwhile);
    }
    // The rows that were there answered with where they moved.
    EXPECT_EQ(moved.size(), 4u);
    EXPECT_EQ(Count("MEMO = 'edited'"), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, HeldBackEditsTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
