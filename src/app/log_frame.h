#pragma once
// The document window of a log view: a page of the main window with a close button on its tab.
#include <wx/docmdi.h>

class CLogFrame : public wxDocMDIChildFrame {
public:
    CLogFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, const wxString& title);

    // A new title brings a new tab label: the close button goes back on it.
    void SetTitle(const wxString& title) override;

    // The tab's close button (a native widget), or null where the toolkit has no tabs.
    WXWidget CloseButton() const { return m_closeButton; }

private:
    void AddCloseButton();

    WXWidget m_closeButton = nullptr;
};
