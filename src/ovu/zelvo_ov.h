#pragma once
// The main window. It is made in two steps: first the run-time state that the whole program
// shares through it (service record and flags, own settings files, vehicle tag tables, module
// registry), which needs no window; then the frame, its named widgets, its keys and the
// builders of menus, bindings, columns, layout and status bar.
#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "helpers/communication_stream.h"
#include "helpers/conf.h"
#include "helpers/conf_archive.h"
#include "helpers/tcp_client.h"
#include "helpers/vehicle_records.h"
#include "helpers/vehicle_tags.h"
#include "modules/graph_host.h"
#include "ovu/config_documents.h"
#include "ovu/module_registry.h"
#include "ovu/shared_state.h"
#include "shared_ui/gui_post.h"
#include "vorpel_helpers/aliases.h"

class wxBookCtrlEvent;
class wxButton;
class wxListEvent;
class wxListCtrl;
class wxPanel;
class wxSplitterWindow;
class wxTextCtrl;

namespace vehicle_photos::vehicle_image {
struct PreparedPhotos;
}

namespace ovu {

using TextTable = helpers::conf::TextTable;
using TagTable = helpers::vehicle_tags::TagTable;
using MultiTags = helpers::vehicle_tags::MultiTags;

class ZelvoOv : public wxFrame, public modules::graph_host::GraphHost {
  public:
    // No parent, the window title and the window name "zelvo_ov" in the program; the other
    // frame parameters as wxFrame takes them.
    ZelvoOv(wxWindow* parent, const wxString& title, const wxString& name,
            const wxPoint& pos = wxDefaultPosition, long style = wxDEFAULT_FRAME_STYLE);
    ~ZelvoOv() override;

    // ------------------------------------------------------------ shared run-time state
    // alive, resetting, stop_threads, monitoring_identifier and status_dict, shared with the
    // worker threads; it outlives the window.
    std::shared_ptr<SharedState> shared = std::make_shared<SharedState>();
    std::optional<vorpel_helpers::aliases::TOMLDocument> conf_global;
    // (module kind, module name) of the pages deleted since the last form-5 upload.
    std::vector<std::pair<std::string, std::string>> deleted_modules;
    // Conf name -> DEFAULT table recorded when a configuration set was read: each document
    // keeps its own, also the several documents that custom pages serve.
    std::vector<std::pair<std::string, vorpel_helpers::aliases::TOMLTable>> defaults;
    std::string update_channel = "stable";
    std::string default_ports = "gv4";
    std::vector<std::string> desired_cameras;
    TextTable countries;  // third address byte -> country code
    std::optional<std::string> site;
    std::unique_ptr<wxTimer> download_timer;

    // ------------------------------------------------------------ vehicle tag tables
    const std::vector<std::string>& essential = helpers::vehicle_tags::essential();
    TagTable all_tags;
    MultiTags multi_tags;
    const helpers::vehicle_tags::TagNames& tag_names = helpers::vehicle_tags::tag_names();
    // Vehicle id -> tag -> value, for values a selected row needs but has no column for.
    helpers::vehicle_records::RecordStore not_shown_dict;

    // ------------------------------------------------------------ module registry
    module_registry::Registry registry;
    std::map<wxString, int> menu_id_dict;  // check item label -> item id

    // ------------------------------------------------------------ widgets and port sets
    wxTextCtrl* text_ctrl_config = nullptr;
    PortSet gv3_ports;
    PortSet gv4_ports;
    wxWindowID open_lane_id = wxID_NONE;
    std::array<wxWindowID, 3> change_tab{wxID_NONE, wxID_NONE, wxID_NONE};
    wxSplitterWindow* splitter_horizontal = nullptr;
    wxSplitterWindow* splitter_vertical = nullptr;
    wxPanel* status_panel = nullptr;
    wxListCtrl* zlvstat_list = nullptr;
    wxButton* zlvstat_button = nullptr;

    // What the constructor read of ovu.conf; the menu builder sets its check marks from it.
    const helpers::conf::OvuConfStart& conf_start() const { return conf_start_; }

    // ------------------------------------------------------------ methods
    // Rebuilds the vehicle list's columns from the tag tables; the list is left without rows.
    void set_properties();
    // Reads ovu.conf again and replaces all_tags by its Tags section.
    void refresh_all_tags();
    // The window's close handler: tells the workers to stop and lets the window close.
    void on_close(wxCloseEvent& event);
    // Space in the vehicle list: shows the camera lane of the selected vehicle.
    void open_lane(wxCommandEvent& event);
    // "Units": opens a new Units window; closing it stores the chosen units.
    void change_units();
    // Double click on the modules notebook: renames the current module.
    void rename_module(wxMouseEvent& event);
    // Body of the statistics download thread. It gets the shared state, not the window, which
    // may close while the download runs; results reach the window through the GUI thread.
    static void download_zlvstat(std::shared_ptr<SharedState> shared);

    // ------------------------------------------------------------ module notebook and graph
    // A page of the kind's class from a module element (none: its defaults), appended without
    // being selected; an empty or missing label gives the module name.
    void add_module(const std::string& typ, const std::string& name,
                    const std::optional<vorpel_helpers::aliases::Element>& element = std::nullopt,
                    const std::optional<std::string>& label = std::nullopt);
    // A page from a module table of a configuration set.
    void add_module_json(const std::string& typ, const std::string& name,
                         const std::vector<std::string>& downstream,
                         const vorpel_helpers::aliases::TOMLTable& data,
                         const std::string& module_type);
    // "Add" (no name) and "Make custom" (any name) of the New box.
    void on_add_module(const std::string& name = "");
    void on_delete_module();
    // Rebuilds the module graph from the pages and their links.
    void draw_modules() override;
    void populate_add_downstream_combo();
    void populate_remove_downstream_combo();
    void add_downstream_module();
    void remove_downstream_module();
    // After the modules notebook's selection changed: link combos, log level, bold marking.
    void change_modules_page();

    // ------------------------------------------------------------ configuration documents
    // Form 4: the XML configuration of the Global box and the pages. Built whole or not at
    // all: ConfigDocuments's IncompleteDocument lists every page that could not be written.
    vorpel_helpers::aliases::ElementTree create_xml();
    // Replaces the Global box values and the pages by those of an XML configuration (none: a
    // download reply without one; only the boss receive pass and the page selection run).
    void parse_xml(const std::optional<vorpel_helpers::aliases::Element>& xml);
    // Form 5: the configuration set of the Global box and the pages; IncompleteDocument as
    // create_xml, except that a page of a kind with no document is left out with its own box.
    // It is built on copies: the global document made or updated for it (`conf_global`), the
    // names custom pages take from their texts and the log lines that tell what the set leaves
    // out go to the window only through `keep`, once the set is written or sent.
    Built<vorpel_helpers::i_conf_manager::ConfSet> create_toml();
    // Replaces the configuration by the set of an archive or of a confs element.
    void parse_toml(const std::string& path);
    // Replaces the configuration by the set of a confs element; false when nothing changed.
    bool parse_toml(const vorpel_helpers::aliases::Element& confs);
    // The second half of parse_toml, for documents already read: false (after the
    // missing-global box) when the set has no global document and nothing changed.
    bool apply_conf_set(helpers::conf_archive::ReadResult read);
    // The "&Menu" commands.
    void on_new();
    void on_load();
    void on_save(bool template_ = false);
    void on_template();
    // The configuration documents above as the service link's upload and download use them.
    ConfigDocuments own_config_documents();

    // ------------------------------------------------------------ configuration form
    // Documents are written in config::zelvo_i_version, so it changes on the GUI thread only,
    // and never while a command builds or reads a document. Pages are made for the form of
    // what they are read from (modules::base::PageForm), never for the setting; a page the user
    // adds, for the form in use at the click. A command (Load, Save, Generate Template, Upload,
    // Download, the New box's Add and Make custom) and every page build hold the form while
    // they run; a form the service reports meanwhile waits until the last hold ends.
    class FormHold {
      public:
        explicit FormHold(ZelvoOv& ovu);
        ~FormHold();
        FormHold(const FormHold&) = delete;
        FormHold& operator=(const FormHold&) = delete;
        int form() const { return form_; }  // the form when the hold began

      private:
        ZelvoOv& ovu_;
        int form_;
    };
    // A command's own choice of form (Load): applied at once, with the "Make custom" button.
    void set_form(int form);
    // The form the alive poll's reply names: applied at once between commands, else when the
    // last hold ends.
    void apply_service_form(int form);

    // While one lives, the modules notebook's page handlers ignore the events (a deletion in
    // progress raises page events of its own).
    class PageEventsSuppressed {
      public:
        explicit PageEventsSuppressed(ZelvoOv& ovu) : ovu_(ovu) { ++ovu_.page_events_suppressed_; }
        ~PageEventsSuppressed() { --ovu_.page_events_suppressed_; }
        PageEventsSuppressed(const PageEventsSuppressed&) = delete;
        PageEventsSuppressed& operator=(const PageEventsSuppressed&) = delete;

      private:
        ZelvoOv& ovu_;
    };
    bool page_events_suppressed() const { return page_events_suppressed_ > 0; }

    // ------------------------------------------------------------ service link commands
    // Builders and readers of the configuration documents used by upload and download.
    ConfigDocuments documents = own_config_documents();
    // The command-line log level (args().debug); DEBUG makes the download dump form-4 replies.
    int command_line_level;
    void on_upload();
    void on_download();
    // `msg` is "i_reset" or "reboot".
    void on_reset(const std::string& msg = "i_reset");
    void on_reset_download();
    // Shows the warning boxes queued so far (the module graph queues its warnings), in order.
    void show_queued_boxes();
    void on_shutdown_hist();
    void on_download_log(wxCommandEvent& event);
    // Body of the module-log thread; like download_zlvstat it gets the shared state only.
    static void get_log(std::shared_ptr<SharedState> shared, std::string message);

    // ------------------------------------------------------------ live monitoring
    // The monitor toggle: a press starts a vehicle stream thread, a release stops monitoring.
    void on_toggle_monitor(wxCommandEvent& event);
    // Selecting a vehicle: its picture thread and its schematic.
    void on_list_ctrl_vehicles_select(wxListEvent& event);
    void draw_vehicle_model(const std::vector<double>& axles, const std::vector<double>& weights,
                            const std::string& axconfig);
    // The tag behind each column title, in column order.
    std::vector<std::string> get_lctrl_column_names() const;
    // A cell by column title; no value (and an error line) when no column has that title.
    std::optional<std::string> get_value_from_lctrl(const std::string& col_name, long row) const;
    std::string get_unique_id(long row) const;
    std::string get_tag(const std::string& title, const std::string& group) const;
    std::string get_base_tag(const std::string& title) const;
    // Shows a vehicle's photos from the picture cache with its distance offsets; those in
    // `prepared` (read by the viewer's photo worker) are not read again.
    void load_picture(
        const std::string& image_path_without_story, const std::string& vehicle_id,
        std::shared_ptr<const vehicle_photos::vehicle_image::PreparedPhotos> prepared = nullptr);
    // Whether the selected row is still the vehicle `vehicle_id`.
    bool if_change_image(const std::string& vehicle_id) const;
    // Body of a picture thread; it gets the shared state, not the window, and the number of the
    // selection it serves (SharedState::photo_selection).
    static void get_picture(std::shared_ptr<SharedState> shared, std::uint64_t selection,
                            std::string message, std::string ts, std::string lane,
                            std::optional<double> velocity);
    // Aborts the socket of the running vehicle stream thread (a press, a release, the close).
    std::shared_ptr<helpers::tcp_client::Canceller> monitor_canceller;

  private:
    // First step: the state, the own settings files, the tag tables and the registry.
    void init_state();
    void init_settings_files();
    void apply_ovu_conf(const helpers::conf::OvuConfStart& start);
    // Second step: the frame and its widgets.
    void create_window(wxWindow* parent, const wxString& title, const wxString& name,
                       const wxPoint& pos, long style);
    void create_monitoring_page(wxWindow* notebook);
    void create_configurators_page(wxWindow* notebook);
    void create_status_page(wxWindow* notebook);
    void create_accelerators(wxWindow* notebook);
    void create_modules_notebook();
    void run_builders();

    // Service link steps (zelvo_ov_service.cpp).
    // Send a document that on_upload built and the user confirmed; a set that is sent is kept.
    void upload_xml(const vorpel_helpers::xml::ElementTree& conf);
    void upload_toml(Built<ConfigDocuments::ConfigurationSet> confs);
    void load_download(const vorpel_helpers::xml::Element& root);
    void write_conf_dump(const vorpel_helpers::xml::Element& conf);
    bool confirmed(const std::string& question);
    void start_reset_timer();
    void on_reset_tick(wxTimerEvent& event);
    bool reset_tick_bound_ = false;

    helpers::conf::OvuConfStart conf_start_;

    int form_holds_ = 0;
    std::optional<int> pending_form_;

    // Module graph: suppressed page events, a drawing in progress, and the texts of warning
    // boxes queued or open (a box is never queued twice while one with its text is pending).
    int page_events_suppressed_ = 0;
    bool drawing_modules_ = false;
    std::set<std::string> pending_boxes_;
    struct QueuedBox {
        std::string key, text, caption;
    };
    std::deque<QueuedBox> queued_boxes_;  // not yet shown, in the order queued
    void queue_warning_box(const std::string& text, const std::string& caption);
    // While this window lives, workers' results reach the GUI thread.
    shared_ui::gui_post::FrameGate gate_;
};

// Builders of the menu bar, bindings, page layout and status bar, run by the constructor in
// this order (with set_properties between the bindings and the layout).
void setup_menu(ZelvoOv& ovu);
void setup_bindings(ZelvoOv& ovu);
void do_layout(ZelvoOv& ovu, wxSplitterWindow* split_h, wxSplitterWindow* split_v);
void setup_status_bar(ZelvoOv& ovu);

// Starts the alive poll of the service at status_dict's address.
void start_i_alive(ZelvoOv& ovu);

// One-time set-up of the graph canvas's drawing, after the main window is shown.
void init_shape_canvas();

// ------------------------------------------------------------ module notebook and graph
// The module name of the page at `index`, or of the current page; empty when there is none.
std::string get_module_name(ZelvoOv& ovu, std::optional<int> index = std::nullopt);
// Page-changing handler of the modules notebook: clears the marks of the page being left.
void before_change_modules_page(ZelvoOv& ovu, wxBookCtrlEvent& event);
// Thin marking of the module that is still current.
void clear_bolded_border(ZelvoOv& ovu);
// Left button down on the graph canvas: selects the page whose box was clicked.
void on_canvas_click(ZelvoOv& ovu, wxMouseEvent& event);
// The bound forms of the modules notebook's page events and the graph canvas's size and click
// events: nothing while the window goes (or page events are suppressed), errors logged.
void on_modules_page_changing(ZelvoOv& ovu, wxBookCtrlEvent& event);
void on_modules_page_changed(ZelvoOv& ovu);
void on_canvas_size(ZelvoOv& ovu);
void on_canvas_left_down(ZelvoOv& ovu, wxMouseEvent& event);

}  // namespace ovu
