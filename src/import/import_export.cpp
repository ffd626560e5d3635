#include "import/import_export.h"

#include "platform/msgbox.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void Report(const CString& text, const CString& box, bool quiet, CString* error) {
    if (error) *error = text;
    if (!quiet) AfxMessageBox(box, MB_OK | MB_ICONERROR);
}

// Closes the expanded member however ImportFile is left.
class FileCloser {
public:
    explicit FileCloser(std::FILE* f) : m_file(f) {}
    ~FileCloser() {
        if (m_file) std::fclose(m_file);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* m_file;
};

}  // namespace

CImportExport::CImportExport() = default;

CImportExport::~CImportExport() { RemoveTempDirectory(); }

void CImportExport::RemoveTempDirectory() { m_tempDir.reset(); }

int CImportExport::ImportFile(bool headerOnly, bool quiet, CString* error) {
    // The expanded member and its private directory go whichever way this call ends.
    struct TempGuard {
        CImportExport& self;
        ~TempGuard() { self.RemoveTempDirectory(); }
    } tempGuard{*this};
    RemoveTempDirectory();
    m_environmentFault = EnvironmentFault::None;
    // A quiet import runs with nobody watching: no box of it may wait on a person.
    CUnattendedBoxes unattended(quiet);

    Expanded expanded;
    if (!ExpandFile(m_strExpFile, &expanded, m_strPassword, quiet, error)) return kInvalidArchive;

    std::FILE* file = expanded.inMemory || expanded.path.empty() ? nullptr : std::fopen(expanded.path.c_str(), "rb");
    if (!expanded.inMemory && !file) {
        Report(kTextWrongPassword, kBoxWrongPassword, quiet, error);
        return kWrongPassword;
    }
    FileCloser closer(file);

    // The signature follows its one-byte length at the start; the bytes are searched as text.
    const size_t want = std::strlen(kSignature) + 4;
    std::vector<char> head(want + 1, '\0');
    size_t got = 0;
    if (file) {
        got = std::fread(head.data(), 1, want, file);
    } else {
        got = std::min(want, expanded.bytes.size());
        std::memcpy(head.data(), expanded.bytes.data(), got);
    }
    head[got] = '\0';
    if (std::strstr(head.data(), kSignature) == nullptr) {
        Report(kTextFormatUnknown, kTextFormatUnknown, quiet, error);
        return kFormatUnknown;
    }
    if (file && std::fseek(file, 0, SEEK_SET) != 0)
        throw CFileException(expanded.path, "Cannot read " + expanded.path);

    CArchive ar = file ? CArchive(file, 512) : CArchive(std::move(expanded.bytes));
    if (!SerializeHeader(ar, headerOnly, quiet)) {
        if (error && !m_strHeaderRefusal.empty()) *error = m_strHeaderRefusal;
        return kFailed;
    }
    if (headerOnly) return kImported;

    if (m_strDbUnits != m_strExportUnits && m_strExportUnits != "G" && m_strExportUnits != "S") {
        Report(kTextUnitsDiffer, kTextUnitsDiffer, quiet, error);
        return kUnitsDiffer;
    }
    return ReadTables(ar, quiet, error) ? kImported : kFailed;
}

bool CImportExport::ExpandFile(const CString& archive, Expanded* expanded, const CString& password, bool quiet,
                               CString* error) {
    // The descriptor, when given, is the archive's: the path only names it.
    const int fd = m_nExpFd;
    // An archive that verifies is one; only one that does not is opened again, to tell a damaged
    // archive from a file that is none.
    if (!(fd >= 0 ? zip::VerifyArchive(fd) : VerifyArchive(archive))) {
        const char* const text =
            (fd >= 0 ? zip::IsArchive(fd) : zip::IsArchive(archive)) ? kTextCorruptedFile : kTextInvalidFile;
        Report(text, text, quiet, error);
        return false;
    }

    SetStatus("Expanding file...");
    // Only a clean, complete expansion gives the member; a wrong password, a missing member or
    // damaged data give none, which the caller finds. A member too large for memory is
    // expanded again, into a file.
    zip::ExpandStatus status =
        fd >= 0 ? zip::ExpandMember(fd, kMemberName, password, m_nInMemoryBytes, expanded->bytes)
                : zip::ExpandMember(archive, kMemberName, password, m_nInMemoryBytes, expanded->bytes);
    expanded->inMemory = status == zip::ExpandStatus::Ok;
    if (status != zip::ExpandStatus::TooLarge) return true;

    const CString directory = GetTempDirectory();
    if (directory.empty()) {
        m_environmentFault = EnvironmentFault::TempFolder;
        throw CFileException("", "No temporary directory can be made for " + archive);
    }
    const CString member = directory + "/" + kMemberName;
    status = fd >= 0 ? zip::ExpandMember(fd, kMemberName, password, directory)
                     : zip::ExpandMember(archive, kMemberName, password, directory);
    if (status == zip::ExpandStatus::TooLarge) {
        Report(kTextTooLarge, kTextTooLarge, quiet, error);
        return false;
    }
    if (status == zip::ExpandStatus::WriteFailed || status == zip::ExpandStatus::NoSpace) {
        // The member goes into a folder of our own: a write that fails there is the folder's fault.
        m_environmentFault = EnvironmentFault::TempFolder;
        throw CFileException(member, "Cannot write " + member +
                                         (status == zip::ExpandStatus::NoSpace ? ": too little free space" : ""));
    }
    if (status == zip::ExpandStatus::Ok) expanded->path = member;
    return true;
}

bool CImportExport::VerifyArchive(CString archive) { return zip::VerifyArchive(archive); }

CString CImportExport::GetTempDirectory() {
    RemoveTempDirectory();
    auto made = std::make_unique<tempdir::ScopedTempDir>();
    if (made->Path().empty()) return {};
    m_tempDir = std::move(made);
    return m_tempDir->Path();
}

void CImportExport::SetStatus(const CString& text) {
    if (m_pProgressDlg) m_pProgressDlg->SetStatus(text);
}

void CImportExport::PumpAndCheckCancel() {
    if (m_pProgressDlg) {
        // What runs meanwhile is a person's, not the import's.
        CAttendedBoxes person;
        m_pProgressDlg->PumpMessages();
    }
    if (m_pCancelFlag && *m_pCancelFlag == kImportCancel) throw CUserException();
}
