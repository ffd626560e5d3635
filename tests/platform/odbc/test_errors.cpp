// Driver diagnostics as the layer reports them.
#include "odbc_fixture.h"

namespace {

class OdbcErrorsTest : public OdbcTest {};

TEST_P(OdbcErrorsTest, ErrorsCarryTheDriverMessageStateAndNativeCode) {
    try {
        Db().ExecuteSQL("SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.empty());
        EXPECT_EQ(e.m_strSqlState.size(), 5u);
        EXPECT_NE(e.m_nNativeError, 0);
        EXPECT_EQ(e.m_strStateNativeOrigin.rfind("State:" + e.m_strSqlState + ",Native:" +
                                                     std::to_string(e.m_nNativeError) + ",Origin:",
                                                 0),
                  0u)
            << e.m_strStateNativeOrigin;
    }
}

// The origin is the bracketed names the driver manager's message begins with.
TEST(OdbcErrors, OriginIsTheMessagesBracketedPrefix) {
    // The data source is looked for in the tests' own configuration: in the user's, unixODBC
    // would make ~/.odbc.ini.
    TestOdbc::Init();
    CDatabase db;
    try {
        db.OpenEx("DSN=FERRUND_NO_SUCH_SOURCE");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_strSqlState, "IM002");
        EXPECT_EQ(e.m_strStateNativeOrigin, "State:IM002,Native:" + std::to_string(e.m_nNativeError) +
                                                ",Origin:[unixODBC][Driver Manager]");
    }
    // Errors the layer raises itself have neither code nor origin.
    EXPECT_EQ(CDBException("The database is not open.", "08003").m_strStateNativeOrigin,
              "State:08003,Native:0,Origin:");
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcErrorsTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
