// The main window's first step: the shared state, the own settings files and the registry.
#include <wx/msgdlg.h>

#include <filesystem>

#include "helpers/consts.h"
#include "ovu/main_script.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace conf = helpers::conf;
namespace consts = helpers::consts;
using shared_ui::to_wx;

namespace {

constexpr char SECTION_GENERAL[] = "General";

// A start-up question; there is no window yet to be its parent.
bool ask_yes_no(const std::string& message, const std::string& caption) {
    return shared_ui::dialogs().message_box(to_wx(message), to_wx(caption),
                                            wxYES_NO | wxICON_QUESTION, nullptr) == wxYES;
}

// A General entry as the window keeps it: a key without a value reads as the empty text,
// which matches no channel or port set.
std::optional<std::string> general_entry(const conf::SettingsDocument& doc, const char* key) {
    if (!doc.has_option(SECTION_GENERAL, key)) return std::nullopt;
    return doc.get(SECTION_GENERAL, key).value_or("");
}

}  // namespace

ZelvoOv::ZelvoOv(wxWindow* parent, const wxString& title, const wxString& name, const wxPoint& pos,
                 long style)
    : command_line_level(args().debug) {
    init_state();
    create_window(parent, title, name, pos, style);
}

// Nothing a worker does matters once the window is gone: they end too.
ZelvoOv::~ZelvoOv() { shared->request_stop(); }

void ZelvoOv::init_state() {
    for (const auto& [quantity, unit] : conf::DEFAULT_UNITS)
        curr_units.emplace_back(quantity, unit);
    all_tags = helpers::vehicle_tags::default_all_tags();
    multi_tags = helpers::vehicle_tags::default_multi_tags();
    init_settings_files();
    registry = module_registry::build_registry();
}

void ZelvoOv::init_settings_files() {
    if (std::filesystem::exists(consts::CONF())) {
        // General is taken first, so the alive poll runs while the sections are checked.
        const conf::SettingsDocument doc = conf::read_conf();
        if (auto channel = general_entry(doc, "update_channel")) update_channel = *channel;
        if (auto ports = general_entry(doc, "default_ports")) default_ports = *ports;
        if (auto ip = general_entry(doc, "default_ip")) {
            shared->update_status([&](StatusDict& status) { status.ip = *ip; });
            // An empty address would be polled, and fail, every few seconds for nothing.
            if (!ip->empty()) start_i_alive(*this);
        }
    }
    conf_start_ = conf::start_ovu_conf(ask_yes_no, all_tags);
    apply_ovu_conf(conf_start_);
    countries = conf::start_systems_conf(conf_start_.country_warning, ask_yes_no);
}

void ZelvoOv::apply_ovu_conf(const conf::OvuConfStart& start) {
    all_tags = start.tags;
    // A file without Multi keeps the built-in counts instead of losing every numbered column.
    if (!start.multi.empty()) {
        multi_tags.clear();
        for (const auto& [tag, count] : start.multi)
            multi_tags.emplace_back(tag, count.value_or(""));
    }
    if (start.units) {
        curr_units.clear();
        for (const auto& [quantity, unit] : *start.units)
            curr_units.emplace_back(quantity, unit.value_or(""));
    }
}

void ZelvoOv::refresh_all_tags() { all_tags = conf::tag_flags(conf::read_conf()); }

}  // namespace ovu
