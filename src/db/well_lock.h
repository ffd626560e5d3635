#pragma once
// Stations that share one database must not import the same well at once: under READ COMMITTED
// a section's delete does not see the rows another station's open transaction inserts, so both
// files' rows would survive. A file's import holds its well until the file's transaction ends.
#include "platform/odbc.h"

// Takes the well for the open transaction; released by its commit or rollback. On PostgreSQL a
// transaction-scoped advisory lock on the well (within the schema the tables are in), whose wait
// ends with the connection's lock timeout as any other lock wait does; SQLite lets one writer at
// a time in already. Raises CDBException when the well stays held by another session.
void LockWellForFile(CDatabase& db, const CString& uwi);
