// Held-back edits sent together: a row another session deleted meanwhile is not edited in silence.
#include "odbc_fixture.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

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

// Edits of more rows than one statement sends go in several runs of one statement: on SQLite its
// runs go to the one the library prepared (the driver would prepare it again on every run, which
// costs more than the run on a wide table), and each run writes its own rows.
TEST_P(HeldBackEditsTest, SeveralFullStatementsRunOnePreparedStatement) {
    if (GetParam() != TestBackend::SQLite) GTEST_SKIP() << "the library's list of prepared statements is SQLite's";
    constexpr int kRows = 1200;
    Db().BeginTrans();
    for (int i = 0; i < kRows; ++i) Insert("r" + std::to_string(i), "old");
    CSampleSet set(&Db());
    set.SetBatchedEdits(true);
    ASSERT_TRUE(set.Open());
    int edited = 0;
    for (; !set.IsEOF(); set.MoveNext(), ++edited) {
        set.Edit();
        set.m_MEMO = "edited " + set.m_NAME;
        ASSERT_TRUE(set.Update());
    }
    ASSERT_EQ(edited, kRows);
    set.Close();
    Db().CommitTrans();
    EXPECT_EQ(Count("MEMO = 'edited ' || NAME"), kRows);
    auto runs = Db().QueryColumn("SELECT max(run) FROM sqlite_stmt WHERE sql LIKE '%UPDATE TQ_SAMPLE SET%'");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(runs[0]) << "the statement that sent the edits is not prepared";
    EXPECT_GE(std::stoi(*runs[0]), 2);
}

// Edits sent ahead (where the connection sends them on its own thread) are on their way before
// any other statement runs: a query that leaves them held sees them written once it may run. One
// that fails is raised with its row's own error by the next use of the connection, and the
// rollback leaves nothing of them.
TEST_P(HeldBackEditsTest, EditsSentAheadAreWrittenAndAFailingOneIsRaised) {
    Db().ExecuteSQL("CREATE UNIQUE INDEX TQ_SAMPLE_NAME ON TQ_SAMPLE (NAME)");
    for (int i = 0; i < 10; ++i) Insert("r" + std::to_string(i), "old");
    Db().SetSendAhead(true);
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "an edit fails" : "every edit goes through");
        ASSERT_TRUE(Db().BeginTrans());
        std::string error;
        std::optional<std::string> seenWhileHeld;
        try {
            CSampleSet set(&Db());
            set.SetBatchedEdits(true);
            ASSERT_TRUE(set.Open());
            for (; !set.IsEOF(); set.MoveNext()) {
                set.Edit();
                set.m_MEMO = "edited";
                if (failing && set.m_NAME == "r5") set.m_NAME = "r1";
                ASSERT_TRUE(set.Update());
            }
            set.SendEditsAhead();
            if (GetParam() == TestBackend::SQLite) {
                // Run beside the held-back edits, as the lookups run: it waits for what is on its way.
                CStatement query(Db());
                query.Prepare("SELECT COUNT(*) FROM TQ_SAMPLE WHERE MEMO = 'edited'");
                query.Execute(nullptr, 0, Db().Pending());
                ASSERT_TRUE(query.Fetch());
                seenWhileHeld = query.GetText(1).text;
            }
            set.Close();
            Db().CommitTrans();
        } catch (const CPendingRowsException& e) {
            error = e.m_error.m_strError;
        } catch (const CDBException& e) {
            error = e.m_strError;
        }
        if (!failing) {
            EXPECT_EQ(error, "");
            if (GetParam() == TestBackend::SQLite) {
                EXPECT_EQ(seenWhileHeld, "10");
            }
            EXPECT_EQ(Count("MEMO = 'edited'"), 10);
            Db().ExecuteSQL("UPDATE TQ_SAMPLE SET MEMO = 'old'");
            continue;
        }
        // The driver's own words for the broken unique index.
        std::string lower = error;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(lower.find("unique"), std::string::npos) << error;
        Db().Rollback();
        EXPECT_EQ(Count("MEMO = 'edited'"), 0);
        EXPECT_EQ(Count("NAME = 'r5'"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HeldBackEditsTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
