/*
 * A log view's child frame. Under GTK, its notebook tab label is replaced by a box holding the
 * title and a flat close button, and a click on the button closes the frame. The box is rebuilt at
 * construction and on every title change, because setting the title replaces the tab label. On
 * other toolkits nothing is added.
 */
#include "app/log_frame.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

CLogFrame::CLogFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, const wxString& title)
    : wxDocMDIChildFrame(doc, view, parent, wxID_ANY, title) {
    AddCloseButton();
}

void CLogFrame::SetTitle(const wxString& title) {
    wxDocMDIChildFrame::SetTitle(title);
    AddCloseButton();
}

#ifdef __WXGTK__
namespace {
void OnCloseClicked(GtkButton*, gpointer frame) { static_cast<wxWindow*>(frame)->Close(); }
}  // namespace

void CLogFrame::AddCloseButton() {
    // The page's tab carries only its title; the window gets its close box there.
    auto* page = static_cast<GtkWidget*>(GetHandle());
    GtkWidget* parent = page ? gtk_widget_get_parent(page) : nullptr;
    // If the page is not yet inside a notebook, no button is made and m_closeButton keeps the
    // value it had.
    if (!parent || !GTK_IS_NOTEBOOK(parent)) return;
    GtkNotebook* notebook = GTK_NOTEBOOK(parent);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(GetTitle().utf8_str()), TRUE, TRUE, 0);
    GtkWidget* button = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_widget_set_tooltip_text(button, "Close");
    g_signal_connect(button, "clicked", G_CALLBACK(OnCloseClicked), this);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_widget_show_all(box);
    gtk_notebook_set_tab_label(notebook, page, box);
    m_closeButton = button;
}
#else
void CLogFrame::AddCloseButton() {}
#endif
