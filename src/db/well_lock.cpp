#include "db/well_lock.h"

void LockWellForFile(CDatabase& db, const CString& uwi) {
    if (db.GetBackend() != Backend::PostgreSQL || !db.InTransaction()) return;
    // Upper case, since some delete statements run a second time in upper case. Two wells whose
    // keys collide only wait for each other, which is harmless.
    db.QueryColumn("SELECT pg_advisory_xact_lock(hashtextextended(current_schema() || '/' || ?, 0))",
                   {SqlValue::MakeText(ToUpper(uwi))});
}
