/*
 * Builds a notice dialog: an optional stock icon beside the message, a hidden count line under it,
 * and a centred OK button. The message is set as literal text. CountOneMore raises a counter,
 * shows it on the count line and refits the dialog around it.
 */
#include "app/modeless_box.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Bits are tested in this order and the first one set wins, so wxICON_ERROR | wxICON_WARNING gives
// the error art. No known bit gives an empty ID, and the constructor then adds no bitmap.
wxArtID IconArt(long iconStyle) {
    if (iconStyle & wxICON_ERROR) return wxART_ERROR;
    if (iconStyle & wxICON_WARNING) return wxART_WARNING;
    if (iconStyle & wxICON_QUESTION) return wxART_QUESTION;
    if (iconStyle & wxICON_INFORMATION) return wxART_INFORMATION;
    return {};
}

}  // namespace

CModelessBox::CModelessBox(wxWindow* parent, const wxString& text, const wxString& caption, long iconStyle)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (const wxArtID art = IconArt(iconStyle); !art.empty())
        row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0,
                 wxRIGHT | wxALIGN_TOP, 10);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    // As it stands: an "&" in a path is no mnemonic.
    auto* message = new wxStaticText(this, wxID_ANY, wxString());
    message->SetLabelText(text);
    texts->Add(message);
    m_moreLine = new wxStaticText(this, wxID_ANY, wxString());
    // A hidden window takes no room in its sizer, so the fit at the end of the constructor leaves
    // no blank line for it.
    m_moreLine->Hide();
    texts->Add(m_moreLine, 0, wxTOP, 10);
    row->Add(texts, 1);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxALL | wxEXPAND, 10);
    auto* ok = new wxButton(this, wxID_OK);
    ok->SetDefault();
    top->Add(ok, 0, wxALL | wxALIGN_CENTRE, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}

void CModelessBox::CountOneMore() {
    ++m_more;
    m_moreLine->SetLabel(wxString::Format("and %d more; see the log", m_more));
    m_moreLine->Show();
    // Refits the dialog so the newly shown line has room; after the third call it reads "and 3
    // more; see the log".
    GetSizer()->Fit(this);
}
