#include "tables/detail/links.h"

#include "db/file_bytes.h"
#include "platform/msgbox.h"
#include "platform/settings.h"

FERRUND_REGISTER_TABLE(CLinksSet);

void CLinksSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Older files carry no fields for links at all.
    if (!CompareVersion("12.0.0.0", ">=")) {
        EmptyBoundFields(0, 7);
        return;
    }
    ReadBoundFields(ar, 0, 7);
    ar.ReadByteArray(m_arrLinkFile);

    // The exporting system's folder means nothing here; the file goes under our home directory.
    m_LINK_PATH = AppProfile().GetProfileString("General", "Home Directory", "");
    if (m_LINK_PATH.empty()) {
        TaskModalMessageBox(nullptr, "Home Directory is invalid!", "INI Error", MB_OK | MB_ICONERROR);
        return;
    }
    m_LINK_PATH += "/Linked_Files/";
    if (m_arrLinkFile.empty()) return;  // nothing to write
    try {
        SaveFileBytes(m_arrLinkFile, JoinFileName(m_LINK_PATH, m_LINK_FILE));
    } catch (const CFileException& e) {
        // A name that is no plain file name is not written; the row is stored all the same.
        AfxMessageBox(e.what(), MB_OK | MB_ICONERROR);
    }
}

void CLinksSet::BuildKeyFilter() {
    // A link without a log is not every log's link at that depth; a log has links at many depths.
    m_strKeyFilter.Clear()
        .AddText("UWI", m_UWI)
        .AddText("LOG_ID", m_LOG_ID)
        .AddNumber("LINKDEPTH", m_LINKDEPTH.m_strText);
}
