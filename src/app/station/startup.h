#pragma once
// Start-up steps that need no window: where the settings, help and log files are, the
// units letter, the export directory and its history folders.
#include "platform/types.h"

#include <optional>
#include <string>
#include <vector>

// The folder of the running program, ending in "/".
CString ExecutableDirectory();
// exeDir + "TARNWICK32.INI".
CString SettingsFilePath(const CString& exeDir);
// exeDir + "Manual.chm".
CString HelpFilePath(const CString& exeDir);

// "I" when the data source name contains "IMPERIAL" in any case, else "M".
CString UnitsLetter(const CString& dataSource);

// The export directory as the application keeps it: "/" appended when not empty.
CString ExportDirectoryMember(const CString& setting);
// Creates exportDir + "badfiles" and + "oldfiles"; failures (they exist) are ignored.
void CreateHistoryFolders(const CString& exportDir);

// What the program prints instead of starting when an argument begins with "-": no log path
// does (a log file named so is given as "./-name").
struct CommandLineUsage {
    std::string text;
    int exitCode;  // 0 when the usage was asked for ("--help", "-h")
};
std::optional<CommandLineUsage> UsageInsteadOfStart(const std::vector<std::string>& args);

// The arguments after the program's name, joined by blanks: the log path when not empty.
CString CommandLineText(const std::vector<std::string>& args);
// The log path: the command line when not empty, else home + "/ferrund.log".
CString LogFilePath(const CString& commandLine, const CString& homeDir);
// Makes sure the log file exists (opened and closed, or created empty). False on failure.
bool EnsureLogFile(const CString& path);

// Opens the help file with the desktop's viewer (xdg-open) when it exists; false otherwise.
bool LaunchHelpFile(const CString& helpPath);
