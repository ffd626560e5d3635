// Filters: values always bound, empty values matching the stored empty value.
#include "odbc_fixture.h"

namespace {

class OdbcFilterTest : public OdbcTest {};

// Each hostile value is inserted and then used as a filter value: exactly one row must answer
// each, and all five rows must remain, so no quote, OR or DROP was ever run as SQL.
TEST_P(OdbcFilterTest, FilterValuesNeverBecomeSql) {
    const std::vector<std::string> hostile = {"O'Brien", "0 OR 1=1", "x'; DROP TABLE TQ_SAMPLE; --", "a\"b"};
    for (const auto& v : hostile) Insert(v);
    Insert("plain");
    for (const auto& v : hostile) {
        CSampleSet set(&Db());
        set.m_strFilter.AddText("NAME", v);
        ASSERT_TRUE(set.Open()) << v;
        int rows = 0;
        for (; !set.IsEOF(); set.MoveNext()) {
            ++rows;
            EXPECT_EQ(set.m_NAME, Utf8Left(v, 10));
        }
        EXPECT_EQ(rows, 1) << v;
    }
    EXPECT_EQ(Count(), 5);
}

TEST_P(OdbcFilterTest, FilterTextFormMatchesKeyFilterWriting) {
    CFilter f;
    f.AddText("UWI", "O'Brien").AddNumber("ID", "12.5");
    // The text form writes text in quotes without doubling inner ones and numbers bare, so it is
    // for reading only; the values reach the driver as the two bound Params.
    EXPECT_EQ(f.ToString(), "UWI = 'O'Brien' AND ID = 12.5");
    EXPECT_EQ(f.Params().size(), 2u);
    // None() writes a condition no row meets.
    EXPECT_EQ(CFilter::None().ToString(), "1 = 2");
    EXPECT_TRUE(CFilter().IsEmpty());
}

// An empty value names what the station stores for it: NULL (and, for a text, an empty text
// another writer left), and binds nothing, so a number column never sees an empty text.
TEST_P(OdbcFilterTest, EmptyFilterValuesMatchTheStoredEmptyValue) {
    Db().ExecuteSQL("CREATE TABLE TQ_EMPTY (NAME VARCHAR(20), DEPTH NUMERIC, TAKEN TIMESTAMP)");
    const TIMESTAMP_STRUCT none{}, day{2020, 1, 5, 0, 0, 0, 0};
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES (NULL, NULL, NULL)");
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES ('', 5, ?)", {SqlValue::MakeTimestamp(day)});
    Db().ExecuteSQL("INSERT INTO TQ_EMPTY (NAME, DEPTH, TAKEN) VALUES ('x', 6, ?)", {SqlValue::MakeTimestamp(day)});
    // Rows are (NULL, NULL, NULL), ('', 5, day) and ('x', 6, day): an empty text matches the first
    // two, an empty number or date only the first, and 'x' with an empty DEPTH none, since row 'x'
    // has depth 6.
    struct Case {
        const char* name;
        CFilter filter;
        size_t params;
        int rows;
    } cases[] = {
        {"empty text", CFilter().AddText("NAME", ""), 0, 2},
        {"empty number", CFilter().AddNumber("DEPTH", ""), 0, 1},
        {"empty number as text", CFilter().AddNumberText("DEPTH", ""), 0, 1},
        {"number as text", CFilter().AddNumberText("DEPTH", "5"), 1, 1},
        {"empty date", CFilter().AddTimestamp("TAKEN", none, ""), 0, 1},
        {"text and empty number", CFilter().AddText("NAME", "x").AddNumber("DEPTH", ""), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.Params().size(), c.params);
        // ToSql takes the connection's dialect, so the SQL may differ by backend while the bound
        // values stay the same; COUNT(*) comes back as text for stoi.
        auto rows = Db().QueryColumn("SELECT COUNT(*) FROM TQ_EMPTY WHERE " + c.filter.ToSql(Db().Dialect()),
                                     c.filter.Params());
        EXPECT_EQ(std::stoi(*rows.at(0)), c.rows);
    }
    // The text form stays what a person reads.
    EXPECT_EQ(CFilter().AddText("NAME", "").AddNumber("DEPTH", "").AddNumberText("TYPE", "").ToString(),
              "NAME = '' AND DEPTH =  AND TYPE = ''");
}

// Every parameterized test above runs once per backend in FERRUND_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, OdbcFilterTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
