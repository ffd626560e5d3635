// The desktop program.
#include "app/core/crash_report.h"
#include "app/ferrund_app.h"

wxIMPLEMENT_APP(CFerrundApp);

// Built before the program starts and gone only at its very end, so a crash anywhere is reported.
static CCrashReport g_crashReport;
