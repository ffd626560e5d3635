/*
 * The main window: a document-framework MDI parent that holds the log windows, with its menus,
 * toolbar, status bar and accelerators. CreateMenu2 is the frame's own short menu; CreateMenu3,
 * the full one, is given to each log frame. Help, the bar toggles, window arrangement and dropped
 * files are handled here. Start and Stop stay disabled unless a log view answers their update
 * first. While an import pass runs, closing is deferred and m_bCloseAfterPass is recorded so the
 * view closes the frame once the pass ends. A half-second timer keeps the CAP, NUM and SCRL panes
 * in step with the keyboard.
 */
#include "app/main_frame.h"

#include "app/ferrund_app.h"
#include "app/ferrund_view.h"
#include "app/progress_dlg.h"
#include "app/station/resource.h"
#include "import/progress.h"

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "../../res/ferrund.xpm"
#include "../../res/tool_setup.xpm"
#include "../../res/tool_start.xpm"
#include "../../res/tool_stop.xpm"

wxBEGIN_EVENT_TABLE(CMainFrame, wxDocMDIParentFrame)
    EVT_MENU(wxID_HELP, CMainFrame::OnHelp)
    EVT_MENU(wxID_HELP_CONTEXT, CMainFrame::OnHelp)
    EVT_MENU(ID_HELP_FINDER, CMainFrame::OnHelp)
    EVT_MENU(ID_HELP_USING, CMainFrame::OnHelp)
    EVT_MENU(ID_DEFAULT_HELP, CMainFrame::OnHelp)
    EVT_MENU(ID_VIEW_TOOLBAR, CMainFrame::OnViewToolbar)
    EVT_MENU(ID_VIEW_STATUS_BAR, CMainFrame::OnViewStatusBar)
    EVT_UPDATE_UI(ID_VIEW_TOOLBAR, CMainFrame::OnUpdateViewToolbar)
    EVT_UPDATE_UI(ID_VIEW_STATUS_BAR, CMainFrame::OnUpdateViewStatusBar)
    EVT_UPDATE_UI(ID_IMPORT_START, CMainFrame::OnUpdateNoView)
    EVT_UPDATE_UI(ID_IMPORT_STOP, CMainFrame::OnUpdateNoView)
    EVT_MENU(ID_WINDOW_NEW, CMainFrame::OnWindowCommand)
    EVT_MENU(wxID_MDI_WINDOW_CASCADE, CMainFrame::OnWindowCommand)
    EVT_MENU(wxID_MDI_WINDOW_TILE_HORZ, CMainFrame::OnWindowCommand)
    EVT_MENU(wxID_MDI_WINDOW_ARRANGE_ICONS, CMainFrame::OnWindowCommand)
    EVT_MENU(wxID_MDI_WINDOW_NEXT, CMainFrame::OnWindowCommand)
    EVT_MENU(wxID_MDI_WINDOW_PREV, CMainFrame::OnWindowCommand)
    EVT_DROP_FILES(CMainFrame::OnDropFiles)
wxEND_EVENT_TABLE()

namespace {
// Status bar panes in order. kPaneCount sizes both the bar and its widths array, so a new pane
// must go before it.
enum { kPaneMessage, kPaneCaps, kPaneNum, kPaneScroll, kPaneCount };
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, kAppTitle, wxDefaultPosition, wxSize(1024, 768),
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU) {
    SetIcon(wxIcon(ferrund_xpm));
    // The timer needs an owner and an ID for its events to reach this frame. The Bind is filtered
    // on that ID, so other timers' events do not touch the key panes.
    m_keyStateTimer.SetOwner(this, wxWindow::NewControlId());
    Bind(wxEVT_TIMER, &CMainFrame::OnKeyStateTimer, this, m_keyStateTimer.GetId());
    // Bound after the document frame's own close handler, so this one runs first and decides.
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

CMainFrame::~CMainFrame() {
    m_keyStateTimer.Stop();
    // Lets the application drop its pointer to this frame. The call is skipped when no application
    // object exists any more.
    if (wxApp::GetInstance()) FerrundApp().MainFrameDestroyed(this);
}

// Returns a new menu bar; the frame that sets it takes ownership.
wxMenuBar* CMainFrame::CreateMenu2() {
    auto* file = new wxMenu;
    file->Append(wxID_PRINT_SETUP, "P&rint Setup...", "Change the printer and printing options");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit", "Quit the application");
    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar");
    view->AppendCheckItem(ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar");
    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About Ferrund...", "Display program information and version");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(view, "&View");
    bar->Append(help, "&Help");
    return bar;
}

// The full menu for a log window. Start and Stop are check items, so their update handlers can
// tick the one the import timer reports.
wxMenuBar* CMainFrame::CreateMenu3() {
    auto* file = new wxMenu;
    file->Append(wxID_CLOSE, "&Close\tCtrl+F4", "Close the log window");
    file->Append(ID_FILE_SHRINK_LOG, "Shrink Log History", kShrinkLogPrompt);
    file->AppendSeparator();
    file->Append(wxID_PRINT, "&Print...\tCtrl+P", "Print the log");
    file->Append(wxID_PREVIEW, "Print Pre&view", "Display the log as it will print");
    file->Append(wxID_PRINT_SETUP, "P&rint Setup...", "Change the printer and printing options");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit", "Quit the application");
    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO, "&Undo\tCtrl+Z", "Undo the last action");
    edit->AppendSeparator();
    edit->Append(wxID_CUT, "Cu&t\tCtrl+X", "Cut the selection to the clipboard");
    edit->Append(wxID_COPY, "&Copy\tCtrl+C", "Copy the selection to the clipboard");
    edit->Append(wxID_PASTE, "&Paste\tCtrl+V", "Insert the clipboard contents");
    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar");
    view->AppendCheckItem(ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar");
    auto* import = new wxMenu;
    import->AppendCheckItem(ID_IMPORT_START, "&Start", "Start importing the export directory");
    import->AppendCheckItem(ID_IMPORT_STOP, "S&top", "Stop importing");
    auto* options = new wxMenu;
    options->Append(ID_OPTIONS_SETUP, "&Setup...", "Export directory, passwords, interval and history");
    auto* window = new wxMenu;
    window->Append(ID_WINDOW_NEW, "&New Window", "Open another window on the log");
    window->Append(wxID_MDI_WINDOW_CASCADE, "&Cascade", "Arrange windows so they overlap");
    window->Append(wxID_MDI_WINDOW_TILE_HORZ, "&Tile", "Arrange windows as non-overlapping tiles");
    window->Append(wxID_MDI_WINDOW_ARRANGE_ICONS, "&Arrange Icons", "Arrange icons at the bottom of the window");
    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About Ferrund...", "Display program information and version");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(import, "&Import");
    bar->Append(options, "&Options");
    bar->Append(window, "&Window");
    bar->Append(help, "&Help");
    return bar;
}

bool CMainFrame::CreateBars() {
    SetMenuBar(CreateMenu2());

    wxToolBar* tb = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TOP | wxTB_NODIVIDER);
    if (!tb) return false;
    tb->SetToolBitmapSize(wxSize(16, 15));
    tb->AddTool(ID_OPTIONS_SETUP, "Setup", wxBitmap(tool_setup_xpm), wxNullBitmap, wxITEM_NORMAL);
    tb->AddSeparator();
    tb->AddTool(ID_IMPORT_START, "Start", wxBitmap(tool_start_xpm), wxNullBitmap, wxITEM_CHECK);
    tb->AddSeparator();
    tb->AddTool(ID_IMPORT_STOP, "Stop", wxBitmap(tool_stop_xpm), wxNullBitmap, wxITEM_CHECK);
    if (!tb->Realize()) return false;

    wxStatusBar* sb = CreateStatusBar(kPaneCount);
    if (!sb) return false;
    // -1 gives the message pane whatever room the three fixed 40-pixel key panes leave. On a
    // 1024-wide bar that is about 904 pixels, less borders.
    const int widths[kPaneCount] = {-1, 40, 40, 40};
    sb->SetStatusWidths(kPaneCount, widths);
    SetStatusText(kIdleStatusText, kPaneMessage);
    // Help text for menus and tools goes to the message pane.
    SetStatusBarPane(kPaneMessage);
    // Every 500 ms, OnKeyStateTimer refreshes the key-state panes.
    m_keyStateTimer.Start(500);

    // Ctrl+F4 and Ctrl+W both send wxID_CLOSE, which the log view turns into closing its frame.
    // Alt+Backspace, Shift+Delete and the Insert combinations repeat undo, cut, copy and paste.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'S', wxID_SAVE},
        {wxACCEL_CTRL, 'P', wxID_PRINT},
        {wxACCEL_CTRL, 'Z', wxID_UNDO},
        {wxACCEL_ALT, WXK_BACK, wxID_UNDO},
        {wxACCEL_CTRL, 'X', wxID_CUT},
        {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
        {wxACCEL_CTRL, 'C', wxID_COPY},
        {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
        {wxACCEL_CTRL, 'V', wxID_PASTE},
        {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
        {wxACCEL_NORMAL, WXK_F6, wxID_MDI_WINDOW_NEXT},
        {wxACCEL_SHIFT, WXK_F6, wxID_MDI_WINDOW_PREV},
        {wxACCEL_CTRL, WXK_F4, wxID_CLOSE},
        {wxACCEL_CTRL, 'W', wxID_CLOSE},
        {wxACCEL_SHIFT, WXK_F1, wxID_HELP_CONTEXT},
        {wxACCEL_NORMAL, WXK_F1, wxID_HELP},
    };
    // std::size counts the entries, so adding a key to the array needs no other change.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
    return true;
}

void CMainFrame::OnHelp(wxCommandEvent&) { FerrundApp().WinHelp(); }

void CMainFrame::OnViewToolbar(wxCommandEvent&) {
    if (wxToolBar* tb = GetToolBar()) {
        // Showing or hiding the bar does not re-lay out the frame by itself. The size event makes
        // the client area take or give back the room.
        tb->Show(!tb->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnViewStatusBar(wxCommandEvent&) {
    if (wxStatusBar* sb = GetStatusBar()) {
        sb->Show(!sb->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateViewToolbar(wxUpdateUIEvent& event) { event.Check(GetToolBar() && GetToolBar()->IsShown()); }

void CMainFrame::OnUpdateViewStatusBar(wxUpdateUIEvent& event) {
    event.Check(GetStatusBar() && GetStatusBar()->IsShown());
}

// Reached only when no log view took the update first: Start and Stop need a view.
void CMainFrame::OnUpdateNoView(wxUpdateUIEvent& event) {
    event.Enable(false);
    event.Check(false);
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event) {
    // Each dropped file opens as its own document. wxDOC_SILENT uses the given path without asking
    // for one.
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        GetDocumentManager()->CreateDocument(event.GetFiles()[i], wxDOC_SILENT);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // The pass runs inside a window message: it stops after its current file and the frame
    // closes then, so no file is left half-imported (the progress window's Cancel cuts it shorter).
    if (g_pImportProgressDlg && event.CanVeto()) {
        // ClosePending sees this flag through CloseAfterPass and stops the pass after its current
        // file. ImportFiles then closes the frame later through CallAfter.
        m_bCloseAfterPass = true;
        SetStatusText(kStoppingAfterFileText);
        event.Veto();
        return;
    }
    // The log windows go first (their views stop their timers), then the frame itself.
    if (wxDocManager* manager = GetDocumentManager(); manager && !manager->Clear(!event.CanVeto())) {
        event.Veto();
        return;
    }
    // Once destroyed, the frame's destructor reports it to the application through
    // MainFrameDestroyed.
    Destroy();
}

void CMainFrame::OnWindowCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case ID_WINDOW_NEW:
        // Adds another view on the document of whichever view the manager finds usable. With no
        // view open, nothing happens.
        if (wxView* view = GetDocumentManager()->GetAnyUsableView()) {
            wxDocument* doc = view->GetDocument();
            doc->GetDocumentTemplate()->CreateView(doc);
        }
        break;
    case wxID_MDI_WINDOW_CASCADE: Cascade(); break;
    case wxID_MDI_WINDOW_TILE_HORZ: Tile(); break;
    case wxID_MDI_WINDOW_ARRANGE_ICONS: ArrangeIcons(); break;
    case wxID_MDI_WINDOW_NEXT: ActivateNext(); break;
    case wxID_MDI_WINDOW_PREV: ActivatePrevious(); break;
    // Unknown IDs are passed on to other handlers.
    default: event.Skip(); break;
    }
}

void CMainFrame::OnKeyStateTimer(wxTimerEvent&) {
    wxStatusBar* sb = GetStatusBar();
    // With the status bar hidden or missing, there is nothing to keep up to date.
    if (!sb || !sb->IsShown()) return;
    struct {
        int pane;
        wxKeyCode key;
        const char* text;
    } keys[] = {{kPaneCaps, WXK_CAPITAL, "CAP"}, {kPaneNum, WXK_NUMLOCK, "NUM"}, {kPaneScroll, WXK_SCROLL, "SCRL"}};
    for (const auto& k : keys) {
        wxString text = wxGetKeyState(k.key) ? k.text : "";
        // Only changed text is written, so the panes are not redrawn every half second when no key
        // state has changed.
        if (sb->GetStatusText(k.pane) != text) sb->SetStatusText(text, k.pane);
    }
}
