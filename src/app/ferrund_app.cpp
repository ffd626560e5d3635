/*
 * Runs start-up from OnInit through InitInstance: single-instance lock, leftover temporary
 * folders, settings file, the connect dialog, a database version check, the setup values and the
 * main window. A refusal on that path leaves a quit code that OnRun returns without entering the
 * event loop. While running, a timer polls for raise requests from a second start, and menu
 * commands open About and Setup. On exit CloseStation closes the documents, destroys the frame,
 * parks the document manager rather than deleting it, and drops the connection and the instance
 * lock.
 */
#include "app/ferrund_app.h"

#include "app/about_dlg.h"
#include "app/connect_dlg.h"
#include "app/ferrund_doc.h"
#include "app/ferrund_view.h"
#include "app/main_frame.h"
#include "app/progress_dlg.h"
#include "app/setup_dlg.h"
#include "app/station/resource.h"
#include "app/station/startup.h"
#include "db/system_setup.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "platform/temp_dir.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/image.h>

wxBEGIN_EVENT_TABLE(CFerrundApp, wxApp)
    EVT_MENU(wxID_ABOUT, CFerrundApp::OnAppAbout)
    EVT_MENU(ID_OPTIONS_SETUP, CFerrundApp::OnSetup)
wxEND_EVENT_TABLE()

CFerrundApp& FerrundApp() { return *static_cast<CFerrundApp*>(wxApp::GetInstance()); }

// Collects the executable's folder, the runtime folder (with a reason when there is none) and the
// arguments after the program name.
StartupEnvironment StartupEnvironment::FromSystem(int argc, char** argv) {
    StartupEnvironment env;
    env.exeDir = ExecutableDirectory();
    env.runtimeDir = CSingleInstance::RuntimeDirectory(&env.runtimeDirProblem);
    for (int i = 1; i < argc; ++i) env.args.emplace_back(argv[i]);
    return env;
}

CFerrundApp::CFerrundApp() {
    SetAppName("ferrund");
    SetAppDisplayName(kAppTitle);
    // A fresh id lets the binding below react to this timer alone.
    m_instanceTimer.SetOwner(this, wxWindow::NewControlId());
    Bind(wxEVT_TIMER, &CFerrundApp::OnInstanceTimer, this, m_instanceTimer.GetId());
}

CFerrundApp::~CFerrundApp() {
    // Only the handler this object installed is cleared.
    if (GetMessageBoxHandler() == &m_msgbox) SetMessageBoxHandler(nullptr);
    SetQuitHandler(nullptr);
}

bool CFerrundApp::OnInit() {
    // The command line is the log path; nothing else is parsed from it.
    std::vector<std::string> copies;
    // Owned copies keep the char* pointers valid for the whole FromSystem call.
    for (int i = 0; i < argc; ++i) copies.push_back(FromWx(argv[i]));
    std::vector<char*> ptrs;
    for (auto& s : copies) ptrs.push_back(s.data());
    StartupEnvironment env = StartupEnvironment::FromSystem(static_cast<int>(ptrs.size()), ptrs.data());
    if (!GetMessageBoxHandler()) SetMessageBoxHandler(&m_msgbox);
    // A failed start with no code yet becomes 1; a code already set stays, so a second instance
    // quits with 0.
    if (!InitInstance(env) && m_nQuitCode < 0) m_nQuitCode = 1;
    // The loop runs only when start-up got as far as the main window.
    return true;
}

int CFerrundApp::OnRun() {
    // Zero or more means start-up asked to quit; InitInstance sets -1 to mean run the loop.
    if (m_nQuitCode >= 0) return m_nQuitCode;
    return wxApp::OnRun();
}

int CFerrundApp::OnExit() {
    // The loop ends once the main window is gone; what is left is the connection.
    CloseStation();
    return wxApp::OnExit();
}

void CFerrundApp::RequestQuit(int code) {
    m_nQuitCode = code;
    // Before the loop starts this only records the code, which OnRun then returns.
    if (IsMainLoopRunning()) ExitMainLoop();
}

bool CFerrundApp::PreventSecondInstance() {
    // Without a runtime folder no lock can be taken; the user sees the reason and the start ends
    // with 1.
    if (m_env.runtimeDir.empty()) {
        AfxMessageBox(m_env.runtimeDirProblem, MB_OK | MB_ICONERROR);
        return false;
    }
    m_pInstance = std::make_unique<CSingleInstance>(m_env.runtimeDir);
    if (m_pInstance->Acquire()) {
        // The first instance polls every 250 ms for raise requests; a later one asks it to raise,
        // then gives up its handle.
        m_instanceTimer.Start(250);
        return true;
    }
    m_pInstance->AskFirstToRaise();
    m_pInstance.reset();
    return false;
}

void CFerrundApp::OnInstanceTimer(wxTimerEvent&) {
    if (m_pInstance && m_pInstance->TakeRaiseRequests()) {
        ++m_nRaiseRequests;
        RaiseMainWindow();
    }
}

void CFerrundApp::RaiseMainWindow() {
    // Kept so the loop below does not raise the frame a second time.
    wxWindow* top = m_pMainFrame;
    if (m_pMainFrame) {
        if (m_pMainFrame->IsIconized()) m_pMainFrame->Iconize(false);
        m_pMainFrame->Show();
        m_pMainFrame->Raise();
    }
    // The window the user last worked in (a dialog over the frame, or the connect dialog) comes last.
    for (wxWindow* w : wxTopLevelWindows) {
        if (w != top && w->IsShown() && wxDynamicCast(w, wxDialog)) w->Raise();
    }
}

// The lock comes first so a second start changes nothing; the profile path is set before its first
// write, and the database is connected before its version is checked.
bool CFerrundApp::InitInstance(const StartupEnvironment& env) {
    m_pRetiredDocManager.reset();
    m_env = env;
    m_nQuitCode = -1;
    SetQuitHandler([this](int code) { RequestQuit(code); });

    if (!PreventSecondInstance()) {
        m_nQuitCode = m_env.runtimeDir.empty() ? 1 : 0;
        return false;
    }
    // A run killed during an import left its expanded export in clear; folders of live runs stay.
    tempdir::RemoveLeftTempDirs();

    m_strExeDir = env.exeDir;
    AppProfile().SetPath(SettingsFilePath(m_strExeDir));
    // A failed write is reported, but start-up goes on.
    if (!AppProfile().WriteProfileString("General", "Printer Settings Path", m_strExeDir))
        AfxMessageBox(AppProfile().LastError(), MB_OK | MB_ICONEXCLAMATION);
    m_strHelpPath = HelpFilePath(m_strExeDir);

    {
        CConnectDatabaseDlg dlg(nullptr);
        if (dlg.ShowModal() != IDC_CONNECT) {
            AfxMessageBox(kFailedToConnectText, MB_OK | MB_ICONERROR);
            PostQuitMessage(0);
            return true;
        }
        // The connection and logon values move out before the dialog is destroyed at the end of
        // this block.
        m_pDatabase = std::move(dlg.m_pDatabase);
        m_strDataSource = dlg.m_strDataSource;
        m_strDbKind = dlg.m_strDbKind;
        m_strUserId = dlg.m_strUserId;
        m_strDbPassword = dlg.m_strPassword;
    }
    m_strUnits = UnitsLetter(m_strDataSource);

    // A thrown error is shown as a security error; either way start-up stops.
    try {
        if (!CheckDatabaseVersion(m_pDatabase.get())) return false;
    } catch (const CException& e) {
        TaskModalMessageBox(nullptr, e.what(), "Security Error", MB_OK | MB_ICONERROR);
        return false;
    }

    if (!LoadSetup()) return false;
    return OpenMainWindow();
}

bool CFerrundApp::LoadSetup() {
    CSetupDlg setup;
    setup.LoadSettings();
    // A bad export folder stops start-up, telling the user the reason and which settings file to
    // edit.
    if (auto problem = ExportDirectoryProblem(setup.m_strExportDir)) {
        AfxMessageBox(*problem + "\nSet \"Export File Directory\" in section \"" + kSetupSection + "\" of \"" +
                          AppProfile().GetPath() + "\".",
                      MB_OK | MB_ICONERROR);
        return false;
    }
    ApplySetup(setup);
    return true;
}

void CFerrundApp::ApplySetup(const CSetupDlg& setup) {
    // Runs at start-up and after Setup OK, so a changed export folder gets its history folders as
    // well.
    m_strExportDir = ExportDirectoryMember(setup.m_strExportDir);
    CreateHistoryFolders(m_strExportDir);
    m_strPassword1 = setup.m_strPassword1;
    m_strPassword2 = setup.m_strPassword2;
    m_strPassword3 = setup.m_strPassword3;
    m_nImportInterval = setup.m_nImportInterval;
    m_nFileHistory = setup.m_nFileHistory;
}

bool CFerrundApp::OpenMainWindow() {
    // The PNG handler is added only when none is registered yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    m_pDocManager = new wxDocManager;
    new wxDocTemplate(m_pDocManager, "Ferrund Files (*.log)", "*.log", "", "log", "Ferrund.Document", "Ferrund View",
                      wxCLASSINFO(CFerrundDoc), wxCLASSINFO(CFerrundView));

    m_pMainFrame = new CMainFrame(m_pDocManager);
    // Without the bars the frame is destroyed and start-up fails.
    if (!m_pMainFrame->CreateBars()) {
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
        return false;
    }
    SetTopWindow(m_pMainFrame);

    m_strLogPath = LogFilePath(CommandLineText(m_env.args), ReadHomeDirectory());
    // A log that cannot be created is reported, and the document is opened all the same.
    if (!EnsureLogFile(m_strLogPath)) TaskModalMessageBox(nullptr, kLogCreationErrorText, "", MB_OK);
    m_pDocManager->CreateDocument(ToWx(m_strLogPath), wxDOC_SILENT);

    m_pMainFrame->DragAcceptFiles(true);
    // Without a window manager nothing maximises; fill the screen all the same.
    wxDisplay display(m_pMainFrame);
    m_pMainFrame->SetSize(display.GetClientArea());
    m_pMainFrame->Maximize(true);
    m_pMainFrame->Show(true);
    m_pMainFrame->Update();
    return true;
}

void CFerrundApp::CloseStation() {
    // Stopped first so no raise request arrives during teardown.
    m_instanceTimer.Stop();
    if (m_pDocManager) {
        m_pDocManager->CloseDocuments(true);
    }
    if (m_pMainFrame) {
        // Destroyed at the next idle time; until then its events still pass through the manager.
        m_pMainFrame->Destroy();
        m_pMainFrame = nullptr;
    }
    if (m_pDocManager) {
        // InitInstance releases the parked manager when it runs again.
        m_pRetiredDocManager.reset(m_pDocManager);
        m_pDocManager = nullptr;
    }
    m_pDatabase.reset();
    m_pInstance.reset();
}

void CFerrundApp::MainFrameDestroyed(CMainFrame* frame) {
    // Clears the pointer only when it still names the frame given.
    if (m_pMainFrame == frame) m_pMainFrame = nullptr;
}

void CFerrundApp::WinHelp() {
    wxBusyCursor wait;
    if (!LaunchHelpFile(m_strHelpPath)) AfxMessageBox(kFailedToLaunchHelpText, MB_OK | MB_ICONEXCLAMATION);
}

void CFerrundApp::OnAppAbout(wxCommandEvent&) {
    CAboutNewDlg dlg(nullptr);
    dlg.ShowModal();
}

void CFerrundApp::OnSetup(wxCommandEvent&) {
    CSetupDlg dlg;
    // Settings change only when the dialog is created and closed with OK.
    if (!dlg.CreateWindow(nullptr) || dlg.ShowModal() != wxID_OK) return;
    ApplySetup(dlg);
}
