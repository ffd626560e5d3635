/*
 * Builds one private ODBC folder per process on first use and gives each TestDatabase an empty
 * store of its own. A SQLite database is a file in that folder, numbered by a counter shared
 * across threads. A PostgreSQL database is a schema inside one database per process; that database
 * is created on first use and dropped when the program exits. Init must run before any connection
 * opens, because it points ODBCSYSINI and ODBCINI at the folder; every entry point calls it.
 */
#include "test_db.h"

#include "private_odbc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

std::string BackendName(TestBackend b) { return b == TestBackend::SQLite ? "SQLite" : "PostgreSQL"; }
std::string PrintBackend(const ::testing::TestParamInfo<TestBackend>& info) { return BackendName(info.param); }

namespace {
// Empty until Init has run once.
std::string g_dir;
// The temporary folder of the run, taken before any test points TMPDIR at a folder of its own
// (the private data sources are made on first use, which may fall in such a test).
const fs::path g_runTemp = [] {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : p;
}();

std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        // Splits at the first '=', so a value may itself contain '='. A later duplicate key
        // overwrites an earlier one, lines without '=' are skipped, and a missing file yields an
        // empty map.
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

const std::map<std::string, std::string>& PgEnv() {
    // Read once, on the first call.
    static std::map<std::string, std::string> env = ReadEnvFile(FERRUND_TEST_ENV_FILE);
    return env;
}

// The process id keeps the names of test processes running at the same time apart.
std::string ProcessTag() { return std::to_string(::getpid()); }

}  // namespace

void TestOdbc::Init() {
    if (!g_dir.empty()) return;
    std::string tmpl = (g_runTemp / "ferrund-odbc.XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer of tmpl.
    g_dir = ::mkdtemp(tmpl.data());
    // remove_all is given an error_code so that a failed cleanup at exit does not throw.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
    UsePrivateOdbcFolder(g_dir);
    // Starts with an empty system odbc.ini, so no data source exists until a test writes one.
    WriteDataSources({});
}

const std::string& TestOdbc::Dir() {
    Init();
    return g_dir;
}

void TestOdbc::WriteDataSources(const std::vector<Dsn>& dsns) {
    Init();
    // Truncation makes each call replace all earlier data sources.
    std::ofstream ini(g_dir + "/odbc.ini", std::ios::trunc);
    for (const Dsn& d : dsns) {
        ini << "[" << d.name << "]\n";
        ini << "Description=" << d.description << "\n";
        ini << "Driver=" << d.driver << "\n";
        // A newline is added only when extra lacks one, so every section still ends with a blank
        // line.
        if (!d.extra.empty()) ini << d.extra << (d.extra.back() == '\n' ? "" : "\n");
        ini << "\n";
    }
}

bool TestOdbc::PgAvailable() { return PgEnv().count("PGPORT") > 0; }

std::string TestOdbc::PgServerOptions() {
    // Every connection to the server goes through the private driver list, whose driver logging is
    // off: the system's would leave a log file outside the test folder.
    Init();
    const auto& env = PgEnv();
    // Records a non-fatal failure and returns empty; the TestDatabase constructor turns the empty
    // result into an exception.
    if (!env.count("PGPORT")) {
        ADD_FAILURE() << "PostgreSQL test server not running (" << FERRUND_TEST_ENV_FILE
                      << " missing); run the tests through ctest or scripts/test";
        return {};
    }
    return "Servername=" + env.at("PGHOST") + ";Port=" + env.at("PGPORT") + ";Username=" + env.at("PGUSER") +
           ";Password=" + env.at("PGPASSWORD") + ";ByteaAsLongVarBinary=1;UseServerSidePrepare=1";
}

static std::atomic<int> g_counter{0};

TestDatabase::TestDatabase(TestBackend backend) : m_backend(backend), m_db(std::make_unique<CDatabase>()) {
    TestOdbc::Init();
    // Pre-increment numbers the first database 1. Because the counter is atomic, threads never
    // share a file or schema.
    int n = ++g_counter;
    if (backend == TestBackend::SQLite) {
        m_file = TestOdbc::Dir() + "/db-" + std::to_string(n) + ".sqlite";
        m_connect = "DRIVER=SQLite3;Database=" + m_file + ";Timeout=5000";
    } else {
        std::string server = TestOdbc::PgServerOptions();
        if (server.empty()) throw std::runtime_error("no PostgreSQL test server");
        // One database per process, one schema per test.
        static std::string dbname;
        // Dropping first clears a database that an earlier process with the same pid left behind.
        if (dbname.empty()) {
            dbname = "ferrund_t" + ProcessTag();
            CDatabase admin;
            admin.OpenEx("DRIVER={PostgreSQL ANSI};" + server + ";Database=postgres");
            admin.ExecuteSQL("DROP DATABASE IF EXISTS " + dbname);
            admin.ExecuteSQL("CREATE DATABASE " + dbname);
            // This static object is destroyed at program exit. FORCE ends any connections still
            // open, and errors are swallowed, because a throw here would terminate the program.
            static struct Dropper {
                std::string server, name;
                ~Dropper() {
                    try {
                        CDatabase a;
                        a.OpenEx("DRIVER={PostgreSQL ANSI};" + server + ";Database=postgres");
                        a.ExecuteSQL("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
                    } catch (...) {
                    }
                }
            } dropper{server, dbname};
        }
        m_schema = "t" + std::to_string(n);
        std::string base = "DRIVER={PostgreSQL ANSI};" + server + ";Database=" + dbname;
        {
            CDatabase setup;
            setup.OpenEx(base);
            setup.ExecuteSQL("DROP SCHEMA IF EXISTS " + m_schema + " CASCADE");
            setup.ExecuteSQL("CREATE SCHEMA " + m_schema);
        }
        // Unqualified table names resolve in this test's schema, and so do those of a second
        // connection opened with ConnectionString.
        m_connect = base + ";ConnSettings={SET search_path TO " + m_schema + "}";
    }
    m_db->OpenEx(m_connect);
}

TestDatabase::~TestDatabase() {
    // The connection is closed before its file and journal are unlinked.
    m_db->Close();
    if (!m_file.empty()) {
        ::unlink(m_file.c_str());
        // The journal a session keeps beside it.
        ::unlink((m_file + "-journal").c_str());
    }
}
