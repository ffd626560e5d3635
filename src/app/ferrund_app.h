#pragma once
// The application object: start-up, the connection and settings for the whole run,
// the single-instance guard, help, About and Setup.
#include "app/station/single_instance.h"
#include "app/station/station.h"
#include "app/wx_support.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CSetupDlg;

// Where start-up looks for things; the real program takes them from the system, tests set their own.
struct StartupEnvironment {
    CString exeDir;                 // folder of the settings and help files, ending in "/"
    CString runtimeDir;             // folder of the single-instance lock
    CString runtimeDirProblem;      // why no folder could be had for it (runtimeDir is then empty)
    std::vector<std::string> args;  // the command line after the program's name
    static StartupEnvironment FromSystem(int argc, char** argv);
};

class CFerrundApp : public wxApp, public CStation {
public:
    CFerrundApp();
    ~CFerrundApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // The start-up sequence; false ends the program.
    bool InitInstance(const StartupEnvironment& env);
    // True when no other instance runs; otherwise the first one is asked to come to the front.
    bool PreventSecondInstance();
    // Closes the documents, the main window (when it is still there) and the connection.
    void CloseStation();
    // The main window tells the application it is gone, so nothing uses it afterwards.
    void MainFrameDestroyed(CMainFrame* frame);

    // Opens the help file beside the program, or says it cannot.
    void WinHelp();
    void OnAppAbout(wxCommandEvent& event);
    void OnSetup(wxCommandEvent& event);

    // Brings the main window (and any dialog over it) to the front.
    void RaiseMainWindow();

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    wxDocManager* DocManager() const { return m_pDocManager; }
    const CString& HelpPath() const { return m_strHelpPath; }
    const CString& LogPath() const { return m_strLogPath; }
    // The exit code asked for by PostQuitMessage, or -1.
    int QuitCode() const { return m_nQuitCode; }
    int RaiseRequests() const { return m_nRaiseRequests; }

private:
    // The setup's export folder and settings; false when the folder is unusable (after saying so).
    bool LoadSetup();
    // The setup's folder (its history folders made) and settings, as the station's own.
    void ApplySetup(const CSetupDlg& setup);
    // The frame with its log document, shown.
    bool OpenMainWindow();
    void OnInstanceTimer(wxTimerEvent& event);
    void RequestQuit(int code);

    StartupEnvironment m_env;
    CWxMessageBox m_msgbox;
    std::unique_ptr<CSingleInstance> m_pInstance;
    wxTimer m_instanceTimer;
    wxDocManager* m_pDocManager = nullptr;
    // The manager of a closed station lives on until its frame is surely gone.
    std::unique_ptr<wxDocManager> m_pRetiredDocManager;
    CMainFrame* m_pMainFrame = nullptr;
    CString m_strExeDir;
    CString m_strHelpPath;
    CString m_strLogPath;
    int m_nQuitCode = -1;
    int m_nRaiseRequests = 0;

    wxDECLARE_EVENT_TABLE();
};

// The running application (the station's AfxGetApp).
CFerrundApp& FerrundApp();
