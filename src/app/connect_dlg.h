#pragma once
// Dialog 104: pick one of the product's data sources and log on.
#include "db/connect_logic.h"

#include <wx/dialog.h>

class wxListBox;
class wxTextCtrl;

class CConnectDatabaseDlg : public wxDialog, public CConnectDatabaseLogic {
public:
    explicit CConnectDatabaseDlg(wxWindow* parent);

    // The list, the user ID edit and the masked password edit.
    wxListBox* m_listDataSources = nullptr;
    wxTextCtrl* m_editUserId = nullptr;
    wxTextCtrl* m_editPassword = nullptr;

    void OnConnect(wxCommandEvent& event);

private:
    void OnHelpInfo(wxHelpEvent& event);
    void ControlsToMembers();
    void MembersToControls();
};
