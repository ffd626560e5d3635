/*
 * Connects a log file to the document and view framework. Opening a log, or making a new one, sets
 * the file behind the document, marks the document ready and gives every log view its first
 * update. AddLogEntry appends a line and, on success, refreshes the views with the file's tail. A
 * failed append or shrink shows a message built from the cause code and answers false. Saving
 * writes nothing.
 */
#include "app/ferrund_doc.h"

#include "app/ferrund_view.h"
#include "app/wx_support.h"
#include "platform/msgbox.h"

#include <sys/stat.h>
#include <unistd.h>

wxIMPLEMENT_DYNAMIC_CLASS(CFerrundDoc, wxDocument);

bool CFerrundDoc::OnNewDocument() {
    if (!wxDocument::OnNewDocument()) return false;
    // An untitled log has no file: its lines cannot be written.
    SetLogPath({});
    InitialUpdateViews();
    return true;
}

bool CFerrundDoc::OnOpenDocument(const wxString& filename) {
    const CString path = FromWx(filename);
    struct stat st {};
    // Only an existing, readable regular file is opened. A directory, a missing path or an
    // unreadable file fails before the filename is taken, so the document keeps no path.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) return false;
    SetFilename(filename, true);
    SetLogPath(path);
    Modify(false);
    InitialUpdateViews();
    return true;
}

bool CFerrundDoc::OnSaveDocument(const wxString&) { return true; }

void CFerrundDoc::InitialUpdateViews() {
    // Set before the views are updated. A view created later on this document finds it ready and
    // calls OnInitialUpdate itself.
    m_bReady = true;
    for (wxView* v : GetViewsVector())
        if (auto* view = wxDynamicCast(v, CFerrundView)) view->OnInitialUpdate();
}

bool CFerrundDoc::AddLogEntry(CFerrundView* view, const CString& status, const CString& file, const CString& detail,
                              const CString& message) {
    int cause = 0;
    if (!AppendLogLine(status, file, detail, message, &cause)) {
        AfxMessageBox(FileErrorText(cause), MB_OK | MB_ICONERROR);
        return false;
    }
    if (view) {
        // Every window on this log shows the new line.
        for (wxView* v : GetViewsVector())
            if (auto* each = wxDynamicCast(v, CFerrundView)) ShowLogTail(each);
        UpdateAllViews(nullptr, nullptr);
    }
    return true;
}

void CFerrundDoc::ShowLogTail(CFerrundView* view) {
    CString text;
    if (!ReadLogTail(text)) return;
    view->SetWindowText(text);
}

bool CFerrundDoc::ShrinkLog() {
    int cause = 0;
    if (!ShrinkLogFile(&cause)) {
        AfxMessageBox(FileErrorText(cause), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
