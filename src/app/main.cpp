// The desktop program.
#include "app/ferrund_app.h"
#include "app/station/crash_report.h"
#include "app/station/startup.h"

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(CFerrundApp);

// Built before the program starts and gone only at its very end, so a crash anywhere is reported.
static CCrashReport g_crashReport;

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so it needs no display.
    if (auto usage = UsageInsteadOfStart(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(usage->text.c_str(), usage->exitCode == 0 ? stdout : stderr);
        return usage->exitCode;
    }
    return wxEntry(argc, argv);
}
