#pragma once
// Command and control numbers, and the program's fixed texts.

// Commands (menus, toolbar, accelerators); the toolkit takes menu numbers below 0x7FFF only.
inline constexpr int ID_IMPORT_START = 20771;
inline constexpr int ID_IMPORT_STOP = 20772;
inline constexpr int ID_OPTIONS_SETUP = 20773;
inline constexpr int ID_FILE_SHRINK_LOG = 20775;
// Help commands besides F1 and Shift+F1; each opens the manual.
inline constexpr int ID_HELP_FINDER = 20776;
inline constexpr int ID_HELP_USING = 20777;
inline constexpr int ID_DEFAULT_HELP = 20778;

// The log view's import timer.
inline constexpr int IDT_IMPORT_TIMER = 103;
inline constexpr int kImportTimerPeriodMs = 60000;

// Connect dialog (104).
inline constexpr int IDC_CONNECT = 1000;
inline constexpr int IDC_DATA_SOURCES = 1007;
inline constexpr int IDC_USER_ID = 1010;
inline constexpr int IDC_PASSWORD = 1011;
inline constexpr int IDC_CHANGE_PASSWORD = 3;
inline constexpr int IDC_QUICK_DICTIONARY = 10502;
inline constexpr int IDC_BACKUP_DATABASE = 10503;

// Setup dialog (102).
inline constexpr int IDC_EXPORT_DIR = 1001;
inline constexpr int IDC_SETUP_PASSWORD1 = 1003;
inline constexpr int IDC_SETUP_PASSWORD2 = 1004;
inline constexpr int IDC_SETUP_PASSWORD3 = 1005;
inline constexpr int IDC_IMPORT_INTERVAL = 1006;
inline constexpr int IDC_FILE_HISTORY = 1007;

// About box (105).
inline constexpr int IDC_ABOUT_TITLE = 10542;

// Progress window (10400).
inline constexpr int IDC_PROGRESS_MESSAGE = 1041;
inline constexpr int IDC_PROGRESS_STATUS = 1000;
inline constexpr int IDC_PROGRESS_STATUS_LINE = 10603;

inline constexpr char kAppTitle[] = "Draven*Holt Ferrund 2018";
inline constexpr char kSettingsFileName[] = "TARNWICK32.INI";
inline constexpr char kHelpFileName[] = "Manual.chm";
inline constexpr char kLogFileName[] = "ferrund.log";

inline constexpr char kFailedToConnectText[] = "Failed to connect to database.";
inline constexpr char kLogCreationErrorText[] = "Log file creation error.";
inline constexpr char kFailedToLaunchHelpText[] = "Failed to launch help.";
inline constexpr char kIdleStatusText[] = "For Help, press F1";
// The status bar when the last log window is asked to close, and while a close waits for a pass.
inline constexpr char kLastLogWindowText[] =
    "The log window stays open while the station runs; use File > Exit to end it.";
inline constexpr char kStoppingAfterFileText[] = "Stopping after the current file...";
inline constexpr char kShrinkLogPrompt[] = "Delete log history except the most recent 100 entries.";
inline constexpr char kProgressTitle[] = "Importing...";
inline constexpr char kProgressCaption[] = "Job in progress...";
