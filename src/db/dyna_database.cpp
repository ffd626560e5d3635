/*
 * Turns a CDBException from ExecuteSQL into false, first showing its text and SQLSTATE unless
 * quiet.
 */
#include "db/dyna_database.h"

#include "platform/msgbox.h"

bool CDynaDatabase::ExecuteChecked(const CString& sql, bool quiet) {
    try {
        ExecuteSQL(sql);
        return true;
    } catch (const CDBException& e) {
        if (!quiet) AfxMessageBox(e.m_strError + "\n" + e.m_strSqlState, MB_OK | MB_ICONERROR);
        return false;
    }
}
