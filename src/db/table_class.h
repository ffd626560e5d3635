#pragma once
// The table-class pattern: a class lists its columns once, as
//
//   #define CWELL2_COLUMNS(COL) COL(TEXT, UWI, 255, "")   (one COL(...) per column, continued lines)
//
//   class CWell2Set : public CExtRecordset {
//   public:
//       FERRUND_TABLE("TQ_WELL_2", CWELL2_COLUMNS)
//       explicit CWell2Set(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }
//   };
//   FERRUND_REGISTER_TABLE(CWell2Set)   // in the .cpp
//
// and its members (m_ + column name), their initial values and decimals, m_nFields and the
// column binding in DoFieldExchange all come from that one list. The schema and the checks
// read the columns back through DoFieldExchange.
//
// Kinds and the third value: TEXT (bound width), NUMBER (decimals), NUMTEXT (a number carried
// by the text binding; decimals), DATE, LONGBIN, XYBIN (size unused). The fourth value is the
// initial value: a text for TEXT, a number for NUMBER/NUMTEXT ("" = empty), "today" for DATE.
#include "db/ext_recordset.h"
#include "db/table_registry.h"

#define FERRUND_TYPE_TEXT CString
#define FERRUND_TYPE_NUMBER CFixedNumber
#define FERRUND_TYPE_NUMTEXT CFixedNumber
#define FERRUND_TYPE_DATE TIMESTAMP_STRUCT
#define FERRUND_TYPE_LONGBIN CLongBinary
#define FERRUND_TYPE_XYBIN CXYBinary

#define FERRUND_BIND_TEXT(name, size) RFX_Text(pFX, #name, m_##name, size);
#define FERRUND_BIND_NUMBER(name, size) RFX_Number(pFX, #name, m_##name);
#define FERRUND_BIND_NUMTEXT(name, size) RFX_Text(pFX, #name, m_##name);
#define FERRUND_BIND_DATE(name, size) RFX_Date(pFX, #name, m_##name);
#define FERRUND_BIND_LONGBIN(name, size) RFX_LongBinary(pFX, #name, m_##name, 16384);
#define FERRUND_BIND_XYBIN(name, size) RFX_LongBinary(pFX, #name, m_##name, 16384);

#define FERRUND_INIT_TEXT(name, size, init) m_##name = init;
#define FERRUND_INIT_NUMBER(name, size, init) ::FerrundInitNumber(m_##name, size, init);
#define FERRUND_INIT_NUMTEXT(name, size, init) ::FerrundInitNumber(m_##name, size, init);
#define FERRUND_INIT_DATE(name, size, init) ::FerrundInitDate(m_##name, init);
#define FERRUND_INIT_LONGBIN(name, size, init)
#define FERRUND_INIT_XYBIN(name, size, init)

#define FERRUND_COLUMN_MEMBER(kind, name, size, init) FERRUND_TYPE_##kind m_##name{};
#define FERRUND_COLUMN_BIND(kind, name, size, init) FERRUND_BIND_##kind(name, size)
#define FERRUND_COLUMN_INIT(kind, name, size, init) FERRUND_INIT_##kind(name, size, init) ++m_nFields;

#define FERRUND_TABLE(table, COLUMNS)                                           \
    static constexpr const char* kTableName = table;                            \
    COLUMNS(FERRUND_COLUMN_MEMBER)                                              \
    void InitColumns() {                                                        \
        m_nFields = 0;                                                          \
        COLUMNS(FERRUND_COLUMN_INIT)                                            \
    }                                                                           \
    void DoFieldExchange(CFieldExchange* pFX) override {                        \
        pFX->SetFieldType(CFieldExchange::outputColumn);                        \
        COLUMNS(FERRUND_COLUMN_BIND)                                            \
    }                                                                           \
    CString GetDefaultSQL() override { return kTableName; }                     \
    CString GetDefaultConnect() override { return "ODBC;DSN=TARNWICK;"; }

// For the table classes whose Serialize only fills the fields from the stream (no file, prompt or
// lookup, nothing kept for later records): an update section reads their records ahead.
#define FERRUND_READS_AHEAD \
    bool ReadsAheadFreely() const override { return true; }

// For the table classes whose import method follows the shared rule.
#define FERRUND_SHARED_IMPORT_METHOD \
    int GetImportMethod() override { return SharedImportMethod(); }

// Empty text, the decimals, then the initial value when there is one.
void FerrundInitNumber(CFixedNumber& n, int decimals, const char* init);
// "today": the current date at midnight; anything else: empty.
void FerrundInitDate(TIMESTAMP_STRUCT& ts, const char* init);

#define FERRUND_REGISTER_TABLE(Class)                                                              \
    static const bool Class##_registered = CTableRegistry::Add(                                    \
        {#Class, Class::kTableName, true, [](CDatabase* db) -> std::unique_ptr<CExtRecordset> {    \
             return std::make_unique<Class>(db);                                                   \
         }})

// A helper set that reads a table through a query of its own (not a table of the schema).
#define FERRUND_REGISTER_QUERY_SET(Class, table)                                                   \
    static const bool Class##_registered = CTableRegistry::Add(                                    \
        {#Class, table, false, [](CDatabase* db) -> std::unique_ptr<CExtRecordset> {               \
             return std::make_unique<Class>(db);                                                   \
         }})
