#include "app/setup_dlg.h"

#include "app/core/resource.h"
#include "app/wx_support.h"
#include "platform/msgbox.h"
#include "platform/settings.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

bool CSetupDlg::CreateWindow(wxWindow* parent) {
    if (!wxDialog::Create(parent, wxID_ANY, "Setup", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX))
        return false;
    auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto ds = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(ds(209, 116));

    LoadSettings();
    auto label = [&](const char* text, int x, int y) { new wxStaticText(this, wxID_ANY, text, du(x, y - 2)); };
    auto edit = [&](int id, const CString& value, int x, int y, int w, long style) {
        return new wxTextCtrl(this, id, ToWx(value), du(x, y), ds(w, 12), style);
    };
    // Created in tab order.
    label("Export File Directory:", 0, 8);
    edit(IDC_EXPORT_DIR, m_strExportDir, 70, 5, 135, 0);
    label("Import Interval:", 0, 23);
    edit(IDC_IMPORT_INTERVAL, std::to_string(m_nImportInterval), 50, 20, 25, 0);
    label("minute(s)", 80, 23);
    label("File History:", 0, 38);
    edit(IDC_FILE_HISTORY, std::to_string(m_nFileHistory), 40, 35, 25, 0);
    label("day(s)", 70, 38);
    label("Password 1:", 0, 58);
    edit(IDC_SETUP_PASSWORD1, m_strPassword1, 45, 55, 55, wxTE_PASSWORD);
    label("Password 2:", 0, 73);
    edit(IDC_SETUP_PASSWORD2, m_strPassword2, 45, 70, 55, wxTE_PASSWORD);
    label("Password 3:", 0, 88);
    edit(IDC_SETUP_PASSWORD3, m_strPassword3, 45, 85, 55, wxTE_PASSWORD);
    auto* ok = new wxButton(this, wxID_OK, "OK", du(120, 100), ds(40, 14));
    ok->SetDefault();
    new wxButton(this, wxID_CANCEL, "Cancel", du(165, 100), ds(40, 14));
    Bind(wxEVT_BUTTON, &CSetupDlg::OnOK, this, wxID_OK);
    CentreOnScreen();
    return true;
}

wxTextCtrl* CSetupDlg::Field(int control) const { return wxDynamicCast(FindWindow(control), wxTextCtrl); }

void CSetupDlg::OnOK(wxCommandEvent&) {
    auto text = [this](int id) { return Field(id) ? FromWx(Field(id)->GetValue()) : CString(); };
    SetupFields fields{text(IDC_EXPORT_DIR),      text(IDC_SETUP_PASSWORD1), text(IDC_SETUP_PASSWORD2),
                       text(IDC_SETUP_PASSWORD3), text(IDC_IMPORT_INTERVAL), text(IDC_FILE_HISTORY)};
    if (auto problem = ValidateSetup(fields, *this)) {
        AfxMessageBox(problem->text, MB_OK | MB_ICONEXCLAMATION);
        if (wxTextCtrl* field = Field(problem->control)) {
            field->SetFocus();
            field->SelectAll();
        }
        return;
    }
    // A settings file that refuses the write is reported; the values still hold for this run.
    if (!SaveSettings()) AfxMessageBox(AppProfile().LastError(), MB_OK | MB_ICONEXCLAMATION);
    EndModal(wxID_OK);
}
