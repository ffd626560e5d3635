#pragma once
// The setup row that says which version of the database this is.
#include "db/table_class.h"

#define CSYSTEMSETUP_COLUMNS(COL)         \
    COL(TEXT, TQDM_VERSION_NO, 255, "")   \
    COL(DATE, INSTALL_DATE, 0, "")        \
    COL(TEXT, INSTALL_SITE, 255, "")      \
    COL(TEXT, INSTALL_STATUS, 255, "")    \
    COL(TEXT, MEASURE_UNITS, 255, "")     \
    COL(TEXT, STATION_ID, 255, "")

class CSystemSetupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SYSTEM_SETUP", CSYSTEMSETUP_COLUMNS)
    explicit CSystemSetupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }
};

// True when start-up may go on; otherwise it has told the user and asked the program to quit.
bool CheckDatabaseVersion(CDatabase* db);
