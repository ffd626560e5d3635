#pragma once
// The log window, and the station's main loop: a one-minute timer runs the history
// clean-up and the import pass; Start, Stop and Shrink Log History are handled here.
#include "app/station/import_timer.h"
#include "platform/types.h"

#include <wx/docview.h>
#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <vector>

class CFerrundDoc;
class CLogFrame;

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
    CLogFrame* Frame() const { return m_pFrame; }

    // One tick of the import timer (the timer's own handler calls it with its ID).
    void OnTimer(unsigned timerId);
    void OnStart(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnUpdateStart(wxUpdateUIEvent& event);
    void OnUpdateStop(wxUpdateUIEvent& event);
    void OnShrinkLog(wxCommandEvent& event);
    // Close (Ctrl+F4, Ctrl+W): closes this log window; during a pass, once the pass has stopped
    // after its current file. The last log window stays while the station is connected.
    void OnCloseWindow(wxCommandEvent& event);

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
    // The open document of the station's log file, or null.
    CFerrundDoc* StationDocument() const;
    void ScrollToEnd();
    void OnTimerEvent(wxTimerEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateEditCommand(wxUpdateUIEvent& event);
    // The log window's close box, Close, Ctrl+F4 and Ctrl+W: refused for the last log window.
    static void OnFrameClose(wxCloseEvent& event);
    // Every log window open, over all log documents.
    static size_t LogViewCount();
    // Whether a log window or the main window waits for the running pass to close.
    static bool ClosePending();
    // Closes the windows whose close waited for the pass that has just ended.
    static void CloseWindowsAfterPass();

    CLogFrame* m_pFrame = nullptr;
    bool m_bCloseAfterPass = false;
    wxTextCtrl* m_pEdit = nullptr;
    wxFont m_font;
    wxTimer m_timer;

    wxDECLARE_DYNAMIC_CLASS(CFerrundView);
    wxDECLARE_EVENT_TABLE();
};

// The first visible line that puts the last ten lines at the top of the window.
inline int ScrollTargetLine(int lineCount) { return lineCount < 10 ? 0 : lineCount - 10; }
