#include "db/data_source.h"

#include <odbcinst.h>

CDataSource::CDataSource() {
    if (!OdbcOk(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henvList))) {
        m_henvList = SQL_NULL_HENV;
        throw CMemoryException();
    }
    // unixODBC refuses SQLDataSources on an environment without a version.
    SQLSetEnvAttr(m_henvList, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

CDataSource::~CDataSource() {
    if (m_henvList != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, m_henvList);
}

bool CDataSource::GetFirstDataSource(CString& entry) { return FetchDataSource(SQL_FETCH_FIRST, entry); }

bool CDataSource::GetNextDataSource(CString& entry) { return FetchDataSource(SQL_FETCH_NEXT, entry); }

bool CDataSource::FetchDataSource(SQLUSMALLINT direction, CString& entry) {
    if (m_henvList == SQL_NULL_HENV) return false;
    // Names are not limited to 32 bytes here as they are on Windows; a cut name could not be opened.
    SQLCHAR name[256] = {0};
    SQLCHAR driver[255] = {0};
    SQLSMALLINT nameLen = 0, driverLen = 0;
    SQLRETURN rc = SQLDataSources(m_henvList, direction, name, sizeof name, &nameLen, driver, sizeof driver, &driverLen);
    if (rc == SQL_NO_DATA) return false;
    if (!OdbcOk(rc)) ThrowOdbcError(SQL_HANDLE_ENV, m_henvList, "The ODBC data sources cannot be listed.");

    // unixODBC answers the driver's name in the description slot; the description proper is in odbc.ini.
    char description[255] = {0};
    SQLGetPrivateProfileString(reinterpret_cast<const char*>(name), "Description", "", description,
                               sizeof description, "ODBC.INI");
    std::string text = description[0] ? description : reinterpret_cast<const char*>(driver);
    entry = std::string(reinterpret_cast<const char*>(name)) + " (" + text + ")";
    return true;
}
