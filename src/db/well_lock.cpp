#include "db/well_lock.h"

void LockWellForFile(CDatabase& db, const CString& uwi) {
    const std::string lock = db.Dialect().NamedLock();
    if (lock.empty() || !db.InTransaction()) return;
    // Upper case, since some delete statements run a second time in upper case. Two wells whose
    // keys collide only wait for each other, which is harmless.
    db.QueryColumn(lock, {SqlValue::MakeText(ToUpper(uwi))});
}
