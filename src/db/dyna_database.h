#pragma once
// The one open connection of the station.
#include "platform/odbc.h"

class CDynaDatabase : public CDatabase {
public:
    CDynaDatabase() = default;
    bool Open(const CString& dsn, bool exclusive = false, bool readOnly = false, const CString& connect = "ODBC;",
              bool useCursorLib = true) override {
        return CDatabase::Open(dsn, exclusive, readOnly, connect, useCursorLib);
    }
    // Runs a statement; on a database error shows (unless quiet) the text and its state, and answers false.
    bool ExecuteChecked(const CString& sql, bool quiet);

    // Every table recordset opens as a dynaset while this is set.
    bool m_bDynaset = true;
};
