// Rows held back and sent in multi-row statements.
#include "odbc_fixture.h"
#include "platform/odbc/json_batch.h"
#include "platform/odbc/row_array_batch.h"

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

// A section of one record pays for one row, not for a whole statement's: the values grow with
// the rows held, in each form the rows travel in, and never past a statement's rows.
TEST_P(OdbcRowBatchTest, ValuesGrowWithTheRowsHeld) {
    const size_t columns = 12;
    std::string cols, list;
    std::vector<std::string> names;
    for (size_t i = 0; i < columns; ++i) {
        names.push_back("C" + std::to_string(i));
        cols += (i ? ", " : "") + names.back() + " VARCHAR(20)";
        list += (i ? ", " : "") + names.back();
    }
    Db().ExecuteSQL("CREATE TABLE TQ_WIDE (" + cols + ")");
    const std::vector<SqlValue::Kind> kinds(columns, SqlValue::Text);
    const std::string head = "INSERT INTO TQ_WIDE (" + list + ") ";
    enum class Form { Values, Json, RowArray };
    for (Form form : {Form::Values, Form::Json, Form::RowArray}) {
        SCOPED_TRACE(static_cast<int>(form));
        CRowBatch batch(Db(), head + "VALUES ", kinds, CRowBatch::kRows);
        size_t statementRows = CRowBatch::kRows;
        if (form != Form::Values) {
            std::unique_ptr<CBatchText> text;
            std::string source;
            if (form == Form::Json) {
                auto json = std::make_unique<CJsonBatch>(Db().Dialect(), kinds);
                source = json->Source(Db(), "TQ_WIDE", names, names);
                text = std::move(json);
            } else {
                auto array = std::make_unique<CRowArrayBatch>(Db().Dialect(), kinds);
                source = array->Source(Db(), "TQ_WIDE", names, names, false);
                text = std::move(array);
            }
            if (source.empty()) continue;  // not a form this backend reads
            batch.SetTextRows(std::move(text), head + source, CRowBatch::kTextRows);
            statementRows = CRowBatch::kTextRows;
        }
        EXPECT_EQ(batch.AllocatedRows(), 0u);
        const auto store = [&](int r) {
            SqlValue* row = batch.NextRow();
            for (size_t c = 0; c < columns; ++c) row[c].SetText(std::to_string(r) + "/" + std::to_string(c));
            batch.RowStored();
        };
        store(0);
        EXPECT_EQ(batch.AllocatedRows(), 1u);
        batch.Send();
        for (int r = 1; r <= 100; ++r) store(r);
        EXPECT_EQ(batch.AllocatedRows(), std::min<size_t>(128, statementRows));
        for (int r = 101; r < 700; ++r) store(r);
        EXPECT_EQ(batch.AllocatedRows(), statementRows);
        batch.Send();
        EXPECT_EQ(*Db().QueryColumn("SELECT COUNT(*) FROM TQ_WIDE").at(0), "700");
        EXPECT_EQ(*Db().QueryColumn("SELECT C11 FROM TQ_WIDE WHERE C0 = '699/0'").at(0), "699/11");
        Db().ExecuteSQL("DELETE FROM TQ_WIDE");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcRowBatchTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
