#include "tables/core/symbol.h"

#include "db/exp_fields.h"
#include "db/file_bytes.h"
#include "platform/msgbox.h"
#include "tables/table_helpers.h"

FERRUND_REGISTER_TABLE(CSymbolSet);
FERRUND_REGISTER_TABLE(CSymbolRefSet);
FERRUND_REGISTER_TABLE(CGeologyDictSet);

void TrimFileNameRight(CString& name) {
    size_t e = name.find_last_not_of(" \t\r\n\f\v");
    name.erase(e == CString::npos ? 0 : e + 1);
}

CString SymbolPicturePath(const CString& folder, CString fileName) {
    TrimFileNameRight(fileName);
    if (folder.empty() || !IsSafeFileName(fileName)) return {};
    return JoinFileName(folder, fileName);
}

namespace {

// The path of a picture named by the record inside its folder; false (and a box saying why)
// for a name that would lead out of it. Windows drops trailing blanks from file names, so the
// picture is found again under the name the table keeps.
bool PicturePath(const CString& folder, CString name, CString& path) {
    TrimFileNameRight(name);
    try {
        path = JoinFileName(folder, name);
        return true;
    } catch (const CFileException& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONERROR);
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- CSymbolSet

CSymbolSet::~CSymbolSet() {
    m_arrSymbolFile.clear();
    m_arrSymbolMFile.clear();
}

void CSymbolSet::DoFieldExchange(CFieldExchange* pFX) {
    // Before as well as after: the pass that stores a row reads the member during the call.
    TrimFileNameRight(m_FILENAME);
    CSymbolColumns::DoFieldExchange(pFX);
    TrimFileNameRight(m_FILENAME);
}

void CSymbolSet::SetSymbolFolders(const CString& symbolDir, const CString& symbolMDir) {
    m_strSymbolDir = symbolDir;
    m_strSymbolMDir = symbolMDir;
}

void CSymbolSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 15);  // SHORT_FORM ... SYMBOL_TYPE
    if (m_LONG_FORM.empty()) m_LONG_FORM = "\n";
    if (CompareVersion("10.0.0.8", ">="))
        ReadBoundFields(ar, 15, 16);
    else
        m_UDC.clear();
    ar.ReadByteArray(m_arrSymbolFile);
    ar.ReadByteArray(m_arrSymbolMFile);

    // The record goes on to the table whatever happens to its pictures. The ordinary copy
    // first: the answer to its replace prompt also decides the SYMBOLM copy.
    const std::pair<CByteArray*, const CString*> copies[] = {{&m_arrSymbolFile, &m_strSymbolDir},
                                                             {&m_arrSymbolMFile, &m_strSymbolMDir}};
    for (const auto& [bytes, folder] : copies) {
        // No picture, or no folder to put it in (the reader always gives one): nothing to write.
        if (bytes->empty() || folder->empty()) continue;
        CString path;
        if (PicturePath(*folder, m_FILENAME, path)) SaveFileBytes(*bytes, path);
    }
}

void CSymbolSet::LoadSymbolFiles() {
    const std::pair<CByteArray*, const CString*> copies[] = {{&m_arrSymbolFile, &m_strSymbolDir},
                                                             {&m_arrSymbolMFile, &m_strSymbolMDir}};
    for (const auto& [bytes, folder] : copies) {
        bytes->clear();
        const CString path = SymbolPicturePath(*folder, m_FILENAME);
        if (!path.empty()) LoadFileBytes(*bytes, path);
    }
}

void CSymbolSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    // A category without its short form names no symbol.
    if (!m_SHORT_FORM.empty()) AddKeyTerms(m_strKeyFilter, "SHORT_FORM", m_SHORT_FORM, "CATEGORY", m_CATEGORY);
}

// An empty short form or category names the symbol stored without one: a symbol of another
// category never keeps the record out.
bool CSymbolSet::ShouldInsert() {
    CFilter filter;
    AddKeyTerms(filter, "SHORT_FORM", m_SHORT_FORM, "CATEGORY", m_CATEGORY);
    return NoRowMatches(*this, filter);
}

// ---------------------------------------------------------------- CSymbolRefSet

void CSymbolRefSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 4);
}

// References are only ever added: the key names the whole reference, so an update section never
// writes one over another of the same symbol; a reference the table lacks goes to the existence
// test like any added record.
void CSymbolRefSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!m_REF_SHORT_FORM.empty())
        AddKeyTerms(m_strKeyFilter, "REF_SHORT_FORM", m_REF_SHORT_FORM, "REF_CATEGORY", m_REF_CATEGORY, "CATEGORY",
                    m_CATEGORY, "SHORT_FORM", m_SHORT_FORM);
}

bool CSymbolRefSet::ShouldInsert() {
    CFilter filter;
    AddKeyTerms(filter, "REF_SHORT_FORM", m_REF_SHORT_FORM, "REF_CATEGORY", m_REF_CATEGORY);
    return NoRowMatches(*this, filter);
}

// ---------------------------------------------------------------- CGeologyDictSet

void CGeologyDictSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    ReadBoundFields(ar, 0, 4);
}

// One abbreviation may stand in several categories: the short form alone would let an entry of
// one category be written over another's.
void CGeologyDictSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!m_SHORT_FORM.empty()) AddKeyTerms(m_strKeyFilter, "SHORT_FORM", m_SHORT_FORM, "CATEGORY", m_CATEGORY);
}
