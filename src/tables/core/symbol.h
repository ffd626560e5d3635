#pragma once
// The shared vocabulary of symbols and abbreviations, not tied to a well: the symbols with
// their picture files, cross references between symbols, and the geology dictionary.
#include "db/table_class.h"
#include "db/table_extras.h"

#define CSYMBOL_COLUMNS(COL)              \
    COL(TEXT, SHORT_FORM, 255, "")        \
    COL(TEXT, CATEGORY, 255, "")          \
    COL(TEXT, LONG_FORM, 255, "")         \
    COL(TEXT, FILENAME, 255, "")          \
    COL(NUMBER, ORIGINAL_SCALE, 0, "")    \
    COL(NUMBER, WIDTH, 0, "")             \
    COL(NUMBER, HEIGHT, 0, "")            \
    COL(TEXT, REPEATABLE, 255, "")        \
    COL(NUMBER, MIN_SCREEN_SCALE, 0, "")  \
    COL(NUMBER, MIN_PRINTER_SCALE, 0, "") \
    COL(TEXT, ALIGNMENT, 255, "")         \
    COL(TEXT, SCALING_X, 255, "")         \
    COL(TEXT, SCALING_Y, 255, "")         \
    COL(TEXT, BACKGROUND_COLOR, 255, "")  \
    COL(TEXT, SYMBOL_TYPE, 255, "")       \
    COL(TEXT, UDC, 255, "")

class CSymbolColumns : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SYMBOL", CSYMBOL_COLUMNS)
    explicit CSymbolColumns(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
};

// Each record carries two copies of its picture file, written into the two symbol folders
// while the record is read.
class CSymbolSet : public CSymbolColumns, public ISymbolFolders {
public:
    explicit CSymbolSet(CDatabase* db = nullptr) : CSymbolColumns(db) {}
    ~CSymbolSet() override;

    // FILENAME loses its trailing white space in every exchange.
    void DoFieldExchange(CFieldExchange* pFX) override;
    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // False when the table already holds a symbol of this short form and category.
    bool ShouldInsert() override;
    void SetSymbolFolders(const CString& symbolDir, const CString& symbolMDir) override;

    // The stored symbol's two pictures (FILENAME in each folder); a file that cannot be read
    // leaves its bytes empty.
    void LoadSymbolFiles();

    CString m_strSymbolDir;
    CString m_strSymbolMDir;
    CByteArray m_arrSymbolFile;
    CByteArray m_arrSymbolMFile;
};

#define CSYMBOLREF_COLUMNS(COL)        \
    COL(TEXT, REF_SHORT_FORM, 255, "") \
    COL(TEXT, REF_CATEGORY, 255, "")   \
    COL(TEXT, CATEGORY, 255, "")       \
    COL(TEXT, SHORT_FORM, 255, "")

class CSymbolRefSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SYMBOL_REFERENCE", CSYMBOLREF_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSymbolRefSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // False when the table already holds a reference from this short form and category.
    bool ShouldInsert() override;
};

#define CGEOLOGYDICT_COLUMNS(COL)  \
    COL(TEXT, SHORT_FORM, 255, "") \
    COL(TEXT, LONG_FORM, 255, "")  \
    COL(TEXT, CATEGORY, 255, "")   \
    COL(TEXT, STYLE, 255, "")

class CGeologyDictSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_GEOLOGY_DICTIONARY", CGEOLOGYDICT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CGeologyDictSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// Trailing blanks, tabs and line ends: what a file name loses on its way to and from the table.
void TrimFileNameRight(CString& name);

// Where a picture of that file name lies in a symbol folder; empty without a folder, or when
// the name would lead out of it.
CString SymbolPicturePath(const CString& folder, CString fileName);
