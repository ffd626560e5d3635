/*
 * Holds the process-wide import cancel flag, which starts at zero.
 */
#include "import/progress.h"

int g_nImportCancel = 0;
