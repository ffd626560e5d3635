#include "app/wx_support.h"

#include "app/modeless_box.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/app.h>
#include <wx/window.h>

#include <map>

namespace {

long BoxStyle(unsigned type) {
    long style = 0;
    switch (type & 0xF) {
    case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
    }
    switch (type & 0xF0) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
    }
    return style | wxCENTRE;
}

// The modeless boxes still open, by caption.
std::map<std::string, CModelessBox*>& OpenBoxes() {
    static std::map<std::string, CModelessBox*> boxes;
    return boxes;
}

}  // namespace

int CWxMessageBox::Show(void* owner, const std::string& text, const std::string& caption, unsigned type) {
    // The toolkit's own box shows no icon; this one shows the icon the type asks for.
    wxGenericMessageDialog dlg(static_cast<wxWindow*>(owner), ToWx(text), ToWx(caption), BoxStyle(type));
    switch (dlg.ShowModal()) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

void CWxMessageBox::ShowModeless(const std::string& text, const std::string& caption, unsigned type) {
    // A night of refused files must not leave a window for each: the open box of the caption counts them.
    if (auto it = OpenBoxes().find(caption); it != OpenBoxes().end()) {
        it->second->CountOneMore();
        it->second->Raise();
        return;
    }
    // Owned by the main window, so that closing it closes the boxes and the program can end; never
    // by another box (the top window while there is no main window), which would take it along.
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (dynamic_cast<CModelessBox*>(owner)) owner = nullptr;
    auto* dlg = new CModelessBox(owner, ToWx(text), ToWx(caption), BoxStyle(type & 0xF0));
    OpenBoxes()[caption] = dlg;
    // Forgotten at once: the window itself goes only at the next idle time.
    auto forget = [dlg, caption] {
        if (auto it = OpenBoxes().find(caption); it != OpenBoxes().end() && it->second == dlg) OpenBoxes().erase(it);
    };
    auto close = [dlg, forget] {
        forget();
        dlg->Destroy();
    };
    dlg->Bind(wxEVT_BUTTON, [close](wxCommandEvent&) { close(); });
    dlg->Bind(wxEVT_CLOSE_WINDOW, [close](wxCloseEvent&) { close(); });
    dlg->Bind(wxEVT_CHAR_HOOK, [close](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_RETURN) close();
        else event.Skip();
    });
    // Gone with the main window.
    dlg->Bind(wxEVT_DESTROY, [dlg, forget](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dlg) forget();
        event.Skip();
    });
    dlg->Show();
}
