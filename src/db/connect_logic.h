#pragma once
// What the connect dialog does, apart from its window: the list of the product's data
// sources, the preselection, and the logon with its settings. The desktop dialog wraps it.
#include "db/data_source.h"
#include "db/dyna_database.h"

#include <memory>
#include <vector>

// Texts of the connect dialog's boxes (string numbers 1002, 1003, 1004).
inline constexpr int IDS_DB_LOGIN_MISSING = 1002;
inline constexpr int IDS_DB_CANCELLED = 1003;
inline constexpr int IDS_DB_LOGIN_FAILED = 1004;
inline constexpr char kDbLoginMissingText[] = "DB: User ID or password missing.";
inline constexpr char kDbCancelledText[] = "DB: Operation cancelled by user.";
inline constexpr char kDbLoginFailedText[] = "DB: Invalid user ID or password or system error. Please try again.";

// The box of a failed logon: text 1004 and, under it, the first line of the driver's message
// (left out when it holds the password).
CString LoginFailedText(const CString& driverMessage, const CString& password);

class CConnectDatabaseLogic {
public:
    // What a press of "Connect" leads to: the dialog stays, or ends with the Connect button's ID.
    enum Result : int { Stay = 0, Connected = 1000 };
    // The user ID and password edits take at most this many characters.
    static constexpr int kLoginTextLimit = 20;

    // Raises CMemoryException when no ODBC environment can be had.
    CConnectDatabaseLogic();
    virtual ~CConnectDatabaseLogic() = default;
    CConnectDatabaseLogic(const CConnectDatabaseLogic&) = delete;
    CConnectDatabaseLogic& operator=(const CConnectDatabaseLogic&) = delete;

    // Fills the list with the product's data sources and preselects the remembered one.
    void OnInitDialog();
    // Connects with the selection, user ID and password; shows a box and answers Stay on failure.
    int OnConnect();

    // The list in the order it shows.
    const std::vector<CString>& Entries() const { return m_entries; }
    // Index of the selected entry, -1 when none.
    int GetCurSel() const { return m_nCurSel; }
    // Selects an entry (-1: none) and takes its text as the selection.
    void SetCurSel(int index);

    // "SYBASE", "ORACLE" or "MICROSOFT JET" for a list entry.
    static CString DatabaseKind(const CString& entry);

    CString m_strSelection;
    CString m_strDbKind;
    CString m_strPassword;
    CString m_strUserId = "tarnwick";
    bool m_bQuickDictionaryLoad = false;
    CDataSource m_dataSources;
    // The connection after success; the caller takes it over.
    std::unique_ptr<CDynaDatabase> m_pDatabase;
    CString m_strDataSource;

protected:
    // Every data source of the driver manager, in its order; raises CDBException.
    virtual std::vector<CString> ListDataSources();
    virtual std::unique_ptr<CDynaDatabase> CreateDatabase();

private:
    std::vector<CString> m_entries;
    int m_nCurSel = -1;
};
