#pragma once
// The modeless progress window of an import pass: the file being imported, the reader's
// status line, the table merge's record line, and Cancel, which only raises a flag.
#include "import/progress.h"
#include "platform/types.h"

#include <wx/brush.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/stattext.h>

// The owner-drawn status line: white, with a sunken frame; the text is painted at once.
class CStatus : public wxWindow {
public:
    CStatus(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetText(const CString& text);
    const CString& GetText() const { return m_strText; }
    // Paints the frame and the text into rect.
    void Draw(wxDC& dc, const wxRect& rect, const char* text);

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);

    CString m_strText;
    wxBrush m_brHighlight;
    wxBrush m_brShadow;
    wxColour m_crText;
    wxColour m_crBackground;
    wxFont m_font;
};

class CProgressDlg : public wxDialog, public IImportProgress {
public:
    explicit CProgressDlg(wxWindow* parent);
    ~CProgressDlg() override;

    // Creates the window modeless.
    bool Create(wxWindow* parent);

    // IImportProgress
    void SetStatus(const CString& text) override;
    IStatusSink* MergeStatusLine() override { return &m_statusLineSink; }
    void PumpMessages() override;

    // The message line (the file being imported).
    void SetMessage(const CString& text);
    // Closes the window; a modeless one is destroyed and frees itself.
    void OnOK();
    // Cancel (button, Escape, the window's close box): stores kImportCancel through the pointer.
    void OnCancel();

    bool m_bModeless = false;
    CString m_strTitle;
    CString m_strMessage;
    CString m_strCancelText = "Cancel";
    int* m_pCancelFlag = nullptr;

    wxStaticText* m_wndMessage = nullptr;
    wxStaticText* m_wndStatusLine = nullptr;
    CStatus* m_wndStatus = nullptr;
    wxButton* m_btnCancel = nullptr;

private:
    struct StatusLineSink : IStatusSink {
        CProgressDlg* dlg = nullptr;
        void SetStatus(const CString& text) override;
    };
    void OnCancelButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    wxWindow* m_pParent = nullptr;
    StatusLineSink m_statusLineSink;
};

// The progress window of the running pass; not null exactly while a pass runs.
extern CProgressDlg* g_pImportProgressDlg;
