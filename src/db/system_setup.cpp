/*
 * Registers the setup table class and checks at start-up that the database has a setup row
 * carrying the version text this program accepts.
 */
#include "db/system_setup.h"

#include "platform/msgbox.h"
#include "platform/quit.h"

FERRUND_REGISTER_TABLE(CSystemSetupSet);
void LinkSystemSetupTable() {}

// Shows the error and asks the message loop to quit. It returns false so callers can return its
// result directly.
static bool Refuse(const CString& text) {
    TaskModalMessageBox(nullptr, text, "Security Error", MB_OK | MB_ICONERROR);
    PostQuitMessage(0);
    return false;
}

bool CheckDatabaseVersion(CDatabase* db) {
    // With no database there is nothing to check, and start-up goes on.
    if (db == nullptr) return true;
    CString version;
    bool found = false;
    try {
        CSystemSetupSet set(db);
        // Only the first row's version is read; an empty table leaves found false.
        if (set.Open(CRecordset::snapshot) && !set.IsEOF()) {
            found = true;
            version = set.m_TQDM_VERSION_NO;
        }
    } catch (const CDBException&) {
        // No setup table at all is a database without its setup row.
        found = false;
    }
    if (!found) return Refuse("Missing Database Setup.");
    if (version != "2018")
        return Refuse("Failed to access " + version + " Database from 2018 Application.\nPlease update your Database");
    return true;
}
