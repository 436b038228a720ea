#pragma once
// What the toolkit shows and tells, read from GTK itself rather than from what the program
// handed to wxWidgets: the text of a control's label and the name a screen reader hears.
#include <gtk/gtk.h>
#include <wx/string.h>
#include <wx/window.h>

#include <string>

namespace ovu_test {

namespace detail {

// The first widget of type `type` in the tree of `widget`, itself included.
inline GtkWidget* first_of(GtkWidget* widget, GType type) {
    struct Search {
        GType type;
        GtkWidget* found = nullptr;
        static void visit(GtkWidget* child, gpointer data) {
            auto* search = static_cast<Search*>(data);
            if (search->found != nullptr) return;
            if (G_TYPE_CHECK_INSTANCE_TYPE(child, search->type)) {
                search->found = child;
                return;
            }
            if (GTK_IS_CONTAINER(child)) gtk_container_forall(GTK_CONTAINER(child), &visit, data);
        }
    } search{type};
    Search::visit(widget, &search);
    return search.found;
}

}  // namespace detail

// The text `window` shows: a combo box's entry text, a static box's label, else that of the
// first label in its widget (the widget itself for a static text; the label inside a button or
// check box). Empty when it holds none.
inline wxString shown_text(const wxWindow& window) {
    GtkWidget* widget = window.GetHandle();
    if (GTK_IS_COMBO_BOX(widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
        return wxString::FromUTF8(
            gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget)))));
    if (GTK_IS_FRAME(widget)) widget = gtk_frame_get_label_widget(GTK_FRAME(widget));
    GtkWidget* label = widget != nullptr ? detail::first_of(widget, GTK_TYPE_LABEL) : nullptr;
    return label != nullptr ? wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(label))) : wxString();
}

// The name the window's accessible object gives a screen reader.
inline std::string accessible_name(const wxWindow& window) {
    AtkObject* accessible = gtk_widget_get_accessible(window.GetHandle());
    const char* name = accessible != nullptr ? atk_object_get_name(accessible) : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace ovu_test
