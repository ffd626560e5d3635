/*
 * Builds a progress dialog with three lines: a message, an owner-drawn status box (CStatus) and a
 * plain status line, plus a Cancel button. Construction takes two steps: the constructor stores
 * the parent and links the merge sink to the dialog, and Create makes the controls, shows the
 * dialog and paints it at once. Text sent before Create is kept only by SetMessage; the other
 * setters drop it. Cancel and closing the window only write kImportCancel through m_pCancelFlag,
 * and the dialog stays open. The destructor clears g_pImportProgressDlg only when it points at
 * this dialog.
 */
#include "app/progress_dlg.h"

#include "app/station/resource.h"
#include "app/wx_support.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

CStatus::CStatus(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE, "Vantorell"),
      m_brHighlight(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)),
      m_brShadow(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)),
      m_crText(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)),
      m_crBackground(255, 255, 255),
      m_font(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)) {
    // The paint handler fills the whole client area itself, so erasing is skipped and the box does
    // not flash white between erase and paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, &CStatus::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &CStatus::OnPaint, this);
}

void CStatus::SetText(const CString& text) {
    m_strText = text;
    Refresh(true);
    // Update paints before returning, so the new text shows even while the caller keeps working
    // without going back to the event loop.
    Update();
}

void CStatus::OnEraseBackground(wxEraseEvent&) {}

void CStatus::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxRect client = GetClientRect();
    dc.SetBrush(wxBrush(m_crBackground));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(client);
    // The one-pixel white margin left here lies outside the sunken frame.
    client.Deflate(1);
    Draw(dc, client, m_strText.c_str());
}

void CStatus::Draw(wxDC& dc, const wxRect& rect, const char* text) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(m_crText);
    dc.SetTextBackground(m_crBackground);
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Light along the bottom and right, dark along the top and left: a sunken frame.
    dc.SetBrush(m_brHighlight);
    // GetBottom and GetRight are the last pixel row and column (for example y 0, height 13 gives
    // 12), so the lines sit on the rect's own edge. The shadow lines are drawn afterwards, so they
    // win at the top-right and bottom-left corners.
    dc.DrawRectangle(rect.GetLeft(), rect.GetBottom(), rect.GetWidth(), 1);
    dc.DrawRectangle(rect.GetRight(), rect.GetTop(), 1, rect.GetHeight());
    dc.SetBrush(m_brShadow);
    dc.DrawRectangle(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), 1);
    dc.DrawRectangle(rect.GetLeft(), rect.GetTop(), 1, rect.GetHeight());
    // A null text leaves only the frame.
    if (!text) return;
    dc.SetFont(m_font);
    wxRect area = rect;
    area.Deflate(2, 1);
    // The clipper stops long text from painting over the frame; the text is cut, not wrapped.
    wxDCClipper clip(dc, area);
    const wxString s = ToWx(text);
    const wxCoord h = dc.GetTextExtent(s.empty() ? wxString("X") : s).GetHeight();
    // The text is bottom-aligned inside area. For example, area top 3 and height 20 give bottom
    // 22; with h 16, y is 7 and the text covers rows 7 to 22.
    dc.DrawText(s, area.GetLeft(), area.GetBottom() - h + 1);
}

CProgressDlg::CProgressDlg(wxWindow* parent) : m_pParent(parent) { m_statusLineSink.dlg = this; }

CProgressDlg::~CProgressDlg() {
    if (g_pImportProgressDlg == this) g_pImportProgressDlg = nullptr;
}

bool CProgressDlg::Create(wxWindow* parent) {
    // A null parent falls back to the one given to the constructor.
    if (!parent) parent = m_pParent;
    if (!wxDialog::Create(parent, wxID_ANY, kProgressCaption, wxDefaultPosition, wxDefaultSize, wxCAPTION))
        return false;
    // Positions and sizes are in dialog units, so the layout scales with the dialog font.
    auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto ds = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(ds(187, 76));
    // m_strMessage may already hold text from SetMessage before Create. Middle ellipsizing keeps
    // both ends of a long path.
    m_wndMessage = new wxStaticText(this, IDC_PROGRESS_MESSAGE, ToWx(m_strMessage), du(7, 8), ds(172, 8),
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    m_wndStatus = new CStatus(this, IDC_PROGRESS_STATUS, du(7, 28), ds(172, 13));
    m_wndStatusLine = new wxStaticText(this, IDC_PROGRESS_STATUS_LINE, "", du(5, 45), ds(175, 8),
                                       wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_btnCancel = new wxButton(this, wxID_CANCEL, ToWx(m_strCancelText), du(68, 59), ds(50, 14));
    // Escape also reaches this handler as a wxID_CANCEL command. Handling it here keeps the
    // default handler from closing the dialog.
    Bind(wxEVT_BUTTON, &CProgressDlg::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CProgressDlg::OnCloseWindow, this);
    SetTitle(ToWx(m_strTitle));
    CentreOnParent();
    // Show, not ShowModal: Create returns at once and the caller runs the pass.
    Show(true);
    Update();
    return true;
}

void CProgressDlg::SetStatus(const CString& text) {
    // Before Create there is no status window, and the text is dropped rather than kept.
    if (m_wndStatus) m_wndStatus->SetText(text);
}

void CProgressDlg::StatusLineSink::SetStatus(const CString& text) {
    if (!dlg->m_wndStatusLine) return;
    dlg->m_wndStatusLine->SetLabel(ToWx(text));
    dlg->m_wndStatusLine->Update();
}

void CProgressDlg::SetMessage(const CString& text) {
    // Stored before the window check, so text set before Create becomes the label that Create
    // makes.
    m_strMessage = text;
    if (!m_wndMessage) return;
    m_wndMessage->SetLabel(ToWx(text));
    m_wndMessage->Update();
}

void CProgressDlg::PumpMessages() {
    // Lets Cancel, Stop, Setup and the timers of other views in; the run state keeps a tick
    // from starting a second pass and the pass marker keeps Start from doing so.
    if (wxTheApp) wxTheApp->Yield(true);
}

void CProgressDlg::OnOK() {
    // m_bModeless must match how the dialog was shown: Destroy for a modeless window, EndModal for
    // a modal one.
    if (m_bModeless) {
        Destroy();
    } else {
        EndModal(wxID_OK);
    }
}

void CProgressDlg::OnCancel() {
    // With no flag pointer Cancel does nothing. The dialog never closes itself here; the pass must
    // read the flag.
    if (m_pCancelFlag) *m_pCancelFlag = kImportCancel;
}

void CProgressDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }

void CProgressDlg::OnCloseWindow(wxCloseEvent& event) {
    // A close that can be vetoed becomes a cancel request and the window stays. A close that
    // cannot be vetoed is passed on to the default handling, which destroys the window.
    if (event.CanVeto()) {
        OnCancel();
        event.Veto();
        return;
    }
    event.Skip();
}
