#pragma once
// The import settings of section "Ferrund Settings": loading, saving, the scrambled
// passwords and the setup dialog's input checks, apart from the dialog's window.
#include "platform/settings.h"
#include "platform/types.h"

#include <optional>

inline constexpr char kSetupSection[] = "Ferrund Settings";
inline constexpr unsigned char kPasswordConstant1 = 0x1D;
inline constexpr unsigned char kPasswordConstant2 = 0x35;
inline constexpr unsigned char kPasswordConstant3 = 0x4B;
inline constexpr size_t kSetupPasswordLimit = 20;
inline constexpr char kExportDirEmptyText[] = "No export file directory is set: enter the folder the export files arrive in.";

// DefaultHomeDirectory and ReadHomeDirectory live with the settings file.

class CSetupSettings {
public:
    virtual ~CSetupSettings() = default;

    void LoadSettings();
    // False when the settings file refuses the write (AppProfile().LastError() says why);
    // the values then hold for this run only.
    bool SaveSettings() const;

    // Adds the constant to every byte, modulo 256. The stored form writes bytes that an
    // INI line cannot carry (controls, blanks, non-ASCII, backslash) as "\xHH".
    static CString ScramblePassword(const CString& text, unsigned char constant);
    static CString UnscramblePassword(const CString& stored, unsigned char constant);

    CString m_strHomeDir;
    CString m_strExportDir;
    CString m_strPassword1;
    CString m_strPassword2;
    CString m_strPassword3;
    int m_nImportInterval = 0;
    int m_nFileHistory = 0;
};

// The texts of the setup dialog's fields, as typed.
struct SetupFields {
    CString exportDir;
    CString password1, password2, password3;
    CString importInterval;
    CString fileHistory;
};

// A refused field: its control number and the text to show.
struct SetupProblem {
    int control;
    CString text;
};

// Why an export directory setting cannot be used: it is empty, or names no existing folder.
// Nothing when it can.
std::optional<CString> ExportDirectoryProblem(const CString& setting);

// Checks the fields in the dialog's order and, when all pass, fills the settings.
std::optional<SetupProblem> ValidateSetup(const SetupFields& fields, CSetupSettings& out);

// An integer as the dialog accepts it: blanks around, an optional sign, digits.
std::optional<int> ParseDialogInteger(const CString& text);
