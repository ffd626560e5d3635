#include "db/connect_logic.h"

#include "platform/msgbox.h"
#include "platform/settings.h"

#include <algorithm>
#include <cctype>

namespace {
const char kSection[] = "General";

int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// Overwrites a text that held the password before it is given back.
void Wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

struct WipeOnExit {
    std::string& s;
    ~WipeOnExit() { Wipe(s); }
};
}  // namespace

CString LoginFailedText(const CString& driverMessage, const CString& password) {
    CString line = driverMessage.substr(0, driverMessage.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // A wrong password, a stopped server and a missing driver look alike without the driver's
    // own words; a line that repeats the password is left out rather than shown.
    if (line.empty() || (!password.empty() && Contains(line, password))) return kDbLoginFailedText;
    return CString(kDbLoginFailedText) + "\n" + line;
}

CConnectDatabaseLogic::CConnectDatabaseLogic() = default;

std::vector<CString> CConnectDatabaseLogic::ListDataSources() {
    std::vector<CString> out;
    CString entry;
    for (bool more = m_dataSources.GetFirstDataSource(entry); more; more = m_dataSources.GetNextDataSource(entry))
        out.push_back(entry);
    return out;
}

std::unique_ptr<CDynaDatabase> CConnectDatabaseLogic::CreateDatabase() { return std::make_unique<CDynaDatabase>(); }

void CConnectDatabaseLogic::OnInitDialog() {
    m_entries.clear();
    m_nCurSel = -1;
    std::vector<CString> all;
    try {
        all = ListDataSources();
    } catch (const CDBException& e) {
        // The user can still cancel; an empty list only lets them do that.
        AfxMessageBox("DB: The ODBC data sources cannot be listed.\n" + e.m_strError, MB_OK | MB_ICONERROR);
    }
    for (const CString& entry : all) {
        if (!Contains(ToUpper(entry), "TARNWICK")) continue;
        // Kept in order without regard to case, as a sorted list box keeps it; equal ones stay in listing order.
        auto pos = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                    [](const CString& a, const CString& b) { return CompareNoCase(a, b) < 0; });
        m_entries.insert(pos, entry);
    }

    CString remembered = AppProfile().GetProfileString(kSection, "Database Name", "");
    int sel = -1;
    if (!remembered.empty()) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (StartsWithNoCase(m_entries[i], remembered)) {
                sel = static_cast<int>(i);
                break;
            }
        }
    }
    if (sel < 0 && !m_entries.empty()) sel = 0;
    SetCurSel(sel);
}

void CConnectDatabaseLogic::SetCurSel(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        m_nCurSel = -1;
        m_strSelection.clear();
        return;
    }
    m_nCurSel = index;
    m_strSelection = m_entries[static_cast<size_t>(index)];
}

CString CConnectDatabaseLogic::DatabaseKind(const CString& entry) {
    CString upper = ToUpper(entry);
    if (Contains(upper, "SYBASE")) return "SYBASE";
    if (Contains(upper, "ORACLE")) return "ORACLE";
    return "MICROSOFT JET";
}

int CConnectDatabaseLogic::OnConnect() {
    if (m_strSelection.empty() || m_strUserId.empty() || m_strPassword.empty()) {
        AfxMessageBox(kDbLoginMissingText, MB_OK | MB_ICONEXCLAMATION);
        return Stay;
    }
    size_t paren = m_strSelection.find('(');
    if (paren == std::string::npos) return Stay;
    // The blank before " (" goes with it.
    m_strDataSource = m_strSelection.substr(0, paren == 0 ? 0 : paren - 1);
    m_strDbKind = DatabaseKind(m_strSelection);

    // Quoted, so that a ";" in the user ID or password cannot add attributes of its own.
    std::string connect = "ODBC;UID=" + OdbcQuoteValue(m_strUserId) + ";PWD=" + OdbcQuoteValue(m_strPassword);
    WipeOnExit wipe{connect};

    m_pDatabase = CreateDatabase();
    const bool jet = m_strDbKind == "MICROSOFT JET";
    const bool oracle = m_strDbKind == "ORACLE";
    m_pDatabase->m_bDynaset = AppProfile().GetProfileString(kSection, "Dynaset", jet ? "y" : "n") == "y";
    const bool cursorLib = AppProfile().GetProfileString(kSection, "CursorLib", oracle ? "y" : "n") == "y";
    m_pDatabase->m_dwLoginTimeout = 30;

    try {
        if (!m_pDatabase->Open(m_strDataSource, false, false, connect, cursorLib)) {
            m_pDatabase.reset();
            AfxMessageBox(kDbCancelledText, MB_OK | MB_ICONEXCLAMATION);
            return Stay;
        }
        Wipe(connect);
        // Remembering the choice may fail (a read-only settings file): said, and the logon holds.
        if (!AppProfile().WriteProfileStrings(kSection, {{"Database Name", m_strSelection},
                                                         {"Quick Dictionary Load", m_bQuickDictionaryLoad ? "y" : "n"}}))
            AfxMessageBox(AppProfile().LastError(), MB_OK | MB_ICONEXCLAMATION);
        m_strSelection = ToUpper(m_strSelection);
        return Connected;
    } catch (const CException& e) {
        m_pDatabase.reset();
        AfxMessageBox(LoginFailedText(e.what(), m_strPassword), MB_OK | MB_ICONEXCLAMATION);
        return Stay;
    }
}
