#pragma once
// Dialog 105: the About box.
#include <wx/dialog.h>

class CAboutNewDlg : public wxDialog {
public:
    explicit CAboutNewDlg(wxWindow* parent);
};
