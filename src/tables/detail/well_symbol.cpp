/*
 * Implements the staging and final well-symbol sets. A staging row read from the archive writes
 * its two picture byte arrays under the two folders that SetSymbolFolders gives, which must be set
 * before Serialize or the paths stay empty. PerWellPath builds and vets each such path, and the
 * loading and deleting calls use it too. CopyFromStaging then fills a well-symbol row from a
 * staged one.
 */
#include "tables/detail/well_symbol.h"

#include "db/file_bytes.h"
#include "platform/msgbox.h"
#include "tables/core/symbol.h"
#include "tables/table_helpers.h"

#include <unistd.h>

FERRUND_REGISTER_TABLE(CWellSymbolStagingSet);
FERRUND_REGISTER_TABLE(CWellSymbolSet);

// ---------------------------------------------------------------- CWellSymbolStagingSet

CWellSymbolStagingSet::~CWellSymbolStagingSet() {
    m_arrSymbolFile.clear();
    m_arrSymbolMFile.clear();
}

void CWellSymbolStagingSet::DoFieldExchange(CFieldExchange* pFX) {
    // Before as well as after: the pass that stores a row reads the member during the call.
    TrimFileNameRight(m_FILENAME);
    CWellSymbolStagingColumns::DoFieldExchange(pFX);
    TrimFileNameRight(m_FILENAME);
}

void CWellSymbolStagingSet::SetSymbolFolders(const CString& symbolDir, const CString& symbolMDir) {
    m_strSymbolDir = symbolDir;
    m_strSymbolMDir = symbolMDir;
}

// Joins folder, UWI and the trimmed name, so a FILENAME of "a.bmp  " is sought as a.bmp; an empty
// result tells every caller to skip the file.
CString CWellSymbolStagingSet::PerWellPath(const CString& folder) const {
    // Windows drops trailing blanks from file names; the table keeps the name without them.
    CString name = m_FILENAME;
    TrimFileNameRight(name);
    if (folder.empty() || !IsSafeFolderName(m_UWI) || !IsSafeFileName(name)) return {};
    return JoinFileName(JoinFolderName(folder, m_UWI), name);
}

void CWellSymbolStagingSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 17);  // every version carries all the columns
    // The two pictures follow the 17 fields in the same record, first copy first; both are read
    // even when never written, so the next record starts where it should.
    ar.ReadByteArray(m_arrSymbolFile);
    ar.ReadByteArray(m_arrSymbolMFile);

    // The row is stored whatever happens to its pictures; only the first copy's failure is told.
    const CString shown = m_strSymbolDir + "/" + m_UWI + "/" + m_FILENAME;
    CString held;
    const CString first = PerWellPath(m_strSymbolDir);
    // Example: with no symbol folder set, first is empty but this branch fails on the empty
    // folder, so the box says not found; a set folder with a refused UWI or name lands here
    // instead.
    if (first.empty() && !m_strSymbolDir.empty())
        held = "Failed to write file " + shown + ". Refused its UWI or file name: they name no file of the well's own folder";
    else if (first.empty() || !SaveFileBytes(m_arrSymbolFile, first))
        held = "Failed to write file " + shown + ". Not found in EXP file";
    const CString second = PerWellPath(m_strSymbolMDir);
    // A failure of the second copy is not reported.
    if (!second.empty()) SaveFileBytes(m_arrSymbolMFile, second);
    // The box comes after both writes, so a failed first copy still lets the second be written.
    if (!held.empty()) TaskModalMessageBox(nullptr, held, kWriteErrorCaption, MB_OK);
}

void CWellSymbolStagingSet::BuildKeyFilter() {
    BuildUwiKeyFilterWith(m_strKeyFilter, m_UWI, "SHORT_FORM", m_SHORT_FORM, "CATEGORY", m_CATEGORY);
}

void CWellSymbolStagingSet::LoadSymbolFiles(bool perWell) {
    const std::pair<CByteArray*, const CString*> copies[] = {{&m_arrSymbolFile, &m_strSymbolDir},
                                                             {&m_arrSymbolMFile, &m_strSymbolMDir}};
    for (const auto& [bytes, folder] : copies) {
        // Clearing before the load is what keeps the previous row's picture from surviving an
        // unreadable file.
        bytes->clear();
        // The shared-folder path comes from SymbolPicturePath with FILENAME as held, without the
        // per-well checks.
        const CString path = perWell ? PerWellPath(*folder) : SymbolPicturePath(*folder, m_FILENAME);
        if (!path.empty()) LoadFileBytes(*bytes, path);
    }
}

void CWellSymbolStagingSet::RemoveSymbolFile() {
    const CString path = PerWellPath(m_strSymbolDir);
    if (!path.empty()) ::unlink(path.c_str());
}

void CWellSymbolStagingSet::RemoveSymbolMFile() {
    const CString path = PerWellPath(m_strSymbolMDir);
    if (!path.empty()) ::unlink(path.c_str());
}

// ---------------------------------------------------------------- CWellSymbolSet

void CWellSymbolSet::DoFieldExchange(CFieldExchange* pFX) {
    // The same trimming on both sides of the exchange as in the staging set.
    TrimFileNameRight(m_FILENAME);
    CWellSymbolColumns::DoFieldExchange(pFX);
    TrimFileNameRight(m_FILENAME);
}

void CWellSymbolSet::CopyFromStaging(const CWellSymbolStagingSet& src, const CString& uwi) {
    m_UWI = uwi.empty() ? src.m_UWI : uwi;
    // Columns are copied by name: the two lists order them differently (LONG_FORM is second here,
    // fourth in staging), and WELL_SPECIFIC has no column in TQ_WELL_SYMBOL.
    m_SHORT_FORM = src.m_SHORT_FORM;
    m_CATEGORY = src.m_CATEGORY;
    m_LONG_FORM = src.m_LONG_FORM;
    m_FILENAME = src.m_FILENAME;
    m_REPEATABLE = src.m_REPEATABLE;
    m_ALIGNMENT = src.m_ALIGNMENT;
    m_SCALING_X = src.m_SCALING_X;
    m_SCALING_Y = src.m_SCALING_Y;
    m_BACKGROUND_COLOR = src.m_BACKGROUND_COLOR;
    m_SYMBOL_TYPE = src.m_SYMBOL_TYPE;
    m_ORIGINAL_SCALE = src.m_ORIGINAL_SCALE;
    m_WIDTH = src.m_WIDTH;
    m_HEIGHT = src.m_HEIGHT;
    m_MIN_SCREEN_SCALE = src.m_MIN_SCREEN_SCALE;
    m_MIN_PRINTER_SCALE = src.m_MIN_PRINTER_SCALE;
}
