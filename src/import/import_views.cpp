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
        CByteArray content;
        ar.ReadByteArray(content);
        if (!WriteView(name, content)) return false;
        m_strToken = ar.ReadCString(kLongestHeaderText);
    }
    return true;
}

bool CImportExport::WriteView(const CString& name, const CByteArray& content) {
    const CString views = ReadHomeDirectory() + "/SurveyViews";
    // The UWI may nest folders (as it does on the system that reads these views) but always
    // names a folder of the well's own inside "SurveyViews"; the view's name is a file of it.
    CString folder, path;
    try {
        folder = JoinFolderName(views, m_strUwi);
        path = JoinFileName(folder, name);
    } catch (const CFileException& e) {
        m_strViewError = "Refused the survey view \"" + name + "\": " + e.what();
        return false;
    }

    // A folder that cannot be made shows as a file that cannot be opened.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // Written beside and renamed over the old view: a failure leaves the old one whole.
    int error = 0;
    const FileWrite result = ReplaceFileBytes(path, content, &error);
    if (result == FileWrite::Done) return true;
    m_environmentFault = HomeFolderFault(error);
    m_strViewError = "Failed to open " + path;
    if (result == FileWrite::NotOpened) return false;
    // Shown whatever the quiet flag says; a quiet import does not wait for its button.
    AfxMessageBox(m_strViewError, MB_OK | MB_ICONERROR);
    return false;
}
