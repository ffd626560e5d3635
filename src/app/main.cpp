// The desktop program.
#include "app/ferrund_app.h"

wxIMPLEMENT_APP(CFerrundApp);
