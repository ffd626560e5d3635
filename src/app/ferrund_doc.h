#pragma once
// The log document: one log file, appended to line by line, shown by its views.
#include "app/station/log_document.h"

#include <wx/docview.h>

class CFerrundView;

class CFerrundDoc : public wxDocument, public CLogDocument {
public:
    CFerrundDoc() = default;

    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& filename) override;
    // The file keeps its own lines: there is nothing of the window's to store.
    bool OnSaveDocument(const wxString& filename) override;
    bool IsModified() const override { return false; }

    // Appends a line and, when a view is given, refreshes the views. Argument order: status,
    // file, detail (last column), message (50-wide column).
    bool AddLogEntry(CFerrundView* view, const CString& status, const CString& file, const CString& detail,
                     const CString& message);
    // Puts the tail of the log into the view's window.
    void ShowLogTail(CFerrundView* view);
    bool ShrinkLog();

    // Whether the document has been opened (or made new) and its views may write.
    bool IsReady() const { return m_bReady; }

private:
    void InitialUpdateViews();
    bool m_bReady = false;

    wxDECLARE_DYNAMIC_CLASS(CFerrundDoc);
};
