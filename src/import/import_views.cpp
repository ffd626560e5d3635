#include "import/import_export.h"

#include "db/file_bytes.h"
#include "platform/msgbox.h"
#include "platform/settings.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// A view name must name a file directly in the well's folder.
bool IsPlainFileName(const CString& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == CString::npos &&
           name.find('\0') == CString::npos;
}

}  // namespace

bool CImportExport::ReadViews(CArchive& ar) {
    while (m_strToken == "[VIEWS]") {
        PumpAndCheckCancel();
        const CString name = ar.ReadCString();
        SetStatus(name);
        CByteArray content;
        ar.ReadByteArray(content);
        if (!WriteView(name, content)) return false;
        m_strToken = ar.ReadCString();
    }
    return true;
}

bool CImportExport::WriteView(const CString& name, const CByteArray& content) {
    const CString views = AppProfile().GetProfileString("General", "Home Directory", "") + "/SurveyViews";
    // The UWI may nest folders (as it does on the system that reads these views) but never leave
    // "SurveyViews"; the view's name is a file of the well's folder.
    if (!IsSafeRelativePath(m_strUwi) || !IsPlainFileName(name)) {
        m_strViewError = "Failed to open " + views + "/" + m_strUwi + "/" + name;
        return false;
    }
    const CString folder = JoinInside(views, m_strUwi);
    const CString path = folder + "/" + name;

    // A folder that cannot be made shows as a file that cannot be opened.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        m_strViewError = "Failed to open " + path;
        return false;
    }
    bool written = content.empty() || std::fwrite(content.data(), 1, content.size(), file) == content.size();
    written = std::fclose(file) == 0 && written;
    if (!written) {
        m_strViewError = "Failed to open " + path;
        AfxMessageBox(m_strViewError, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
