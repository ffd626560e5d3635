#pragma once
// A box of a pass that nobody watches: it tells something and waits for nobody. While it is open,
// later boxes of its kind are counted in it instead of piling up beside it; the log has their texts.
#include <wx/dialog.h>

class wxStaticText;

class CModelessBox : public wxDialog {
public:
    // iconStyle: wxICON_ERROR, wxICON_WARNING, wxICON_QUESTION, wxICON_INFORMATION or 0.
    CModelessBox(wxWindow* parent, const wxString& text, const wxString& caption, long iconStyle);

    // One more box of its kind while it was open: its count line says how many.
    void CountOneMore();

private:
    wxStaticText* m_moreLine = nullptr;
    int m_more = 0;
};
