/*
 * Builds the modal About box in code: an icon, a title line, a version line and a default OK
 * button, all placed in dialog units so the layout follows the dialog font.
 */
#include "app/about_dlg.h"

#include "app/station/resource.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "../../res/ferrund.xpm"

#ifndef FERRUND_VERSION_TEXT
#define FERRUND_VERSION_TEXT ""
#endif

CAboutNewDlg::CAboutNewDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About Ferrund 2018", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX) {
    // du and ds turn dialog units into pixels for positions and sizes, so every coordinate below
    // is in dialog units, not pixels.
    auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto ds = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(ds(274, 89));
    new wxStaticBitmap(this, wxID_ANY, wxIcon(ferrund_xpm), du(51, 18));
    new wxStaticText(this, IDC_ABOUT_TITLE, "Ferrund 2018", du(87, 17), ds(88, 8));
    new wxStaticText(this, wxID_ANY, wxString("Unattended export import station, version ") + FERRUND_VERSION_TEXT,
                     du(87, 33));
    auto* ok = new wxButton(this, wxID_OK, "OK", du(139, 61), ds(50, 14));
    ok->SetDefault();
    CentreOnParent();
}
