/*
 * Reads and writes the setup values of one settings section and checks what the setup dialog's
 * fields hold before they are taken. The three passwords are kept scrambled on disk: SaveSettings
 * scrambles each with its own constant and LoadSettings unscrambles it with the same one, so a
 * pair must always use matching constants. ValidateSetup copies fields into a CSetupSettings only
 * after every check passes, and the caller then saves it.
 */
#include "app/station/setup_settings.h"

#include "app/station/resource.h"
#include "platform/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void CSetupSettings::LoadSettings() {
    CProfile& p = AppProfile();
    m_strHomeDir = ReadHomeDirectory();
    m_strExportDir = p.GetProfileString(kSetupSection, "Export File Directory", m_strHomeDir);
    // An export directory equal to the home directory, which is also the default when none is
    // stored, becomes its "Export" subfolder; e.g. "/srv/st/" gives "/srv/st/Export", and
    // "/srv/st" gives the same.
    if (m_strExportDir == m_strHomeDir) m_strExportDir += m_strHomeDir.back() == '/' ? "Export" : "/Export";
    m_strPassword1 = UnscramblePassword(p.GetProfileString(kSetupSection, "Password1", ""), kPasswordConstant1);
    m_strPassword2 = UnscramblePassword(p.GetProfileString(kSetupSection, "Password2", ""), kPasswordConstant2);
    m_strPassword3 = UnscramblePassword(p.GetProfileString(kSetupSection, "Password3", ""), kPasswordConstant3);
    m_nImportInterval = p.GetProfileInt(kSetupSection, "Import Interval", 5);
    m_nFileHistory = p.GetProfileInt(kSetupSection, "File History", 7);
}

bool CSetupSettings::SaveSettings() const {
    // One write for all of them, so a refusing file is reported once.
    return AppProfile().WriteProfileStrings(
        kSetupSection, {{"Export File Directory", m_strExportDir},
                        {"Password1", ScramblePassword(m_strPassword1, kPasswordConstant1)},
                        {"Password2", ScramblePassword(m_strPassword2, kPasswordConstant2)},
                        {"Password3", ScramblePassword(m_strPassword3, kPasswordConstant3)},
                        {"Import Interval", std::to_string(m_nImportInterval)},
                        {"File History", std::to_string(m_nFileHistory)}});
}

CString CSetupSettings::ScramblePassword(const CString& text, unsigned char constant) {
    CString out;
    for (unsigned char c : text) {
        // The sum wraps modulo 256; e.g. byte 0xF0 with constant 0x1D gives 0x0D, a control byte,
        // so it is written as "\x0D".
        unsigned char s = static_cast<unsigned char>(c + constant);
        if (s > 0x20 && s < 0x7F && s != '\\') {
            out += static_cast<char>(s);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", s);
            out += hex;
        }
    }
    return out;
}

CString CSetupSettings::UnscramblePassword(const CString& stored, unsigned char constant) {
    auto hexValue = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
    };
    CString out;
    for (size_t i = 0; i < stored.size(); ++i) {
        unsigned char s = static_cast<unsigned char>(stored[i]);
        // An escape counts only when all four characters "\xHH" are present with two hex digits;
        // otherwise the backslash is unscrambled as an ordinary byte, one character at a time.
        if (s == '\\' && i + 3 < stored.size() && stored[i + 1] == 'x' && hexValue(stored[i + 2]) >= 0 &&
            hexValue(stored[i + 3]) >= 0) {
            s = static_cast<unsigned char>(hexValue(stored[i + 2]) * 16 + hexValue(stored[i + 3]));
            i += 3;
        }
        out += static_cast<char>(static_cast<unsigned char>(s - constant));
    }
    return out;
}

std::optional<int> ParseDialogInteger(const CString& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    size_t e = text.find_last_not_of(" \t");
    std::string t = text.substr(b, e - b + 1);
    // t is never empty here, because b found a non-blank; a lone sign such as " - " leaves nothing
    // after it and is refused.
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i >= t.size()) return std::nullopt;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return std::nullopt;
    errno = 0;
    // The digits are checked above, so strtol consumes all of t; e.g. " +42 " gives 42, while
    // "12a" or "4 2" were refused before reaching here.
    long v = std::strtol(t.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<CString> ExportDirectoryProblem(const CString& setting) {
    if (setting.empty()) return CString(kExportDirEmptyText);
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is accepted.
    if (::stat(setting.c_str(), &st) != 0) return "The export file directory \"" + setting + "\" does not exist.";
    if (!S_ISDIR(st.st_mode)) return "The export file directory \"" + setting + "\" is not a folder.";
    return std::nullopt;
}

std::optional<SetupProblem> ValidateSetup(const SetupFields& fields, CSetupSettings& out) {
    // Checks run in dialog order and stop at the first problem, so only one field is reported at a
    // time.
    if (auto problem = ExportDirectoryProblem(fields.exportDir)) return SetupProblem{IDC_EXPORT_DIR, *problem};
    const CString tooLong = "Enter no more than " + std::to_string(kSetupPasswordLimit) + " characters.";
    struct {
        int control;
        const CString& text;
    } passwords[] = {{IDC_SETUP_PASSWORD1, fields.password1},
                     {IDC_SETUP_PASSWORD2, fields.password2},
                     {IDC_SETUP_PASSWORD3, fields.password3}};
    for (const auto& p : passwords)
        if (Utf8Length(p.text) > kSetupPasswordLimit) return SetupProblem{p.control, tooLong};

    auto ranged = [](int control, const CString& text, int lo, int hi, int& value) -> std::optional<SetupProblem> {
        std::optional<int> v = ParseDialogInteger(text);
        if (!v) return SetupProblem{control, "Enter an integer."};
        if (*v < lo || *v > hi)
            return SetupProblem{control,
                                "Enter an integer between " + std::to_string(lo) + " and " + std::to_string(hi) + "."};
        value = *v;
        return std::nullopt;
    };
    // Interval must be 1 to 120 and history 0 to 30; e.g. "0" for the interval gives "Enter an
    // integer between 1 and 120.".
    int interval = 0, history = 0;
    if (auto p = ranged(IDC_IMPORT_INTERVAL, fields.importInterval, 1, 120, interval)) return p;
    if (auto p = ranged(IDC_FILE_HISTORY, fields.fileHistory, 0, 30, history)) return p;

    // out changes only here, after every check has passed, so a refused dialog leaves the settings
    // as they were.
    out.m_strExportDir = fields.exportDir;
    out.m_strPassword1 = fields.password1;
    out.m_strPassword2 = fields.password2;
    out.m_strPassword3 = fields.password3;
    out.m_nImportInterval = interval;
    out.m_nFileHistory = history;
    return std::nullopt;
}
