#include "app/ferrund_view.h"

#include "app/ferrund_app.h"
#include "app/ferrund_doc.h"
#include "app/log_frame.h"
#include "app/main_frame.h"
#include "app/progress_dlg.h"
#include "app/station/export_files.h"
#include "app/station/file_history.h"
#include "app/station/import_pass.h"
#include "app/station/reader_importer.h"
#include "app/station/resource.h"
#include "import/import_export.h"
#include "platform/temp_dir.h"

#include <wx/dc.h>
#include <wx/docmdi.h>
#include <wx/fontenum.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(CFerrundView, wxView);

wxBEGIN_EVENT_TABLE(CFerrundView, wxView)
    EVT_TIMER(IDT_IMPORT_TIMER, CFerrundView::OnTimerEvent)
    EVT_MENU(ID_IMPORT_START, CFerrundView::OnStart)
    EVT_MENU(ID_IMPORT_STOP, CFerrundView::OnStop)
    EVT_UPDATE_UI(ID_IMPORT_START, CFerrundView::OnUpdateStart)
    EVT_UPDATE_UI(ID_IMPORT_STOP, CFerrundView::OnUpdateStop)
    EVT_MENU(ID_FILE_SHRINK_LOG, CFerrundView::OnShrinkLog)
    EVT_MENU(wxID_CLOSE, CFerrundView::OnCloseWindow)
    EVT_MENU(wxID_COPY, CFerrundView::OnEditCommand)
    EVT_MENU(wxID_CUT, CFerrundView::OnEditCommand)
    EVT_MENU(wxID_PASTE, CFerrundView::OnEditCommand)
    EVT_MENU(wxID_UNDO, CFerrundView::OnEditCommand)
    EVT_UPDATE_UI(wxID_CUT, CFerrundView::OnUpdateEditCommand)
    EVT_UPDATE_UI(wxID_PASTE, CFerrundView::OnUpdateEditCommand)
wxEND_EVENT_TABLE()

CProgressDlg* g_pImportProgressDlg = nullptr;

namespace {
constexpr int kMinEditSize = 64;
}

CFerrundView::CFerrundView() : m_timer(this, IDT_IMPORT_TIMER) {}

CFerrundView::~CFerrundView() { m_timer.Stop(); }

CFerrundDoc* CFerrundView::GetDocument() const { return wxDynamicCast(wxView::GetDocument(), CFerrundDoc); }

bool CFerrundView::OnCreate(wxDocument* doc, long) {
    auto* parent = wxDynamicCast(FerrundApp().MainFrame(), wxMDIParentFrame);
    if (!parent) return false;
    m_pFrame = new CLogFrame(doc, this, parent, doc->GetUserReadableName());
    m_pFrame->SetMenuBar(CMainFrame::CreateMenu3());
    m_pEdit = new wxTextCtrl(m_pFrame, wxID_ANY, "", wxDefaultPosition, parent->GetClientSize(),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    if (!m_pEdit) return false;
    // The notebook page starts out a pixel or two wide; the text and its scroll bars follow the
    // page only once it has room for them.
    m_pFrame->Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
        const wxSize room = m_pFrame->GetClientSize();
        if (m_pEdit && room.x >= kMinEditSize && room.y >= kMinEditSize) m_pEdit->SetSize(room);
    });
    m_pFrame->Bind(wxEVT_CLOSE_WINDOW, &CFerrundView::OnFrameClose);
    SetFrame(m_pFrame);
    m_pFrame->Show(true);
    m_timer.Start(kImportTimerPeriodMs);
    // A further window on a log that is already open gets its first update at once.
    if (auto* d = GetDocument(); d && d->IsReady()) OnInitialUpdate();
    return true;
}

bool CFerrundView::OnClose(bool deleteWindow) {
    // The running pass belongs to a view and its document: they stay until it has stopped after its
    // current file, then the window closes.
    if (g_pImportProgressDlg) {
        m_bCloseAfterPass = true;
        if (CMainFrame* main = FerrundApp().MainFrame()) main->SetStatusText(kStoppingAfterFileText);
        return false;
    }
    if (!wxView::OnClose(deleteWindow)) return false;
    m_timer.Stop();
    Activate(false);
    return true;
}

void CFerrundView::OnDraw(wxDC* dc) {
    // Printing: the log's lines as the window shows them.
    if (!m_pEdit || !dc) return;
    const wxCoord lineHeight = dc->GetCharHeight();
    dc->SetFont(m_font.IsOk() ? m_font : *wxNORMAL_FONT);
    for (int i = 0, n = m_pEdit->GetNumberOfLines(); i < n; ++i) dc->DrawText(m_pEdit->GetLineText(i), 0, i * lineHeight);
}

void CFerrundView::OnInitialUpdate() {
    if (m_pFrame) m_pFrame->Maximize(true);
    m_pEdit->SetEditable(false);
    wxString face = "Courier New";
    if (!wxFontEnumerator::IsValidFacename(face)) face = "Monospace";
    m_font = wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).Bold().FaceName(face));
    m_pEdit->SetFont(m_font);
    Timer().OnInitialUpdate();
    if (auto* doc = GetDocument()) doc->ShowLogTail(this);
    OnUpdate(nullptr, nullptr);
}

void CFerrundView::OnUpdate(wxView*, wxObject*) { ScrollToEnd(); }

void CFerrundView::ScrollToEnd() {
    if (!m_pEdit) return;
    // The text view cannot scroll past its last line: showing the end puts the newest lines in sight.
    const int lines = m_pEdit->GetNumberOfLines();
    m_pEdit->ShowPosition(m_pEdit->XYToPosition(0, ScrollTargetLine(lines)));
    m_pEdit->ShowPosition(m_pEdit->GetLastPosition());
}

void CFerrundView::SetWindowText(const CString& text) {
    if (!m_pEdit) return;
    const CString shown = LogTextForDisplay(text);
    wxString s = ToWx(shown);
    // A tail cut inside a character is shown byte for byte rather than not at all.
    if (s.empty() && !shown.empty()) s = wxString(shown.data(), wxConvISO8859_1, shown.size());
    m_pEdit->ChangeValue(s);
}

void CFerrundView::Log(const CString& status, const CString& file, const CString& detail, const CString& message) {
    // Every line belongs in the station's log file, whichever window is active: an untitled log
    // or another log file opened beside it must not take the pass's outcomes.
    const CString& stationLog = FerrundApp().LogPath();
    if (stationLog.empty()) {
        if (auto* doc = GetDocument()) doc->AddLogEntry(this, status, file, detail, message);
        return;
    }
    if (CFerrundDoc* doc = StationDocument()) {
        doc->AddLogEntry(this, status, file, detail, message);
        return;
    }
    // The station's own window is closed: the line still goes to its file.
    CLogDocument log;
    log.SetLogPath(stationLog);
    int cause = 0;
    if (!log.AppendLogLine(status, file, detail, message, &cause)) AfxMessageBox(FileErrorText(cause), MB_OK | MB_ICONERROR);
}

CFerrundDoc* CFerrundView::StationDocument() const {
    const CString& stationLog = FerrundApp().LogPath();
    if (auto* doc = GetDocument(); doc && doc->LogPath() == stationLog) return doc;
    wxDocManager* manager = FerrundApp().DocManager();
    if (!manager) return nullptr;
    for (wxDocument* d : manager->GetDocumentsVector())
        if (auto* doc = wxDynamicCast(d, CFerrundDoc); doc && doc->LogPath() == stationLog) return doc;
    return nullptr;
}

CImportTimer CFerrundView::Timer() {
    return CImportTimer(
        FerrundApp(), [this](const CString& status) { Log(status); },
        [this] {
            DeleteOldFiles();
            ImportFiles();
        });
}

void CFerrundView::OnTimerEvent(wxTimerEvent& event) {
    // The frame hands its own timers' events on to the view as well: only ours counts.
    if (&event.GetTimer() != &m_timer) {
        event.Skip();
        return;
    }
    OnTimer(static_cast<unsigned>(event.GetId()));
}

void CFerrundView::OnTimer(unsigned timerId) { Timer().OnTimer(timerId); }

void CFerrundView::OnStart(wxCommandEvent&) { Timer().OnStart(); }

void CFerrundView::OnStop(wxCommandEvent&) { Timer().OnStop(); }

void CFerrundView::OnUpdateStart(wxUpdateUIEvent& event) {
    event.Enable(true);
    event.Check(Timer().IsStartChecked());
}

void CFerrundView::OnUpdateStop(wxUpdateUIEvent& event) {
    event.Enable(true);
    event.Check(Timer().IsStopChecked());
}

void CFerrundView::OnShrinkLog(wxCommandEvent&) {
    wxBusyCursor wait;
    CFerrundDoc* doc = GetDocument();
    if (doc && doc->ShrinkLog()) {
        doc->ShowLogTail(this);
        OnUpdate(nullptr, nullptr);
    }
}

void CFerrundView::OnCloseWindow(wxCommandEvent&) {
    if (m_pFrame) m_pFrame->Close();
}

void CFerrundView::OnFrameClose(wxCloseEvent& event) {
    // The log windows' timers run the passes: without one nothing would import until a restart.
    // Exit closes the windows through their documents, not here.
    if (event.CanVeto() && FerrundApp().m_pDatabase && LogViewCount() <= 1) {
        if (CMainFrame* main = FerrundApp().MainFrame()) main->SetStatusText(kLastLogWindowText);
        event.Veto();
        return;
    }
    event.Skip();
}

namespace {
// Calls fn for every log view of every open document.
template <class Fn>
void ForEachLogView(Fn fn) {
    wxDocManager* manager = FerrundApp().DocManager();
    if (!manager) return;
    for (wxDocument* doc : manager->GetDocumentsVector())
        for (wxView* v : doc->GetViewsVector())
            if (auto* view = wxDynamicCast(v, CFerrundView)) fn(view);
}
}  // namespace

size_t CFerrundView::LogViewCount() {
    size_t count = 0;
    ForEachLogView([&](CFerrundView*) { ++count; });
    return count;
}

bool CFerrundView::ClosePending() {
    bool pending = false;
    ForEachLogView([&](CFerrundView* view) { pending = pending || view->m_bCloseAfterPass; });
    CMainFrame* main = FerrundApp().MainFrame();
    return pending || (main && main->CloseAfterPass());
}

void CFerrundView::CloseWindowsAfterPass() {
    ForEachLogView([](CFerrundView* view) {
        if (!view->m_bCloseAfterPass || !view->m_pFrame) return;
        view->m_bCloseAfterPass = false;
        CLogFrame* frame = view->m_pFrame;
        frame->CallAfter([frame] { frame->Close(); });
        if (CMainFrame* main = FerrundApp().MainFrame()) main->SetStatusText(kIdleStatusText);
    });
}

void CFerrundView::OnEditCommand(wxCommandEvent& event) {
    if (!m_pEdit) return;
    switch (event.GetId()) {
    case wxID_COPY: m_pEdit->Copy(); break;
    case wxID_CUT: m_pEdit->Cut(); break;
    case wxID_PASTE: m_pEdit->Paste(); break;
    case wxID_UNDO: m_pEdit->Undo(); break;
    default: break;
    }
}

// The log is read-only: nothing can be cut from it or pasted into it.
void CFerrundView::OnUpdateEditCommand(wxUpdateUIEvent& event) {
    const bool editable = m_pEdit && m_pEdit->IsEditable();
    event.Enable(editable && (event.GetId() == wxID_CUT ? m_pEdit->CanCut() : m_pEdit->CanPaste()));
}

int CFerrundView::CheckFileAccess(const CString& path, CString* message) { return ::CheckFileAccess(path, message); }

bool CFerrundView::CopyExportFile(const CString& source, const CString& destination) {
    return ::CopyExportFile(source, destination);
}

bool CFerrundView::DeleteOldFiles() {
    CFerrundApp& app = FerrundApp();
    FileHistoryHooks hooks;
    hooks.log = [this](const CString& status, const CString& file, const CString& detail, const CString& message) {
        Log(status, file, detail, message);
    };
    ::DeleteOldFiles(app.m_strExportDir, app.m_nFileHistory, hooks);
    return true;
}

bool CFerrundView::ImportFiles() {
    // Every pass, files or not: what a killed run of this user left in clear goes.
    tempdir::RemoveLeftTempDirs();
    CFerrundApp& app = FerrundApp();
    m_arrPasswords = PassPasswords(app);
    const std::vector<ExportEntry> files =
        ListExportFiles(app.m_strExportDir, [this](const CString& status, const CString& file, const CString& detail,
                                                   const CString& message) { Log(status, file, detail, message); });
    if (files.empty()) return true;
    if (g_pImportProgressDlg) return true;

    CImportExport reader;
    g_pImportProgressDlg = new CProgressDlg(m_pFrame);
    g_pImportProgressDlg->m_bModeless = true;
    g_pImportProgressDlg->m_strTitle = kProgressTitle;
    g_pImportProgressDlg->m_pCancelFlag = &g_nImportCancel;
    g_pImportProgressDlg->Create(m_pFrame);
    PrepareImporter(reader, app, &g_nImportCancel, g_pImportProgressDlg);

    CReaderImporter importer(reader);
    ImportPassHooks hooks;
    hooks.log = [this](const CString& status, const CString& file, const CString& detail, const CString& message) {
        Log(status, file, detail, message);
    };
    hooks.showFile = [](const CString& path) {
        if (g_pImportProgressDlg) g_pImportProgressDlg->SetMessage(path);
    };
    hooks.stopRequested = [] { return ClosePending(); };
    RunImportPass(files, m_arrPasswords, app, importer, hooks, &g_nImportCancel);

    g_pImportProgressDlg->OnOK();
    g_nImportCancel = 0;
    g_pImportProgressDlg = nullptr;

    // A Close or an Exit that came during the pass goes ahead now that it has stopped.
    CloseWindowsAfterPass();
    if (CMainFrame* frame = app.MainFrame(); frame && frame->CloseAfterPass()) frame->CallAfter([frame] { frame->Close(); });
    return true;
}
