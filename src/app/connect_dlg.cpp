/*
 * Builds the logon dialog over the inherited CConnectDatabaseLogic, which holds the data source
 * entries, the selection, the user ID and the password. The constructor lets the logic initialise,
 * fills the list from its entries and copies its members into the controls. Connect copies the
 * controls back into the members before asking the logic to connect, and the dialog ends with
 * IDC_CONNECT only when that answers Connected.
 */
#include "app/connect_dlg.h"

#include "app/ferrund_app.h"
#include "app/station/resource.h"
#include "app/wx_support.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CConnectDatabaseDlg::CConnectDatabaseDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Connect Database", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto ds = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(ds(179, 125));

    new wxStaticText(this, wxID_ANY, "Databases:", du(7, 5), ds(60, 8));
    m_listDataSources = new wxListBox(this, IDC_DATA_SOURCES, du(7, 15), ds(165, 52), 0, nullptr, wxLB_SINGLE);
    new wxStaticText(this, wxID_ANY, "User ID:", du(7, 74), ds(43, 8), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_editUserId = new wxTextCtrl(this, IDC_USER_ID, "", du(55, 72), ds(90, 12));
    // Both edits refuse input beyond kLoginTextLimit characters as the user types.
    m_editUserId->SetMaxLength(kLoginTextLimit);
    new wxStaticText(this, wxID_ANY, "Password:", du(7, 90), ds(43, 8), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_editPassword = new wxTextCtrl(this, IDC_PASSWORD, "", du(55, 88), ds(90, 12), wxTE_PASSWORD);
    m_editPassword->SetMaxLength(kLoginTextLimit);

    auto* connect = new wxButton(this, IDC_CONNECT, "Connect", du(32, 106), ds(50, 14));
    connect->SetDefault();
    new wxButton(this, wxID_CANCEL, "Cancel", du(97, 106), ds(50, 14));
    // Present in the dialog but never offered.
    (new wxButton(this, IDC_CHANGE_PASSWORD, "Change Password...", du(7, 106), ds(20, 14)))->Hide();
    (new wxCheckBox(this, IDC_QUICK_DICTIONARY, "Quick Dictionary Load", du(7, 60), ds(80, 10)))->Hide();
    (new wxCheckBox(this, IDC_BACKUP_DATABASE, "Backup Database", du(90, 60), ds(80, 10)))->Hide();

    // Cancel needs no binding of its own: the stock wxID_CANCEL handling of wxDialog ends the
    // modal loop.
    Bind(wxEVT_BUTTON, &CConnectDatabaseDlg::OnConnect, this, IDC_CONNECT);
    Bind(wxEVT_HELP, &CConnectDatabaseDlg::OnHelpInfo, this);

    CentreOnScreen();
    // The logic must initialise before the list is filled, since Entries() and the members copied
    // next come from it.
    CConnectDatabaseLogic::OnInitDialog();
    for (const CString& entry : Entries()) m_listDataSources->Append(ToWx(entry));
    MembersToControls();
    SetDefaultItem(connect);
    if (m_editPassword) m_editPassword->SetFocus();
}

void CConnectDatabaseDlg::MembersToControls() {
    // A negative selection from the logic leaves the list with nothing selected.
    if (GetCurSel() >= 0) m_listDataSources->SetSelection(GetCurSel());
    m_editUserId->ChangeValue(ToWx(m_strUserId));
    m_editPassword->ChangeValue(ToWx(m_strPassword));
}

void CConnectDatabaseDlg::ControlsToMembers() {
    // wxNOT_FOUND becomes -1, the same no-selection value MembersToControls skips.
    SetCurSel(m_listDataSources->GetSelection() == wxNOT_FOUND ? -1 : m_listDataSources->GetSelection());
    m_strUserId = FromWx(m_editUserId->GetValue());
    m_strPassword = FromWx(m_editPassword->GetValue());
}

void CConnectDatabaseDlg::OnConnect(wxCommandEvent&) {
    ControlsToMembers();
    // Any other answer keeps the dialog open, so the user can pick again or cancel.
    if (CConnectDatabaseLogic::OnConnect() == Connected) EndModal(IDC_CONNECT);
}

void CConnectDatabaseDlg::OnHelpInfo(wxHelpEvent&) { FerrundApp().WinHelp(); }
