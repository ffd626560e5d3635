#pragma once
// What the application holds for the whole run: the connection, the import settings,
// the minute counter and the run state. The log view, the import pass and the clean-up
// read and change it.
#include "db/dyna_database.h"
#include "platform/types.h"

#include <memory>

inline constexpr char kRunStateStart[] = "start";
inline constexpr char kRunStateStop[] = "stop";
inline constexpr char kRunStateWorking[] = "working";

struct CStation {
    std::unique_ptr<CDynaDatabase> m_pDatabase;
    CString m_strDataSource;
    CString m_strDbKind;
    CString m_strUserId;
    CString m_strDbPassword;
    CString m_strUnits;
    // Ends in "/" whenever it is not empty.
    CString m_strExportDir;
    int m_nImportInterval = 1;
    int m_nFileHistory = 0;
    CString m_strPassword1;
    CString m_strPassword2;
    CString m_strPassword3;
    int m_nTickCount = 0;
    CString m_strRunState = kRunStateStart;
};
