#pragma once
// Records the CRITICAL messages GTK, GDK and GObject log while it lives (each is a toolkit call
// on a widget or window that is not what the caller thinks). GLib's headers are not part of the
// build, so its log API is looked up in the process, which loaded GLib with the toolkit; the
// declarations below are GLib's stable C interface.
#include <dlfcn.h>

#include <string>
#include <utility>
#include <vector>

namespace ovu_test {

class ToolkitCriticals {
  public:
    ToolkitCriticals() {
        set_handler_ = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "g_log_set_handler"));
        remove_handler_ =
            reinterpret_cast<RemoveHandler>(dlsym(RTLD_DEFAULT, "g_log_remove_handler"));
        if (set_handler_ == nullptr || remove_handler_ == nullptr) return;
        for (const char* domain : DOMAINS)
            handlers_.emplace_back(domain, set_handler_(domain, LEVEL_CRITICAL, &record, this));
    }
    ~ToolkitCriticals() {
        for (const auto& [domain, id] : handlers_) remove_handler_(domain, id);
    }
    ToolkitCriticals(const ToolkitCriticals&) = delete;
    ToolkitCriticals& operator=(const ToolkitCriticals&) = delete;

    // Whether the handlers are in place (GLib found).
    bool watching() const { return !handlers_.empty(); }
    // "<domain>: <message>" of every CRITICAL so far.
    std::vector<std::string> messages;

  private:
    // GLogLevelFlags: G_LOG_LEVEL_CRITICAL is 1 << 3.
    static constexpr int LEVEL_CRITICAL = 1 << 3;
    static constexpr const char* DOMAINS[] = {"Gtk", "Gdk", "GLib-GObject", "GLib"};
    using LogFunc = void (*)(const char* domain, int level, const char* message, void* data);
    using SetHandler = unsigned (*)(const char* domain, int levels, LogFunc func, void* data);
    using RemoveHandler = void (*)(const char* domain, unsigned id);

    static void record(const char* domain, int, const char* message, void* data) {
        static_cast<ToolkitCriticals*>(data)->messages.push_back(
            std::string(domain != nullptr ? domain : "") + ": " +
            (message != nullptr ? message : ""));
    }

    SetHandler set_handler_ = nullptr;
    RemoveHandler remove_handler_ = nullptr;
    std::vector<std::pair<const char*, unsigned>> handlers_;
};

// Stands in for an assistive tool (a screen reader) that watches a widget's accessible object and
// reads the name of every child the object reports removed, as such tools do for a closed tab.
// Looked up in the process as above (GTK's and ATK's C interface).
class AccessibilityReader {
  public:
    explicit AccessibilityReader(void* gtk_widget) {
        using GetAccessible = void* (*)(void*);
        using Connect = unsigned long (*)(void*, const char*, void*, void*, void*, int);
        const auto get_accessible =
            reinterpret_cast<GetAccessible>(dlsym(RTLD_DEFAULT, "gtk_widget_get_accessible"));
        const auto connect =
            reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
        get_name_ = reinterpret_cast<GetName>(dlsym(RTLD_DEFAULT, "atk_object_get_name"));
        if (get_accessible == nullptr || connect == nullptr || get_name_ == nullptr) return;
        if (void* accessible = get_accessible(gtk_widget)) {
            connect(accessible, "children-changed::remove", reinterpret_cast<void*>(&removed), this,
                    nullptr, 0);
            watching_ = true;
        }
    }
    bool watching() const { return watching_; }
    int removals = 0;

  private:
    using GetName = const char* (*)(void*);
    static void removed(void*, unsigned, void* child, void* data) {
        auto* self = static_cast<AccessibilityReader*>(data);
        ++self->removals;
        if (child != nullptr) self->get_name_(child);
    }
    GetName get_name_ = nullptr;
    bool watching_ = false;
};

}  // namespace ovu_test
