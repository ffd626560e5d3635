/*
 * Builds and runs the Setup dialog over CSetupSettings: a two-column grid of labels and text boxes
 * filled from the loaded settings, with OK and Cancel buttons. On OK, all six boxes are read as
 * text and passed to ValidateSetup together with the dialog. A reported problem shows a message
 * box and puts the cursor in the named box. Otherwise the settings are saved and the modal loop
 * ends.
 */
#include "app/setup_dlg.h"

#include "app/station/resource.h"
#include "app/wx_support.h"
#include "platform/msgbox.h"
#include "platform/settings.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <tuple>

bool CSetupDlg::CreateWindow(wxWindow* parent) {
    if (!wxDialog::Create(parent, wxID_ANY, "Setup", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX))
        return false;
    // Loaded before any box is made, because each box starts with the stored value.
    LoadSettings();
    // Laid out by the sizes the toolkit gives its labels and boxes, so nothing touches or is cut.
    const int gap = ConvertDialogToPixels(wxSize(4, 0)).x;
    // widthDu is in dialog units; every box is 12 units high.
    auto edit = [&](int id, const CString& value, int widthDu, long style) {
        return new wxTextCtrl(this, id, ToWx(value), wxDefaultPosition, ConvertDialogToPixels(wxSize(widthDu, 12)),
                              style);
    };
    auto* grid = new wxFlexGridSizer(2, wxSize(gap * 2, gap));
    // Only the field column grows, so boxes without a unit stretch when the dialog widens.
    grid->AddGrowableCol(1);
    // Created in tab order, each label before its box.
    auto row = [&](const char* label, wxWindow* field, const char* unit) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        // A box without a unit fills its cell. A box with a unit keeps its own width, with the
        // unit label gap pixels to its right.
        if (!unit) {
            grid->Add(field, 1, wxEXPAND);
            return;
        }
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(field, 0, wxALIGN_CENTER_VERTICAL);
        line->Add(new wxStaticText(this, wxID_ANY, unit), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
        grid->Add(line);
    };
    row("Export File Directory:", edit(IDC_EXPORT_DIR, m_strExportDir, 160, 0), nullptr);
    row("Import Interval:", edit(IDC_IMPORT_INTERVAL, std::to_string(m_nImportInterval), 30, 0), "minute(s)");
    row("File History:", edit(IDC_FILE_HISTORY, std::to_string(m_nFileHistory), 30, 0), "day(s)");
    // A password box shows all of the longest password the dialog takes.
    for (auto [id, label, value] : {std::tuple{IDC_SETUP_PASSWORD1, "Password 1:", m_strPassword1},
                                    std::tuple{IDC_SETUP_PASSWORD2, "Password 2:", m_strPassword2},
                                    std::tuple{IDC_SETUP_PASSWORD3, "Password 3:", m_strPassword3}}) {
        wxTextCtrl* field = edit(id, value, 110, wxTE_PASSWORD);
        // One bullet more than kSetupPasswordLimit; with a limit of 16, 17 bullets are measured.
        const wxString longest(wxUniChar(0x25CF), kSetupPasswordLimit + 1);  // the bullets a password shows as
        // GetSizeFromTextSize adds the box's borders and margins to the measured text, and this
        // size replaces the 110-unit width given at creation.
        field->SetInitialSize(field->GetSizeFromTextSize(field->GetTextExtent(longest)));
        row(label, field, nullptr);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The default button is the one Enter presses.
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, gap * 2);

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(grid, 1, wxEXPAND | wxALL, gap * 2);
    all->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, gap * 2);
    // The dialog takes the minimum size its sizers ask for.
    SetSizerAndFit(all);
    // Only OK is bound. Cancel keeps wxDialog's default handling, which ends the dialog with
    // wxID_CANCEL and saves nothing.
    Bind(wxEVT_BUTTON, &CSetupDlg::OnOK, this, wxID_OK);
    CentreOnScreen();
    return true;
}

// Null when no child has that id or the child is not a text box.
wxTextCtrl* CSetupDlg::Field(int control) const { return wxDynamicCast(FindWindow(control), wxTextCtrl); }

void CSetupDlg::OnOK(wxCommandEvent&) {
    // A missing box reads as an empty string.
    auto text = [this](int id) { return Field(id) ? FromWx(Field(id)->GetValue()) : CString(); };
    SetupFields fields{text(IDC_EXPORT_DIR),      text(IDC_SETUP_PASSWORD1), text(IDC_SETUP_PASSWORD2),
                       text(IDC_SETUP_PASSWORD3), text(IDC_IMPORT_INTERVAL), text(IDC_FILE_HISTORY)};
    if (auto problem = ValidateSetup(fields, *this)) {
        AfxMessageBox(problem->text, MB_OK | MB_ICONEXCLAMATION);
        // The dialog stays open with the faulty box focused and its text selected, so typing
        // replaces it.
        if (wxTextCtrl* field = Field(problem->control)) {
            field->SetFocus();
            field->SelectAll();
        }
        return;
    }
    // A settings file that refuses the write is reported; the values still hold for this run.
    if (!SaveSettings()) AfxMessageBox(AppProfile().LastError(), MB_OK | MB_ICONEXCLAMATION);
    // Reached after a failed save too, once its message has been shown.
    EndModal(wxID_OK);
}
