#pragma once
// Glue between the station's UTF-8 texts and message boxes and wxWidgets.
#include "platform/msgbox.h"
#include "platform/types.h"

#include <wx/string.h>

inline wxString ToWx(const CString& s) { return wxString::FromUTF8(s.data(), s.size()); }
inline CString FromWx(const wxString& s) {
    wxScopedCharBuffer b = s.utf8_str();
    return CString(b.data(), b.length());
}

// Shows the station's message boxes as desktop dialogs.
class CWxMessageBox : public IMessageBox {
public:
    int Show(void* owner, const std::string& text, const std::string& caption, unsigned type) override;
    // A box over the main window that closes by its button, its close box or Escape, and goes
    // with the main window; a box with the same caption and text that is still open is raised
    // instead of shown twice.
    void ShowModeless(const std::string& text, const std::string& caption, unsigned type) override;
};
