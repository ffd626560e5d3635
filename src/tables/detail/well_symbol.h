#pragma once
// A well's own symbols. The export file brings them as staging rows, each with the two copies
// of its picture file, which are written into per-well folders while the row is read; after
// the file the archive reader turns the staged symbols the well needs into well symbols.
#include "db/table_class.h"
#include "db/table_extras.h"

#define CWELLSYMBOLSTAGING_COLUMNS(COL)   \
    COL(TEXT, UWI, 255, "")               \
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
    COL(TEXT, WELL_SPECIFIC, 255, "")

class CWellSymbolStagingColumns : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_SYMBOL_STAGING", CWELLSYMBOLSTAGING_COLUMNS)
    explicit CWellSymbolStagingColumns(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
};

class CWellSymbolStagingSet : public CWellSymbolStagingColumns, public ISymbolFolders {
public:
    static constexpr const char* kWriteErrorCaption = "Import Error - User Defined Symbols";

    explicit CWellSymbolStagingSet(CDatabase* db = nullptr) : CWellSymbolStagingColumns(db) {}
    ~CWellSymbolStagingSet() override;

    // FILENAME loses its trailing white space in every exchange.
    void DoFieldExchange(CFieldExchange* pFX) override;
    // Reads one record and writes its two pictures into the row's UWI folder of each symbol folder.
    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    void SetSymbolFolders(const CString& symbolDir, const CString& symbolMDir) override;

    // The row's two pictures: per well from folder/UWI/FILENAME, else from folder/FILENAME.
    // A file that cannot be read leaves its bytes empty.
    void LoadSymbolFiles(bool perWell);
    // Delete the row's per-well picture in the first or the second folder; failures are ignored.
    void RemoveSymbolFile();
    void RemoveSymbolMFile();

    // The per-well path of the row's picture in a folder; empty when the UWI does not name a
    // folder of the well's own in it or the file name is not a plain file name.
    CString PerWellPath(const CString& folder) const;

    CString m_strSymbolDir;
    CString m_strSymbolMDir;
    CByteArray m_arrSymbolFile;
    CByteArray m_arrSymbolMFile;
};

#define CWELLSYMBOL_COLUMNS(COL)          \
    COL(TEXT, UWI, 255, "")               \
    COL(TEXT, LONG_FORM, 255, "")         \
    COL(TEXT, SHORT_FORM, 255, "")        \
    COL(TEXT, CATEGORY, 255, "")          \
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
    COL(TEXT, SYMBOL_TYPE, 255, "")

class CWellSymbolColumns : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_SYMBOL", CWELLSYMBOL_COLUMNS)
    explicit CWellSymbolColumns(CDatabase* db) : CExtRecordset(db) { InitColumns(); }
};

// Not a section of the export file: the archive reader adds one row per symbol the well needs.
class CWellSymbolSet : public CWellSymbolColumns {
public:
    explicit CWellSymbolSet(CDatabase* db = nullptr) : CWellSymbolColumns(db) {}

    void DoFieldExchange(CFieldExchange* pFX) override;
    // The current row from a staging row; its UWI is uwi, or the staging row's when uwi is empty.
    void CopyFromStaging(const CWellSymbolStagingSet& src, const CString& uwi);
};
