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
    // A box over the main window that closes by its button, its close box, Escape or Return, and
    // goes with the main window. One per caption: while one is open, a later box of its caption
    // is counted in it ("and 3 more; see the log") and raises it; once closed, the next opens anew.
    void ShowModeless(const std::string& text, const std::string& caption, unsigned type) override;
};
