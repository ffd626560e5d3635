#pragma once
// The log window, and the station's main loop: a one-minute timer runs the history
// clean-up and the import pass; Start, Stop and Shrink Log History are handled here.
#include "app/core/import_timer.h"
#include "platform/types.h"

#include <wx/docview.h>
#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <vector>

class CFerrundDoc;
class wxDocMDIChildFrame;

class CFerrundView : public wxView {
public:
    CFerrundView();
    ~CFerrundView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnInitialUpdate();

    CFerrundDoc* GetDocument() const;
    void SetWindowText(const CString& text);
    wxTextCtrl* Edit() const { return m_pEdit; }

    // One tick of the import timer (the timer's own handler calls it with its ID).
    void OnTimer(unsigned timerId);
    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnUpdateStart(wxUpdateUIEvent& event);
    void OnUpdateStop(wxUpdateUIEvent& event);
    void OnShrinkLog(wxCommandEvent& event);

    // The history clean-up and the import pass; both always answer true.
    bool DeleteOldFiles();
    bool ImportFiles();

    static int CheckFileAccess(const CString& path, CString* message);
    static bool CopyExportFile(const CString& source, const CString& destination);

    std::vector<CString> m_arrPasswords;

private:
    CImportTimer Timer();
    void Log(const CString& status, const CString& file = {}, const CString& detail = {},
             const CString& message = {});
    void ScrollToEnd();
    void OnTimerEvent(wxTimerEvent& event);
    void OnEditCommand(wxCommandEvent& event);

    wxDocMDIChildFrame* m_pFrame = nullptr;
    wxTextCtrl* m_pEdit = nullptr;
    wxFont m_font;
    wxTimer m_timer;

    wxDECLARE_DYNAMIC_CLASS(CFerrundView);
    wxDECLARE_EVENT_TABLE();
};

// The first visible line that puts the last ten lines at the top of the window.
inline int ScrollTargetLine(int lineCount) { return lineCount < 10 ? 0 : lineCount - 10; }
