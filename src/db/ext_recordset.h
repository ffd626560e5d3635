#pragma once
// Base class of every table recordset: what the archive reader hands in, the hooks that
// table classes override, and the merge of one table section into its table.
#include "db/dyna_database.h"
#include "db/fixed_number.h"
#include "platform/archive.h"
#include "platform/odbc.h"

#include <string>
#include <vector>

// Number columns bind their text; an empty number is NULL, a fetched one loses its trailing zeros.
void RFX_Number(CFieldExchange* pFX, const char* column, CFixedNumber& value, int maxLength = 255,
                int columnType = SQL_VARCHAR, short scale = 0);
// A number column carried by the text binding (no trimming after a fetch).
void RFX_Text(CFieldExchange* pFX, const char* column, CFixedNumber& value, int maxLength = 255,
              int columnType = SQL_VARCHAR, short scale = 0);

class CDynaRecordset : public CRecordset {
public:
    using CRecordset::CRecordset;
};

// Long binary of the digital-curve classes: starts with an empty 16-byte block.
class CXYBinary : public CLongBinary {
public:
    CXYBinary();
    ~CXYBinary() override;
    void FreeData();
};

// Receives the status texts of a merge (the progress window's status line).
class IStatusSink {
public:
    virtual ~IStatusSink() = default;
    virtual void SetStatus(const CString& text) = 0;
};

class CExtRecordset : public CDynaRecordset {
public:
    explicit CExtRecordset(CDatabase* db);
    ~CExtRecordset() override = default;

    // Reads one export record (table classes).
    virtual void Serialize(CArchive& ar);

    bool Open(unsigned openType = useDefault, const char* sql = nullptr, unsigned options = 0) override;
    void AddNew() override;
    bool Update() override;
    void SetFieldNull(void* field, bool null = true) override;

    virtual CString GetColumnCaption(const CString& column);
    virtual CString GetNameText();
    virtual CString GetDescriptionText();
    virtual CString GetUWI();
    virtual CString GetWellName();
    virtual bool QueryHook();
    virtual void OnRecordImported(CArchive& ar);
    virtual bool AssignNewID();
    virtual void OnMoved();
    virtual void MoveRecord(long rows);
    virtual void OnNewRecord();
    virtual void ClearFields();
    virtual void BuildKeyFilter();
    virtual int GetImportMethod();
    // The import method the table classes that override GetImportMethod share: the one handed
    // in when it is 1 or more, else 2.
    int SharedImportMethod() const { return m_nImportMethod >= 1 ? m_nImportMethod : 2; }
    virtual bool ShouldInsert();
    // True where Serialize only fills the fields from the stream (no file written, no prompt, no
    // lookup, nothing a later record reads): an update section then reads a few records ahead.
    virtual bool ReadsAheadFreely() const { return false; }
    virtual bool SafeUpdate();

    // Reads the export fields of the columns [from, to) in binding order, each by its column's kind;
    // for the many records that are their columns in order.
    void ReadBoundFields(CArchive& ar, size_t from, size_t to);
    // Empties the columns [from, to): what a record of an older layout leaves out.
    void EmptyBoundFields(size_t from, size_t to);
    // Puts into every column a mark that no record's reading gives, and tells whether a column
    // still holds it: a record read over the marks that leaves none writes every column itself,
    // so the stored row's values are not needed for its edit.
    void MarkFieldsUnread();
    bool AnyFieldUnread() const;

    // The merge of one table section (its fields after the table name).
    bool ImportTable(CArchive& ar, IStatusSink* status, bool quiet, CString* error);

    // Version of the file being read against a literal, by the table sets' rules.
    bool CompareVersion(const CString& literal, const CString& op) const;
    void ParseVersion(int* p1, int* p2, int* p3, int* p4, const CString* text = nullptr) const;

    // Date clause rewriting and timestamp checks.
    void AdaptDateClause(CString& statement);
    void JetDatesToBetween(CString& statement);
    static CString ToOracleDate(const CString& date);
    static bool ValidateTimestamp(TIMESTAMP_STRUCT* ts);

    // Embedded files.
    static bool LoadFileBytes(CByteArray& bytes, const CString& path);
    bool SaveFileBytes(CByteArray& bytes, const CString& path);
    static bool SameBytes(const CByteArray& a, const CByteArray& b);

    int m_nImportMethod = -1;
    CString m_strDbKind;
    CFilter m_strKeyFilter;
    CString m_strVersion;
    CString m_strUWI;
    CString m_strWellUWI;
    CString m_strWellName;
    CString m_strLogName;
    // The section's own name when it differs from the table (an older alias); its delete may name it.
    CString m_strSectionName;
    bool m_bSaveRecord = false;
    bool m_bReplaceAnswer = false;
    bool m_bSuppressOnMoved = false;
    bool m_bBindLongBinary = true;
};
