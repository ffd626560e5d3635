#pragma once
// Test databases on both backends: SQLite through the SQLite3 ODBC driver (a temporary file) and
// PostgreSQL through psqlODBC (the throwaway server that the test run starts). Every test gets an
// empty database of its own; a private odbc.ini keeps the machine's own data sources out of reach.
#include "platform/odbc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

enum class TestBackend { SQLite, PostgreSQL };

std::string BackendName(TestBackend b);
std::string PrintBackend(const ::testing::TestParamInfo<TestBackend>& info);

// The private ODBC configuration of this test process.
class TestOdbc {
public:
    // Points ODBCSYSINI/ODBCINI at a private folder; idempotent.
    static void Init();
    static const std::string& Dir();
    // Replaces the private odbc.ini's data sources by these (name, description, extra key=value lines).
    struct Dsn {
        std::string name, description, driver, extra;
    };
    static void WriteDataSources(const std::vector<Dsn>& dsns);
    // Connection values of the PostgreSQL test server (fails the test when it is not running).
    static std::string PgServerOptions();
    static bool PgAvailable();
};

class TestDatabase {
public:
    explicit TestDatabase(TestBackend backend);
    ~TestDatabase();
    CDatabase& Db() { return *m_db; }
    TestBackend Backend() const { return m_backend; }
    // The connection string of this database, for a second connection.
    const std::string& ConnectionString() const { return m_connect; }

private:
    TestBackend m_backend;
    std::unique_ptr<CDatabase> m_db;
    std::string m_connect;
    std::string m_file;    // SQLite
    std::string m_schema;  // PostgreSQL
};

// Parameterised over both backends: INSTANTIATE_TEST_SUITE_P(Backends, X, FERRUND_BACKENDS, PrintBackend);
#define FERRUND_BACKENDS ::testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL)

class BackendTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { m_tdb = std::make_unique<TestDatabase>(GetParam()); }
    void TearDown() override { m_tdb.reset(); }
    CDatabase& Db() { return m_tdb->Db(); }
    std::unique_ptr<TestDatabase> m_tdb;
};
