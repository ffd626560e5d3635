// Rows held back and sent in multi-row statements.
#include "odbc_fixture.h"

namespace {

class OdbcRowBatchTest : public OdbcTest {};

TEST_P(OdbcRowBatchTest, HeldBackRowsOfAVeryWideTableGoInStatementsTheDriverTakes) {
    // 64 rows of 130 columns would be more parameters than psqlODBC can have described.
    const size_t columns = 130;
    std::string cols;
    for (size_t i = 0; i < columns; ++i) cols += (i ? ", C" : "C") + std::to_string(i) + " VARCHAR(20)";
    Db().ExecuteSQL("CREATE TABLE TQ_WIDE (" + cols + ")");
    CWideSet set(&Db(), columns);
    set.SetInsertBatching(true);
    set.m_strFilter = CFilter::None();
    ASSERT_TRUE(set.Open());
    for (int r = 0; r < 150; ++r) {
        set.AddNew();
        for (size_t c = 0; c < columns; ++c) set.m_values[c] = std::to_string(r) + "/" + std::to_string(c);
        set.Update();
    }
    set.Close();
    EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_WIDE").at(0), "150");
    EXPECT_EQ(*Db().QueryColumn("SELECT C129 FROM TQ_WIDE WHERE C0 = '149/0'").at(0), "149/129");
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcRowBatchTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
