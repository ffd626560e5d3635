#pragma once
// Dialog 102: the import settings. Start-up uses the object without a window to load them.
#include "app/station/setup_settings.h"

#include <wx/dialog.h>

class wxTextCtrl;

class CSetupDlg : public wxDialog, public CSetupSettings {
public:
    // No window yet: LoadSettings and SaveSettings work as they are.
    CSetupDlg() = default;

    // Makes the window, loads the settings into it and centres it.
    bool CreateWindow(wxWindow* parent);

    wxTextCtrl* Field(int control) const;

private:
    void OnOK(wxCommandEvent& event);
};
