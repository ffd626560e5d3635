#pragma once
// Faults of the station's surroundings rather than of the export file: the database busy, read-only,
// full or out of reach, no room in the temporary folder or the home folder. A file that fails for
// one of these is not the file's fault: it waits in the export directory for a later pass.
#include "platform/exceptions.h"
#include "platform/odbc.h"

enum class EnvironmentFault {
    None,
    DatabaseBusy,      // locked by another connection, beyond the wait the connection allows
    DatabaseReadOnly,  // the database or the transaction takes no writes
    DatabaseFull,      // no room left for the database
    DatabaseIo,        // the database's storage failed
    ConnectionLost,    // the server went away or closed our session
    ChangedMeanwhile,  // another session changed the rows meanwhile (or the two deadlocked)
    TempFolder,        // the export file cannot be expanded into the temporary folder
    HomeFolder,        // a survey view, picture or linked file cannot be written into the home folder
};

// The fault a database error stands for, from its SQLSTATE and native code (never its text).
EnvironmentFault DatabaseFault(const CDBException& e, const CDialect& dialect);
// The same for an error of the connection: psqlODBC reports some losses under a general state,
// and the connection itself then says it is gone.
EnvironmentFault DatabaseFault(const CDatabase& db, const CDBException& e);
// The fault a file system error number stands for when a file of the home folder is written.
EnvironmentFault HomeFolderFault(int errorNumber);

// A write into the home folder that its surroundings refused: the file's import stops, nothing
// of it commits, and the file waits.
class CEnvironmentException : public CException {
public:
    CEnvironmentException(EnvironmentFault fault, const std::string& what) : CException(what), m_fault(fault) {}
    EnvironmentFault m_fault;
};

// The log line's message for a file that waits because of the fault (empty for None).
const char* FaultText(EnvironmentFault fault);
