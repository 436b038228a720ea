#pragma once
// Records the CRITICAL messages GTK, GDK and GObject log while it lives (each is a toolkit call
// on a widget or window that is not what the caller thinks).
#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace ovu_test {

class ToolkitCriticals {
  public:
    ToolkitCriticals() {
        for (const char* domain : DOMAINS)
            handlers_.emplace_back(domain,
                                   g_log_set_handler(domain, G_LOG_LEVEL_CRITICAL, &record, this));
    }
    ~ToolkitCriticals() {
        for (const auto& [domain, id] : handlers_) g_log_remove_handler(domain, id);
    }
    ToolkitCriticals(const ToolkitCriticals&) = delete;
    ToolkitCriticals& operator=(const ToolkitCriticals&) = delete;

    // "<domain>: <message>" of every CRITICAL so far.
    std::vector<std::string> messages;

  private:
    static constexpr const char* DOMAINS[] = {"Gtk", "Gdk", "GLib-GObject", "GLib"};

    static void record(const char* domain, GLogLevelFlags, const char* message, gpointer data) {
        static_cast<ToolkitCriticals*>(data)->messages.push_back(
            std::string(domain != nullptr ? domain : "") + ": " +
            (message != nullptr ? message : ""));
    }

    std::vector<std::pair<const char*, guint>> handlers_;
};

// Stands in for an assistive tool (a screen reader) that watches a widget's accessible object
// and, for every child the object reports removed, reads what such tools read of a closed tab:
// its name, its states and where it was.
class AccessibilityReader {
  public:
    explicit AccessibilityReader(GtkWidget* widget) {
        accessible_ = gtk_widget_get_accessible(widget);
        if (accessible_ == nullptr) return;
        g_object_add_weak_pointer(G_OBJECT(accessible_), reinterpret_cast<gpointer*>(&accessible_));
        handler_ =
            g_signal_connect(accessible_, "children-changed::remove", G_CALLBACK(&removed), this);
    }
    ~AccessibilityReader() {
        if (accessible_ == nullptr) return;
        g_signal_handler_disconnect(accessible_, handler_);
        g_object_remove_weak_pointer(G_OBJECT(accessible_),
                                     reinterpret_cast<gpointer*>(&accessible_));
    }
    AccessibilityReader(const AccessibilityReader&) = delete;
    AccessibilityReader& operator=(const AccessibilityReader&) = delete;

    bool watching() const { return accessible_ != nullptr; }
    int removals = 0;

  private:
    static void removed(AtkObject*, guint, gpointer child, gpointer data) {
        ++static_cast<AccessibilityReader*>(data)->removals;
        if (child == nullptr || !ATK_IS_OBJECT(child)) return;
        auto* object = ATK_OBJECT(child);
        atk_object_get_name(object);
        if (AtkStateSet* states = atk_object_ref_state_set(object)) g_object_unref(states);
        if (ATK_IS_COMPONENT(object)) {
            gint x = 0, y = 0, width = 0, height = 0;
            atk_component_get_extents(ATK_COMPONENT(object), &x, &y, &width, &height,
                                      ATK_XY_SCREEN);
        }
    }

    AtkObject* accessible_ = nullptr;
    gulong handler_ = 0;
};

}  // namespace ovu_test
