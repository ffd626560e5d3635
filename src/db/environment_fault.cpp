#include "db/environment_fault.h"

#include <cerrno>

namespace {

// Primary result codes of SQLite, which its ODBC driver reports as the native code (an extended
// code keeps the primary one in its low byte).
constexpr long kSqliteBusy = 5;
constexpr long kSqliteLocked = 6;
constexpr long kSqliteReadOnly = 8;
constexpr long kSqliteIoErr = 10;
constexpr long kSqliteFull = 13;

EnvironmentFault SqliteFault(long native) {
    switch (native & 0xff) {
    case kSqliteBusy:
    case kSqliteLocked: return EnvironmentFault::DatabaseBusy;
    case kSqliteReadOnly: return EnvironmentFault::DatabaseReadOnly;
    case kSqliteIoErr: return EnvironmentFault::DatabaseIo;
    case kSqliteFull: return EnvironmentFault::DatabaseFull;
    default: return EnvironmentFault::None;
    }
}

EnvironmentFault PostgresFault(const std::string& state) {
    // Class 08: the connection failed or was lost; 57P01-57P03: the server shut down or refuses
    // sessions for now.
    if (state.rfind("08", 0) == 0) return EnvironmentFault::ConnectionLost;
    if (state == "57P01" || state == "57P02" || state == "57P03") return EnvironmentFault::ConnectionLost;
    if (state == "55P03") return EnvironmentFault::DatabaseBusy;  // lock_timeout ran out
    if (state == "25006") return EnvironmentFault::DatabaseReadOnly;
    if (state == "53100") return EnvironmentFault::DatabaseFull;
    return EnvironmentFault::None;
}

}  // namespace

EnvironmentFault DatabaseFault(const CDBException& e, Backend backend) {
    // A connection that is gone says so the same way on every driver.
    if (e.m_strSqlState.rfind("08", 0) == 0) return EnvironmentFault::ConnectionLost;
    // Work that lost to another session's: the same work later finds the rows as they then are.
    if (e.m_strSqlState == kStateChangedMeanwhile || e.m_strSqlState == "40P01") return EnvironmentFault::ChangedMeanwhile;
    switch (backend) {
    case Backend::SQLite: return e.m_strSqlState == "HY000" ? SqliteFault(e.m_nNativeError) : EnvironmentFault::None;
    case Backend::PostgreSQL: return PostgresFault(e.m_strSqlState);
    case Backend::Other: break;
    }
    return EnvironmentFault::None;
}

EnvironmentFault DatabaseFault(const CDatabase& db, const CDBException& e) {
    if (db.IsConnectionDead()) return EnvironmentFault::ConnectionLost;
    return DatabaseFault(e, db.GetBackend());
}

EnvironmentFault HomeFolderFault(int errorNumber) {
    switch (errorNumber) {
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
    return "";
}
