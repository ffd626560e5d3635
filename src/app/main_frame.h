#pragma once
// The main window: a multiple-document frame with the toolbar (Setup, Start, Stop),
// the status bar, the menus and the keyboard accelerators.
#include <wx/docmdi.h>
#include <wx/menu.h>
#include <wx/timer.h>

// Command numbers of the frame's own commands (menu numbers must stay below 0x7FFF).
inline constexpr int ID_VIEW_TOOLBAR = 20790;
inline constexpr int ID_VIEW_STATUS_BAR = 20791;
inline constexpr int ID_WINDOW_NEW = 20792;

class CMainFrame : public wxDocMDIParentFrame {
public:
    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // Toolbar, status bar, menu and accelerators; false when any cannot be made.
    bool CreateBars();

    // Menu 2 (no log open) and menu 3 (a log window is active).
    static wxMenuBar* CreateMenu2();
    static wxMenuBar* CreateMenu3();

    // Set while an Exit waits for the running import pass to stop after its current file.
    bool CloseAfterPass() const { return m_bCloseAfterPass; }

private:
    void OnHelp(wxCommandEvent& event);
    void OnViewToolbar(wxCommandEvent& event);
    void OnViewStatusBar(wxCommandEvent& event);
    void OnUpdateViewToolbar(wxUpdateUIEvent& event);
    void OnUpdateViewStatusBar(wxUpdateUIEvent& event);
    void OnUpdateNoView(wxUpdateUIEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnWindowCommand(wxCommandEvent& event);
    void OnKeyStateTimer(wxTimerEvent& event);

    wxTimer m_keyStateTimer;
    bool m_bCloseAfterPass = false;

    wxDECLARE_EVENT_TABLE();
};
