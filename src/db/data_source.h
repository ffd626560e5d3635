#pragma once
// The ODBC data sources known to the driver manager, listed for the connect dialog.
#include "db/dyna_database.h"

class CDataSource : public CDynaDatabase {
public:
    // Raises CMemoryException when the driver manager cannot give an environment.
    CDataSource();
    ~CDataSource() override;

    // Each entry is the data source name, " (", its description, ")".
    // FALSE at the end of the list or without an environment; a driver-manager error raises CDBException.
    bool GetFirstDataSource(CString& entry);
    bool GetNextDataSource(CString& entry);

protected:
    bool FetchDataSource(SQLUSMALLINT direction, CString& entry);

    // Kept apart from the connection's own environment, which Open and Close manage.
    SQLHENV m_henvList = SQL_NULL_HENV;
};
