// The well-symbol step after a file that carried staged symbols: the well's own symbols are
// rebuilt from the staging rows, keeping only those whose pictures differ from the project's.
#include "db/file_bytes.h"
#include "import/import_export.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "tables/core/symbol.h"
#include "tables/detail/well_symbol.h"

#include <dirent.h>
#include <unistd.h>

namespace {

// What a staged symbol's category and short form become in the well's choice list, and whether
// it also gets a reference to the rock-component category "rkc".
struct ChoiceEntry {
    CString category;
    CString shortForm;
    bool reference = false;
};

ChoiceEntry MapCategory(const CString& category, const CString& shortForm) {
    const CString lower = ToLower(category);
    for (const char* c : {"accessory", "fossil", "grain", "texture"})
        if (lower == c) return {"rc " + category, shortForm, true};
    if (lower == "cmt") return {"cement", shortForm, false};
    if (lower == "mtx") return {"matrix", shortForm, false};
    for (const char* c : {"breccia", "clasts", "stringers", "nodules", "pebbles"})
        if (lower == c) return {"tbd", shortForm + " " + category, false};
    return {category, shortForm, false};
}

bool HasWmfFile(const CString& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        const CString name = e->d_name;
        if (name.size() > 4 && ToLower(name.substr(name.size() - 4)) == ".wmf") {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool CImportExport::ProcessWellSymbols(CString uwi) {
    if (m_pDatabase == nullptr) return false;
    CDatabase& db = *m_pDatabase;
    const CString home = ReadHomeDirectory();
    const CString symbolDir = home + "/SYMBOL";
    const CString symbolMDir = home + "/SYMBOLM";
    const std::vector<SqlValue> well = {SqlValue::MakeText(uwi)};

    bool inTrans = false;
    bool added = false;
    try {
        db.BeginTrans();
        inTrans = db.InTransaction();
        db.ExecuteSQL("DELETE FROM TQ_WELL_SYMBOL WHERE UWI = ?", well);
        db.ExecuteSQL("DELETE FROM TQ_WELL_CHOICE_LIST WHERE UWI = ?", well);
        db.ExecuteSQL("DELETE FROM TQ_WELL_SYMBOL_REFERENCE WHERE UWI = ?", well);
        if (inTrans) db.CommitTrans();
        inTrans = false;

        db.BeginTrans();
        inTrans = db.InTransaction();
        CWellSymbolStagingSet staging(&db);
        staging.m_strDbKind = m_strDbKind;
        staging.SetSymbolFolders(symbolDir, symbolMDir);
        staging.m_strFilter.AddText("UWI", uwi);
        staging.Open(CRecordset::snapshot);
        if (staging.IsEOF()) {
            staging.Close();
            if (inTrans) db.CommitTrans();
            return true;
        }
        for (; !staging.IsEOF(); staging.MoveNext()) {
            staging.LoadSymbolFiles(true);
            CSymbolSet project(&db);
            project.m_strDbKind = m_strDbKind;
            project.SetSymbolFolders(symbolDir, symbolMDir);
            project.m_strFilter.AddText("CATEGORY", staging.m_CATEGORY).AddText("SHORT_FORM", staging.m_SHORT_FORM);
            project.Open(CRecordset::snapshot);
            bool needed = true;
            if (!project.IsEOF()) {
                // A staged picture that is missing or equals the project's is not kept.
                project.LoadSymbolFiles();
                const bool first = staging.m_arrSymbolFile.empty() ||
                                   CExtRecordset::SameBytes(staging.m_arrSymbolFile, project.m_arrSymbolFile);
                if (first) staging.RemoveSymbolFile();
                const bool second = staging.m_arrSymbolMFile.empty() ||
                                    CExtRecordset::SameBytes(staging.m_arrSymbolMFile, project.m_arrSymbolMFile);
                if (second) staging.RemoveSymbolMFile();
                needed = !(first && second);
            }
            if (needed) {
                AddWellSymbol(staging);
                added = true;
            }
            project.Close();
        }
        staging.Close();
        if (inTrans) db.CommitTrans();
        inTrans = false;
    } catch (const CDBException& e) {
        if (inTrans) db.Rollback();
        // A fault of the surroundings (a lock held too long, the connection gone...) is not the
        // file's: it travels on, so that nothing of the file commits and the file waits.
        if (DatabaseFault(db, e) != EnvironmentFault::None) throw;
        // Shown whatever the import's quiet flag says; the deletions stay when they were committed.
        AfxMessageBox(e.m_strError, MB_OK | MB_ICONERROR);
        return false;
    }

    // Without a symbol of its own the well's picture folders go, once they hold no picture.
    if (!added) {
        // A UWI that names no folder of its own leaves the shared folders alone.
        if (!IsSafeFolderName(uwi)) return true;
        for (const CString& folder : {symbolDir, symbolMDir}) {
            const CString wellFolder = JoinFolderName(folder, uwi);
            if (!HasWmfFile(wellFolder)) ::rmdir(wellFolder.c_str());
        }
    }
    return true;
}

bool CImportExport::AddWellSymbol(CWellSymbolStagingSet& staging) {
    try {
        CWellSymbolSet symbol(m_pDatabase);
        symbol.m_strDbKind = m_strDbKind;
        symbol.m_strFilter = CFilter::None();
        symbol.Open(CRecordset::snapshot);
        symbol.AddNew();
        symbol.CopyFromStaging(staging, "");
        symbol.Update();
        symbol.Close();

        const ChoiceEntry entry = MapCategory(staging.m_CATEGORY, staging.m_SHORT_FORM);
        m_pDatabase->ExecuteSQL(
            "Insert into TQ_WELL_CHOICE_LIST (UWI,CATEGORY,SHORT_FORM,LONG_FORM,SEQ_NO) values(? ,? ,? ,? ,(NULL))",
            {SqlValue::MakeText(staging.m_UWI), SqlValue::MakeText(entry.category),
             SqlValue::MakeText(entry.shortForm), SqlValue::MakeText(staging.m_LONG_FORM)});
        if (entry.reference)
            m_pDatabase->ExecuteSQL(
                "Insert into TQ_WELL_SYMBOL_REFERENCE (UWI, REF_SHORT_FORM, REF_CATEGORY, CATEGORY, SHORT_FORM) "
                "values(? ,? ,? ,? ,?)",
                {SqlValue::MakeText(staging.m_UWI), SqlValue::MakeText(staging.m_SHORT_FORM), SqlValue::MakeText("rkc"),
                 SqlValue::MakeText(staging.m_CATEGORY), SqlValue::MakeText(staging.m_SHORT_FORM)});
    } catch (const CDBException& e) {
        // The symbol may then lack its choice-list entry or reference; the pass goes on, unless
        // the surroundings are to blame.
        if (DatabaseFault(*m_pDatabase, e) != EnvironmentFault::None) throw;
    }
    return true;
}
