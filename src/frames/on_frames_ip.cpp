// The service IP dialog and its command: remembered addresses in systems.conf [Cached], each
// with the site name derived from its address.
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "frames/common.h"
#include "frames/on_frames.h"
#include "helpers/conf.h"
#include "helpers/consts.h"
#include "helpers/frame_rules.h"
#include "helpers/validators.h"
#include "helpers/vehicle_tags.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vehicle_photos/vehicle_image.h"
#include "vorpel_helpers/log.h"

namespace frames::on_frames {

namespace conf = helpers::conf;
namespace consts = helpers::consts;
namespace rules = helpers::frame_rules;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

// Sections of systems.conf. read_cached takes the file for damaged when either one is missing,
// even if the other is intact.
constexpr char CACHED[] = "Cached";
constexpr char COUNTRIES[] = "Countries";

vorpel_helpers::log::Logger& main_log() { return vorpel_helpers::log::get_logger(); }

// The photo viewer shows placeholders again: the photos on show belong to the old service.
void reset_photos(ovu::ZelvoOv& ovu) {
    wxWindow* image = nullptr;
    // The image is looked for inside the photo pane when that pane exists, otherwise among the
    // top-level windows. A pane without the image ends the search, and nothing is reset.
    if (wxWindow* pane = shared_ui::find_window_by_name(&ovu, consts::PANE_MONITOR_PHOTO))
        image = shared_ui::find_window_by_name(pane, consts::IMAGE_MAIN);
    else
        image = shared_ui::find_top_level_by_name(consts::IMAGE_MAIN);
    if (image != nullptr) vehicle_photos::vehicle_image::set_placeholders();
}

// The remembered addresses with their site names, in file order; a valueless key has an empty
// site name.
conf::TextTable cached_pairs(const conf::SettingsDocument& systems) {
    conf::TextTable pairs;
    for (const auto& [address, site] : systems.section(CACHED).items())
        pairs.emplace_back(address, site.value_or(""));
    return pairs;
}

// systems.conf as read for the dialog; nothing when the user declines to reset a damaged file
// or the file cannot be used.
std::optional<conf::TextTable> read_cached(ovu::ZelvoOv& ovu) {
    const auto& file = consts::CONF_SYSTEMS();
    try {
        conf::SettingsDocument systems = conf::read_conf(file);
        if (systems.has_section(COUNTRIES) && systems.has_section(CACHED))
            return cached_pairs(systems);
        const int answer = shared_ui::dialogs().message_box(
            "File systems.conf is corrupted. Mapping IP's to site names will not work. Do you "
            "want to reset it to defaults?",
            "File corrupted", wxYES_NO | wxICON_QUESTION, &ovu);
        if (answer != wxYES) return std::nullopt;
        // The reset hands back the fresh country table. It replaces the main window's copy at
        // once, because system_from_ip reads that copy when the dialog names an address.
        ovu.countries = conf::reset_systems_conf(file);
        // An empty table is not the same as nothing: on_ip goes on and shows the dialog with an
        // empty list, while nothing ends the command.
        return conf::TextTable{};
    } catch (const conf::SettingsError& error) {
        report_settings_error(&ovu, file, error);
        return std::nullopt;
    }
}

// The service changes (or is silent): old vehicles go, the poll starts on the new address.
void change_service(ovu::ZelvoOv& ovu, const std::string& address) {
    if (auto* list = shared_ui::find_typed<wxListCtrl>(&ovu, consts::LIST_CTRL))
        list->DeleteAllItems();
    // start_i_alive is given only the main window, so the new address has to be in the shared
    // status before the poll starts.
    ovu.shared->update_status([&](ovu::StatusDict& status) { status.ip = address; });
    ovu::start_i_alive(ovu);
    // Fields count from 0, so field 1 needs a bar with at least two of them.
    if (wxStatusBar* bar = ovu.GetStatusBar(); bar != nullptr && bar->GetFieldsCount() > 1)
        bar->SetStatusText(to_wx("IP: " + address), 1);
}

// The address joins [Cached] with its site name unless it is there already; the file is
// written back either way.
void remember(ovu::ZelvoOv& ovu, const std::string& address) {
    const auto& file = consts::CONF_SYSTEMS();
    try {
        // Read afresh instead of reusing the table loaded before the dialog: Remove may have
        // erased entries from the file meanwhile, and saving the older content would bring them
        // back.
        conf::SettingsDocument systems = conf::read_conf(file);
        // A known address keeps the site name stored for it; only a new one has its name derived.
        if (!systems.has_option(CACHED, address))
            systems.set(CACHED, address, system_from_ip(ovu, address));
        conf::save_conf(systems, file);
    } catch (const conf::SettingsError& error) {
        report_settings_error(&ovu, file, error);
    }
}

}  // namespace

IPEntryDialog::IPEntryDialog(ovu::ZelvoOv& parent, const wxString& title, const wxString& caption)
    : wxDialog(&parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      ovu_(parent) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, title), 0, wxALL, 5);
    input = new wxComboBox(this, wxID_ANY);
    sizer->Add(input, 0, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);

    // With wxID_ANY the button has no standard meaning, so pressing it runs DeleteValue and leaves
    // the dialog open, unlike OK and Cancel.
    auto* remove = new wxButton(this, wxID_ANY, "Remove", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "remove_ip");
    remove->SetToolTip("Remove currently selected IP from the list.");
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteValue(); });
    wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL);
    // CreateButtonSizer may return null on platforms that show no standard buttons; Remove still
    // needs a sizer to sit in.
    if (buttons == nullptr) buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(remove);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
}

void IPEntryDialog::SetItems(const std::vector<std::string>& items) {
    wxArrayString texts;
    for (const auto& item : items) texts.Add(to_wx(item));
    input->Set(texts);
}

void IPEntryDialog::SetValue(const std::string& value, const std::optional<std::string>& cached) {
    // The name is settled before the combo box is touched, so when system_from_ip throws, the box
    // keeps its former text. An empty cached name counts as none and is derived again.
    const std::string site = cached && !cached->empty() ? *cached : system_from_ip(ovu_, value);
    input->SetValue(to_wx(rules::cached_entry(value, site)));
}

// The box is editable, so the result can be anything the user typed. It is not checked here; on_ip
// strips the blanks and validates it.
std::string IPEntryDialog::GetValue() const {
    return rules::address_part(from_wx(input->GetValue()));
}

void IPEntryDialog::DeleteValue() {
    const int selected = input->GetSelection();
    if (selected == wxNOT_FOUND) {
        shared_ui::dialogs().message_box("Select the IP you wish to remove.", "No item selected",
                                         wxOK, this);
        return;
    }
    const auto& file = consts::CONF_SYSTEMS();
    // The file is changed first and the list after it, so an entry leaves the list only once its
    // removal has been saved.
    try {
        conf::SettingsDocument systems = conf::read_conf(file);
        systems.section(CACHED).erase(GetValue());
        conf::save_conf(systems, file);
    } catch (const conf::SettingsError& error) {
        // Gone from the file since the dialog opened, or the file cannot be used: the list
        // stays as it is.
        report_settings_error(this, file, error);
        return;
    }
    input->Delete(static_cast<unsigned>(selected));
    if (input->GetCount() == 0) return;
    // The selection moves to the entry above the removed one: removing index 3 selects 2. Removing
    // index 0 selects the entry that has moved up into its place.
    input->SetSelection(selected > 0 ? selected - 1 : 0);
}

std::string system_from_ip(const ovu::ZelvoOv& ovu, const std::string& ip) {
    return rules::system_from_ip(ovu.countries, ip);
}

void on_ip(ovu::ZelvoOv& ovu) {
    // Runs before the dialog is shown, so it takes effect whether the user confirms or cancels.
    reset_photos(ovu);
    IPEntryDialog dialog(ovu, "Enter or choose site's IP", "Site IP");
    set_program_icon(dialog);

    const std::optional<conf::TextTable> cached = read_cached(ovu);
    if (!cached) return;
    std::vector<std::string> entries;
    // Only the displayed entries follow the order of sort_cached; the table itself is const and
    // stays as read for the lookup below.
    for (const auto& [address, site] : rules::sort_cached(*cached))
        entries.push_back(rules::cached_entry(address, site));
    dialog.SetItems(entries);

    const std::string current = ovu.shared->status_dict().ip;
    try {
        // A null pointer means the current address is not remembered; SetValue then gets no cached
        // name and derives one, which is the call that may throw.
        const std::string* site = helpers::vehicle_tags::lookup(*cached, current);
        dialog.SetValue(current, site ? std::optional<std::string>(*site) : std::nullopt);
    } catch (const rules::SiteNameError&) {
        // Not fatal: the dialog still opens with its list, only without the current address filled
        // in.
        main_log().debug("Failed to set IP because it does not exist.");
    }

    if (shared_ui::dialogs().show_modal(dialog) != wxID_OK) return;

    // Blanks go before the check, so an address pasted with spaces around it is judged, stored and
    // remembered without them.
    const std::string address(helpers::validators::strip_blanks(dialog.GetValue()));
    if (!rules::valid_address(address)) {
        main_log().warning("on_ip: IP " + address + " is invalid.");
        return;
    }
    // Confirming the same address while the service is alive keeps the vehicle list and the
    // running poll. Confirming it while the service is silent starts over, which lets the user
    // retry without changing anything.
    if (!ovu.shared->alive || address != ovu.shared->status_dict().ip) change_service(ovu, address);
    // Also runs for an unchanged address, so one that was removed in this dialog and then
    // confirmed is added again.
    remember(ovu, address);
}

}  // namespace frames::on_frames
