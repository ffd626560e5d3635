#pragma once
// The reader of one export archive: expands it with a password, checks the maker signature,
// the header and the storage units, writes the survey views and merges every table section
// into the database through its table set, then runs the fix-ups that follow some tables.
#include "db/environment_fault.h"
#include "db/ext_recordset.h"
#include "import/progress.h"
#include "platform/archive.h"
#include "platform/temp_dir.h"
#include "platform/types.h"

#include <memory>
#include <vector>

class CWellSymbolStagingSet;

class CImportExport {
public:
    // Results of ImportFile.
    enum Result {
        kImported = 1,         // or, header only: the header was accepted
        kInvalidArchive = 0,   // not an archive, or it fails verification
        kWrongPassword = -1,   // the member could not be expanded with the password
        kFormatUnknown = -2,   // no maker signature at the start of the member
        kUnitsDiffer = -3,     // the file's storage units are not the database's
        kFailed = -4,          // header refused, or a view, table section or fix-up failed
    };

    static constexpr const char* kSignature = "VANTORELL QUENMARLOW LTD.";
    static constexpr const char* kMemberName = "quillmar.dat";
    // The newest export version this station knows; a newer file could corrupt the database.
    static constexpr const char* kNewestVersion = "2016.0.2.0";

    // The most characters kept of a header text, section token or section name: none of them
    // is stored in a column, and anything longer than this is no real export's.
    static constexpr size_t kLongestHeaderText = 4096;

    static constexpr const char* kTextInvalidFile = "Invalid export file.";
    static constexpr const char* kTextCorruptedFile = "Corrupted export file.";
    static constexpr const char* kTextTooLarge = "Export file too large: it expands beyond the size limit.";
    static constexpr const char* kTextWrongPassword = "Wrong password. Password may be case sensitive.";
    static constexpr const char* kBoxWrongPassword =
        "Unable to open file. May have been password protected. Try password in upper case first. "
        "If fails, password is case sensitive.";
    static constexpr const char* kTextFormatUnknown = "File format not recognized.";
    static constexpr const char* kTextUnitsDiffer = "Import failed due to imcompatible database units.";
    static constexpr const char* kTextUnknownSection = "Unknown table section: ";
    // The first lines of the header's refusals.
    static constexpr const char* kTextNewerVersion =
        "Export file is of a newer version, or a restricted BETA file. Importing this file will CORRUPT the database.";
    static constexpr const char* kTextBetaVersion6 =
        "Export file was made during development (BETA) of version 6, cannot import";

    CImportExport();
    virtual ~CImportExport();
    CImportExport(const CImportExport&) = delete;
    CImportExport& operator=(const CImportExport&) = delete;

    // Imports m_strExpFile with m_strPassword. Header only: stop after the header (1 accepted,
    // -4 refused). Quiet: no message boxes of the reader's own, except those that always show
    // (the header's version boxes, a view's write error, the tables' database errors), and none
    // of them waits on a person (see CUnattendedBoxes). The error text (when given) receives the
    // failure's text, for a refused header its box's first line. A cancel (CUserException),
    // archive and file errors travel to the caller; the expanded member is gone on every way out. The file's database changes commit together: any failure,
    // exception or cancel leaves the database as it was before the file (survey views and
    // symbol pictures are files, written as they are read, and stay).
    int ImportFile(bool headerOnly, bool quiet, CString* error);

    // An expanded member: its bytes, or the path of its file; neither when the archive held no
    // member the password opens.
    struct Expanded {
        bool inMemory = false;
        std::vector<unsigned char> bytes;
        CString path;
    };
    // Checks, verifies and expands the archive: a member of at most m_nInMemoryBytes into
    // memory, a larger one into a new private temporary directory (false with kTextTooLarge for
    // a member beyond the expansion limits). A wrong password is not noticed here: it leaves no
    // member, which ImportFile then reports. The directory is removed by the end of ImportFile,
    // the next expansion or the destructor.
    bool ExpandFile(const CString& archive, Expanded* expanded, const CString& password, bool quiet,
                    CString* error);
    // True when the archive has at least one entry and every entry verifies.
    bool VerifyArchive(CString archive);
    // A new private temporary directory, made afresh on every call; empty when none can be made.
    // The object holds it, locked against the clean-up of other runs, until the next call or its
    // removal: its path is only good for that long.
    CString GetTempDirectory();

    // Reads the stream header into the members and decides whether the file may be imported.
    bool SerializeHeader(CArchive& ar, bool headerOnly, bool quiet);
    // Whether a header of m_strVersion, exported at exportTime, is refused (its box shown).
    bool RefuseVersion(int64_t exportTime);
    // The entire-well question of an attended import; false when the user stops the import.
    bool ConfirmEntireWell();
    // The reader's own version test of m_strVersion against a reference; see ParseVersion.
    bool CompareVersion(const CString& reference, const CString& op) const;
    // Splits a version (null: m_strVersion) into four parts.
    void ParseVersion(int* p1, int* p2, int* p3, int* p4, const CString* version = nullptr) const;

    // The survey views and table sections after the header; the sections, their fix-ups and
    // the well-symbol step run in one transaction, each section in a savepoint of its own.
    bool ReadTables(CArchive& ar, bool quiet, CString* error);
    // The views, while m_strToken is "[VIEWS]"; false when a view cannot be written (a write
    // error is also shown, without waiting for its button in a quiet import).
    bool ReadViews(CArchive& ar, bool quiet);
    // The table set of a section name, given the connection and the database kind (and the
    // extra values of the symbol and percent-fill sets); null for a name without a class.
    std::unique_ptr<CExtRecordset> CreateRecordset(const CString& name);
    // The class a section name stands for ("" when none); the comparison ignores case.
    static CString ClassOfSection(const CString& name);
    // Every section name the reader knows, with its class.
    struct SectionClass {
        const char* section;
        const char* className;
    };
    static const std::vector<SectionClass>& SectionClasses();

    // Rebuilds the well's own symbols from its staged ones after a file that carried
    // "TQ_WELL_SYMBOL_STAGING"; called once per such file with the header's UWI.
    virtual bool ProcessWellSymbols(CString uwi);
    // One staged symbol the well needs: its well-symbol row, choice-list entry and, for rock
    // components, its symbol reference. A database error ends it quietly; always true. Either
    // of them lets a fault of the surroundings (see DatabaseFault) travel on, so that the file
    // waits with nothing of it committed.
    bool AddWellSymbol(CWellSymbolStagingSet& staging);

    // The statements of the fix-ups after "TQ_CHOICE_LIST" and "TQ_SYMBOL" of old files.
    static const std::vector<CString>& ChoiceListFixStatements();
    static const std::vector<CString>& SymbolFixStatements();

    CDatabase* m_pDatabase = nullptr;
    CString m_strDbKind;
    CString m_strDbUnits;
    CString m_strExpFile;
    // An open descriptor of m_strExpFile, or -1: when set, every read of the archive goes
    // through it, so one import reads one file whatever is renamed over its name meanwhile.
    int m_nExpFd = -1;
    // Members up to this size are expanded in memory, never to a file; larger ones go to the
    // temporary folder.
    static constexpr uint64_t kInMemoryBytes = uint64_t{16} << 20;
    uint64_t m_nInMemoryBytes = kInMemoryBytes;
    CString m_strToken;
    CString m_strProduct;
    CString m_strVersion;
    CString m_strLogName;
    CString m_strWellName;
    CString m_strUwi;
    CString m_strExportUnits;
    bool m_bEntireWell = false;
    CString m_strDescription;
    CString m_strUserId;
    CString m_strPassword;
    CString m_strSignature;
    int* m_pCancelFlag = nullptr;
    int m_nImportMethod = -1;
    IImportProgress* m_pProgressDlg = nullptr;
    bool m_bAskEntireWell = true;
    CString m_strWellRowUWI;
    CString m_strWellRowName;
    // Why SerializeHeader refused the last header (its box's first line); empty when it did not
    // or when the signature was missing.
    CString m_strHeaderRefusal;
    // Why the last ImportFile failed when the surroundings are to blame (the temporary or home
    // folder: a view, picture or linked file it refused); None otherwise. Database faults are
    // told by the driver's error.
    EnvironmentFault m_environmentFault = EnvironmentFault::None;
    std::vector<CString> m_arrPercentFillRows;

protected:
    // Makes the set of a class; the table registry by default.
    virtual std::unique_ptr<CExtRecordset> CreateTableClass(const CString& className);

private:
    void PumpAndCheckCancel();
    void SetStatus(const CString& text);
    void RunFixUps(const CString& name, CExtRecordset& set);
    void AddWellCompanionRows(const CString& uwi);
    void StoreLegacyPercentFills();
    // The view's size bytes, next in the stream, as its file; the stream ends up after them.
    bool WriteView(const CString& name, CArchive& ar, uint32_t size);
    void RemoveTempDirectory();

    std::unique_ptr<tempdir::ScopedTempDir> m_tempDir;  // the private directory of the current expansion
    CString m_strViewError; // why the last view could not be written
};
