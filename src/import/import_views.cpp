#include "import/import_export.h"

#include "db/file_bytes.h"
#include "platform/exceptions.h"
#include "platform/msgbox.h"
#include "platform/settings.h"

#include <filesystem>
#include <system_error>

bool CImportExport::ReadViews(CArchive& ar, bool /*quiet*/) {
    while (m_strToken == "[VIEWS]") {
        PumpAndCheckCancel();
        const CString name = ar.ReadCString(kLongestHeaderText);
        SetStatus(name);
        // The content goes from the stream to its file in pieces: a view of any size costs
        // no more memory than one of them.
        const uint32_t size = ar.ReadCount();
        ar.Require(size);
        if (!WriteView(name, ar, size)) return false;
        m_strToken = ar.ReadCString(kLongestHeaderText);
    }
    return true;
}

bool CImportExport::WriteView(const CString& name, CArchive& ar, uint32_t size) {
    const CString views = ReadHomeDirectory() + "/SurveyViews";
    // The UWI may nest folders (as it does on the system that reads these views) but always
    // names a folder of the well's own inside "SurveyViews"; the view's name is a file of it.
    CString folder, path;
    try {
        folder = JoinFolderName(views, m_strUwi);
        path = JoinFileName(folder, name);
    } catch (const CFileException& e) {
        m_strViewError = "Refused the survey view \"" + name + "\": " + e.what();
        ar.Skip(size);
        return false;
    }

    // A folder that cannot be made shows as a file that cannot be opened; when the home folder
    // refused it, the file waits as it would for the view itself.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        m_environmentFault = HomeFolderFault(made.value());
        m_strViewError = "Failed to open " + path;
        ar.Skip(size);
        return false;
    }

    // Written beside and renamed over the old view: a failure leaves the old one whole.
    int error = 0;
    const FileWrite result = ReplaceFileFromArchive(path, ar, size, &error);
    if (result == FileWrite::Done) return true;
    m_environmentFault = HomeFolderFault(error);
    m_strViewError = "Failed to open " + path;
    if (result == FileWrite::NotOpened) return false;
    // Shown whatever the quiet flag says; a quiet import does not wait for its button.
    AfxMessageBox(m_strViewError, MB_OK | MB_ICONERROR);
    return false;
}
