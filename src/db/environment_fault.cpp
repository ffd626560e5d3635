/*
 * Sorts database and file system errors into the EnvironmentFault cases and gives each case its
 * log text. DatabaseFault tests the SQLSTATE itself for lost connections and concurrency losses
 * before it asks the dialect, whose DbFault FaultOf maps one to one; HomeFolderFault looks only at
 * errno values.
 */
#include "db/environment_fault.h"

#include <cerrno>

namespace {

EnvironmentFault FaultOf(DbFault fault) {
    switch (fault) {
    // DbFault::None, and any value outside the listed cases, ends as EnvironmentFault::None.
    case DbFault::None: break;
    case DbFault::Busy: return EnvironmentFault::DatabaseBusy;
    case DbFault::ReadOnly: return EnvironmentFault::DatabaseReadOnly;
    case DbFault::Full: return EnvironmentFault::DatabaseFull;
    case DbFault::Io: return EnvironmentFault::DatabaseIo;
    case DbFault::ConnectionLost: return EnvironmentFault::ConnectionLost;
    }
    return EnvironmentFault::None;
}

}  // namespace

// rfind("08", 0) == 0 is a prefix test that takes every state of class 08, such as "08S01"; it and
// the two concurrency states are checked ahead of the dialect, so they mean the same on every
// driver.
EnvironmentFault DatabaseFault(const CDBException& e, const CDialect& dialect) {
    // A connection that is gone says so the same way on every driver.
    if (e.m_strSqlState.rfind("08", 0) == 0) return EnvironmentFault::ConnectionLost;
    // Work that lost to another session's: the same work later finds the rows as they then are.
    if (e.m_strSqlState == kStateChangedMeanwhile || e.m_strSqlState == "40P01") return EnvironmentFault::ChangedMeanwhile;
    // Every other state is judged by the dialect from the state and the native code together.
    return FaultOf(dialect.Fault(e.m_strSqlState, e.m_nNativeError));
}

EnvironmentFault DatabaseFault(const CDatabase& db, const CDBException& e) {
    // A dead connection wins over whatever state the exception carries.
    if (db.IsConnectionDead()) return EnvironmentFault::ConnectionLost;
    return DatabaseFault(e, db.Dialect());
}

EnvironmentFault HomeFolderFault(int errorNumber) {
    switch (errorNumber) {
    // Room, quota, file size, read-only, permission and I/O errors count as the home folder's; any
    // other number, ENOENT for one, gives None.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO: return EnvironmentFault::HomeFolder;
    default: return EnvironmentFault::None;
    }
}

const char* FaultText(EnvironmentFault fault) {
    switch (fault) {
    case EnvironmentFault::None: return "";
    case EnvironmentFault::DatabaseBusy: return "Database busy. Try again later.";
    case EnvironmentFault::DatabaseReadOnly: return "Database is read-only. Try again later.";
    case EnvironmentFault::DatabaseFull: return "Database is full. Try again later.";
    case EnvironmentFault::DatabaseIo: return "Database I/O error. Try again later.";
    case EnvironmentFault::ConnectionLost: return "Database connection lost. Try again later.";
    case EnvironmentFault::ChangedMeanwhile: return "Changed by another session. Try again later.";
    case EnvironmentFault::TempFolder: return "Cannot use the temporary folder. Try again later.";
    case EnvironmentFault::HomeFolder: return "Cannot write to the home folder. Try again later.";
    }
    // Reached only by a value outside the enumerators; every text is a string literal, so the
    // pointer stays valid.
    return "";
}
