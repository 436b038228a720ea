// The selected vehicle: the vehicle list's lookups, the selection handler with its picture
// thread and schematic, the photo display, and the jump to the vehicle's camera lane.
#include <wx/bitmap.h>
#include <wx/bookctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>

#include <filesystem>
#include <future>

#include "helpers/communication.h"
#include "helpers/communication_pictures.h"
#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "helpers/thread_registry.h"
#include "modules/base.h"
#include "ovu/main_script.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/gui_post.h"
#include "shared_ui/strings.h"
#include "vehicle_photos/vehicle_image.h"
#include "vehicle_schema/vehicle_schema.h"
#include "vorpel_helpers/log.h"
#include "vorpel_helpers/xml.h"

namespace ovu {

namespace consts = helpers::consts;
namespace comm = helpers::communication;
namespace log = vorpel_helpers::log;
namespace xml = vorpel_helpers::xml;
using helpers::vehicle_tags::lookup;
using shared_ui::to_wx;

namespace {

// open_lane compares this with class_name() and passes over module pages of any other class.
constexpr char CAMERA_PANEL[] = "CameraPanel";

// The cast lets const methods such as get_unique_id search the window tree. Callers must be ready
// for null.
VehicleList* vehicle_list(const wxWindow* frame) {
    return shared_ui::find_typed<VehicleList>(const_cast<wxWindow*>(frame), consts::LIST_CTRL);
}

// With duplicate entries the first position wins; no match gives nullopt, so index 0 stays a valid
// answer.
std::optional<std::size_t> position_of(const std::vector<std::string>& tags, std::string_view tag) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == tag) return i;
    return std::nullopt;
}

// Throws instead of returning a default, so a bad number ends the drawing of the vehicle in the
// selection handler's catch. `what` names the value in the message.
double number_of(const std::string& text, const std::string& what) {
    const auto value = helpers::text_forms::parse_float(text);
    if (!value) throw std::runtime_error("The " + what + " '" + text + "' is not a number.");
    return *value;
}

// A record value is either one text or a list. One text gives a vector of one number, a missing
// tag gives an empty vector, and a single bad number throws for the whole tag.
std::vector<double> numbers_of(const comm::VehicleRecord& entry, const std::string& tag) {
    std::vector<double> out;
    const comm::RecordValue* value = comm::find_value(entry, tag);
    if (value == nullptr) return out;
    if (const auto* text = std::get_if<std::string>(value)) {
        out.push_back(number_of(*text, tag));
        return out;
    }
    for (const auto& item : std::get<comm::ValueList>(*value))
        out.push_back(number_of(item.value_or(""), tag));
    return out;
}

// The entry written as a map: {'tag': 'value', 'list': ['a', 'b']}.
std::string entry_text(const comm::VehicleRecord& entry) {
    std::string out = "{";
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (i > 0) out += ", ";
        out += "'" + entry[i].first + "': ";
        if (const auto* text = std::get_if<std::string>(&entry[i].second)) {
            out += "'" + *text + "'";
            continue;
        }
        out += "[";
        const auto& list = std::get<comm::ValueList>(entry[i].second);
        // List items may lack a value; those are written as None without quotes, which sets them
        // apart from an empty text.
        for (std::size_t j = 0; j < list.size(); ++j)
            out += (j > 0 ? ", " : "") + (list[j] ? "'" + *list[j] + "'" : std::string("None"));
        out += "]";
    }
    return out + "}";
}

// A quantity without a unit, or with a unit that has no factor, gives 1.0, so callers can multiply
// or divide without a check.
double unit_factor_of(const ZelvoOv& ovu, const char* quantity) {
    const std::string unit = ovu.shared->unit_of(quantity);
    return unit.empty() ? 1.0 : consts::unit_factor(unit).value_or(1.0);
}

// The picture request of a vehicle: XML output, ASCII, no declaration.
std::string picture_request(const StatusDict& status, const std::string& ts,
                            const std::string& lane, const std::string& site) {
    xml::ElementTree tree("i-message");
    xml::Element root = tree.root();
    root.set("type", "pic_request");
    xml::Element picture = root.append("picture");
    // Any picture type other than "anpr" is requested as "zelvo".
    picture.set("type", status.pic_type == "anpr" ? "anpr" : "zelvo");
    picture.append("ts", ts);
    picture.append(consts::ATTR_LANE, lane);
    picture.append("site_name", site);
    picture.append("encoding", "base64");
    picture.append("max_story", status.story);
    return root.to_string({.pretty = false, .declaration = false, .encoding = "ASCII"});
}

// Asks the GUI thread whether the vehicle is still selected; false when the window is gone,
// the program closes, or no answer comes in time.
bool still_selected(const std::shared_ptr<SharedState>& shared, const std::string& vehicle_id) {
    // The promise is shared because this function may give up before the GUI thread answers, and
    // the posted call must still have something to write to. The reference kept here also means
    // that a dropped call shows as a timeout and not as a broken promise.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    shared_ui::gui_post::post_to_frame([answer, vehicle_id](wxWindow& frame) {
        auto* ovu = dynamic_cast<ZelvoOv*>(&frame);
        answer->set_value(ovu != nullptr && ovu->if_change_image(vehicle_id));
    });
    // 50 waits of 100 ms make about 5 seconds at most. The stop flag is looked at after each wait,
    // so closing the program holds this thread for roughly a tenth of a second.
    for (int waited = 0; waited < 50; ++waited) {
        if (result.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready)
            return result.get();
        if (shared->stop_threads) return false;
    }
    return false;
}

// The cache path of a vehicle's best photo, as the viewer is given it.
std::string first_photo(const std::string& image_path_without_story) {
    // The base is relative to APP_PATH and carries neither story number nor extension: "x/ts_1"
    // becomes "x/ts_1_p00.jpeg" below that folder.
    return (consts::APP_PATH() / (image_path_without_story + "_p00.jpeg")).string();
}

// Has the viewer's photo worker read the photos, so the GUI thread only shows them; dropped
// unread once another row is selected.
void post_load_picture(const std::shared_ptr<SharedState>& shared, std::uint64_t selection,
                       const std::string& base, const std::string& vehicle_id) {
    using Prepared = std::shared_ptr<const vehicle_photos::vehicle_image::PreparedPhotos>;
    vehicle_photos::vehicle_image::request_photos(
        first_photo(base),
        [shared, selection] {
            // Compares the selection's number and not the vehicle, so choosing the same row again
            // also makes the older request stale.
            return shared->photo_selection == selection && !shared->stop_threads;
        },
        [base, vehicle_id](Prepared prepared) {
            // The prepared photos are handed to the GUI thread here. load_picture then checks the
            // vehicle id once more, since the selection can change while the call waits in the
            // queue.
            shared_ui::gui_post::post_to_frame(
                [base, vehicle_id, prepared = std::move(prepared)](wxWindow& frame) {
                    if (auto* ovu = dynamic_cast<ZelvoOv*>(&frame))
                        ovu->load_picture(base, vehicle_id, prepared);
                });
        });
}

}  // namespace

// ------------------------------------------------------------------ list lookups

std::vector<std::string> ZelvoOv::get_lctrl_column_names() const {
    std::vector<std::string> tags;
    const VehicleList* list = vehicle_list(this);
    if (list == nullptr) return tags;
    // One entry per column, in column order, so a position found in the result can be used
    // directly as a column index. A title without a known tag stands for itself and keeps the
    // later positions right.
    for (const auto& title : list->column_titles()) {
        const std::string* tag = lookup(tag_names, title);
        tags.push_back(tag != nullptr ? *tag : title);
    }
    return tags;
}

// The name is compared with the titles as the list shows them. The row is passed on unchecked.
std::optional<std::string> ZelvoOv::get_value_from_lctrl(const std::string& col_name,
                                                         long row) const {
    if (const VehicleList* list = vehicle_list(this)) {
        const auto titles = list->column_titles();
        if (const auto column = position_of(titles, col_name))
            return list->cell(row, static_cast<long>(*column));
    }
    // Reached both when the list window is missing and when no column has that title.
    log::get_logger().error("Value " + col_name + " was not found for row " + std::to_string(row) +
                            ".");
    return std::nullopt;
}

// The form is time stamp, underscore, lane. get_picture builds its vehicle id the same way and
// if_change_image compares the two, so both must change together. A value that is not found counts
// as empty text.
std::string ZelvoOv::get_unique_id(long row) const {
    return get_value_from_lctrl("wim-ts", row).value_or("") + "_" +
           get_value_from_lctrl("wim-lane", row).value_or("");
}

// A title without a known tag is put under the group: "v" with group "wim" gives "wim-v".
std::string ZelvoOv::get_tag(const std::string& title, const std::string& group) const {
    const std::string* tag = lookup(tag_names, title);
    return tag != nullptr ? *tag : group + "-" + title;
}

// A known tag loses only its part up to the first hyphen, so "wim-ads-2" would give "ads-2". A
// title without a known tag is cut at the second hyphen as well.
std::string ZelvoOv::get_base_tag(const std::string& title) const {
    if (const std::string* tag = lookup(tag_names, title)) {
        const auto hyphen = tag->find('-');
        return hyphen == std::string::npos ? *tag : tag->substr(hyphen + 1);
    }
    const auto first = title.find('-');
    if (first == std::string::npos) return title;
    const auto second = title.find('-', first + 1);
    // For the title "wim-ads-2" the hyphens are at 3 and 7, so this takes 3 characters from
    // position 4: "ads". With no second hyphen the rest of the title is taken.
    return title.substr(first + 1,
                        second == std::string::npos ? std::string::npos : second - first - 1);
}

// ------------------------------------------------------------------ selection

void ZelvoOv::on_list_ctrl_vehicles_select(wxListEvent& event) {
    auto* list = dynamic_cast<VehicleList*>(event.GetEventObject());
    // Selection events that arrive while the list itself is moving the selection are ignored; they
    // would otherwise start a picture thread each.
    if (list == nullptr || list->moving_selection()) return;
    // Whatever is being prepared for the row selected before is no longer wanted.
    const std::uint64_t selection = ++shared->photo_selection;
    try {
        const long row = list->selected_row();
        const std::string id = get_unique_id(row);
        // These are tags and not titles, so the columns are found even when the user sees other
        // names for them.
        const auto tags = get_lctrl_column_names();
        const auto ts_column = position_of(tags, "wim-ts");
        const auto lane_column = position_of(tags, "wim-lane");
        if (!ts_column || !lane_column)
            throw std::runtime_error("The vehicle list has no wim-ts or no wim-lane column.");
        const std::string ts = list->cell(row, static_cast<long>(*ts_column));
        const std::string lane = list->cell(row, static_cast<long>(*lane_column));
        log::get_logger().debug("Vehicle " + ts + "_" + lane + " added.");

        // Stays without a value when neither the list nor the record has a speed. That case goes
        // on and requests the photos without a velocity, unlike a speed that is present but blank,
        // which ends the handler below.
        std::optional<std::string> speed_text;
        if (const auto v_column = position_of(tags, "wim-v")) {
            speed_text = list->cell(row, static_cast<long>(*v_column));
        } else {
            // With the speed column hidden, the value comes from the record kept under the
            // vehicle's id.
            const comm::VehicleRecord entry = not_shown_dict.at(id);
            if (const comm::RecordValue* v = comm::find_value(entry, "wim-v"))
                speed_text = comm::value_text(*v);
            else
                log::get_logger().error(
                    "Speed is missing from not_shown_dict for " + id +
                    "! This should never happen. Offsets will be missing: " + entry_text(entry));
        }
        // An empty speed is a vehicle without one: nothing to fetch or draw for it.
        if (speed_text && helpers::text_forms::parse_float(*speed_text) == std::nullopt &&
            speed_text->find_first_not_of(' ') == std::string::npos) {
            log::get_logger().warning("Vehicle " + id + " has no speed; it is not shown.");
            return;
        }
        std::optional<double> velocity;
        if (speed_text) {
            velocity = number_of(*speed_text, "speed");
            // Only the column holds a speed in the chosen unit, so only that one is divided back:
            // with a factor of 3.6 a cell of 90 becomes 25. A speed taken from the record is used
            // as it is.
            if (position_of(tags, "wim-v"))
                velocity = *velocity / unit_factor_of(*this, consts::UNITS_V);
        }

        // Status and site are read here, so the request is complete before the thread starts and a
        // later change of the picture type does not alter it.
        const StatusDict status = shared->status_dict();
        const std::string site = shared->vehicle_site().value_or("");
        std::string message = picture_request(status, ts, lane, site);
        // The thread gets copies and the shared state, not the window, so it can outlive the
        // frame. The lambda is mutable because the message is moved out of it.
        helpers::thread_registry::registry().start(
            "get_picture_" + ts, [shared = shared, selection, message = std::move(message), ts,
                                  lane, velocity]() mutable {
                get_picture(shared, selection, std::move(message), ts, lane, velocity);
            });

        // The schematic needs nothing from the network, so it is drawn at once while the photos
        // are still being fetched.
        const comm::VehicleRecord entry = not_shown_dict.at(id);
        std::string axconfig;
        if (const auto ax_column = position_of(tags, "wim-axconfig"))
            axconfig = list->cell(row, static_cast<long>(*ax_column));
        else if (const comm::RecordValue* ax = comm::find_value(entry, "wim-axconfig"))
            axconfig = comm::value_text(*ax);
        // axconfig is still empty when neither the list nor the record has it; draw_vehicle_model
        // turns that into nullopt. A number that cannot be read throws here.
        draw_vehicle_model(numbers_of(entry, "wim-ads"), numbers_of(entry, "wim-acws"), axconfig);
    } catch (...) {
        // The exception is passed on here instead of leaving the event handler.
        excepthook_override(std::current_exception());
        // A vehicle that cannot be shown leaves no stale schematic or photos behind.
        if (auto* pane = shared_ui::find_window_by_name(this, consts::PANE_MONITOR_SCHEMATIC))
            pane->DestroyChildren();
        vehicle_photos::vehicle_image::set_placeholders();
    }
}

void ZelvoOv::draw_vehicle_model(const std::vector<double>& axles,
                                 const std::vector<double>& weights, const std::string& axconfig) {
    // Looked up before anything is destroyed; everything below relies on the pane being there.
    auto& pane = shared_ui::require_window<wxWindow>(this, consts::PANE_MONITOR_SCHEMATIC);
    pane.DestroyChildren();
    const std::string unit = shared->unit_of(consts::UNITS_W);
    // The weights are multiplied by the factor for display, the reverse of the division applied to
    // the speed column. Without a chosen unit the factor is 1.0 and the label below falls back to
    // kN.
    const double factor = unit_factor_of(*this, consts::UNITS_W);
    std::vector<double> loads;
    for (const double w : weights) loads.push_back(w * factor);
    wxImage image = vehicle_schema::generate_vehicle_schematic(
        axles, axconfig.empty() ? std::nullopt : std::optional<std::string>(axconfig), loads,
        unit.empty() ? "kN" : unit);
    // ClearAlpha expects an alpha channel to be present, hence the test.
    if (image.HasAlpha()) image.ClearAlpha();
    // The pane owns the bitmap control as its parent, and the DestroyChildren of the next drawing
    // deletes it, so no pointer is kept.
    new wxStaticBitmap(&pane, wxID_ANY, wxBitmap(image));
    pane.Refresh();
}

// ------------------------------------------------------------------ photos

bool ZelvoOv::if_change_image(const std::string& vehicle_id) const {
    const VehicleList* list = vehicle_list(this);
    // The frame can already be on its way out while its children still exist, so both are tested.
    if (list == nullptr || IsBeingDeleted()) {
        log::get_logger().debug("List control no longer exists.");
        return false;
    }
    const long row = list->selected_row();
    const auto titles = list->column_titles();
    // No selected row and no time stamp column are ordinary states, for instance while the columns
    // are rebuilt; they answer false before get_unique_id is asked.
    if (row < 0 || !position_of(titles, helpers::vehicle_tags::title_of("wim-ts", tag_names)))
        return false;
    return get_unique_id(row) == vehicle_id;
}

void ZelvoOv::load_picture(
    const std::string& image_path_without_story, const std::string& vehicle_id,
    std::shared_ptr<const vehicle_photos::vehicle_image::PreparedPhotos> prepared) {
    // Used for the log text only; the viewer gets the full path from first_photo.
    const std::string first = image_path_without_story + "_p00.jpeg";
    // The fetching thread asked before it posted; the user may have moved on since, and a late
    // reply must not cover the photos of the vehicle selected now.
    if (!if_change_image(vehicle_id)) {
        log::get_logger().debug("Photos of " + vehicle_id + " arrived after it was deselected.");
        return;
    }
    try {
        // After a download get_picture stores the offsets before it posts, so they can be read
        // here by the same vehicle id.
        vehicle_photos::vehicle_image::change_image(first_photo(image_path_without_story),
                                                    shared->offsets_of(vehicle_id),
                                                    std::move(prepared));
    } catch (const std::exception& e) {
        // A failure ends here: the path goes to the error log, the cause to the debug log, and the
        // pane is not laid out again.
        log::get_logger().error("Receiving image " + first + " failed.");
        log::get_logger().debug(e.what());
        return;
    }
    if (auto* pane = shared_ui::find_window_by_name(this, consts::PANE_MONITOR_PHOTO))
        pane->Layout();
}

// Runs on the worker started by the selection handler and uses no ZelvoOv object. It takes the
// photos from the cache if they are there, and otherwise makes up to five tries at the picture
// server. In the loop `continue` means that another try may help, while `return` ends the thread
// for good.
void ZelvoOv::get_picture(std::shared_ptr<SharedState> shared, std::uint64_t selection,
                          std::string message, std::string ts, std::string lane,
                          std::optional<double> velocity) {
    log::Logger& logger = logger_photo();
    const std::string vehicle_id = ts + "_" + lane;
    const auto base = comm::image_path_without_story(shared->vehicle_site().value_or(""), ts, lane);
    if (!base) {
        logger.warning("No photos for vehicle " + comm::printable_bytes(vehicle_id) +
                       ": its time stamp or lane cannot name a cache file.");
        return;
    }
    // The first photo alone decides whether the vehicle counts as cached; then no connection is
    // made and no offsets are stored.
    if (std::filesystem::exists(consts::APP_PATH() / (*base + "_p00.jpeg"))) {
        post_load_picture(shared, selection, *base, vehicle_id);
        return;
    }
    const StatusDict status = shared->status_dict();
    const std::string address = status.ip + ":" + status.pictures;
    logger.info("Thread for " + ts + " on lane " + lane + " started. Connecting to " + address);
    vehicle_photos::vehicle_image::set_placeholders();
    const auto timeout = shared->picture_timeout;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The pause comes before each try, the first included, so a row the user only passes over
        // costs no connection. The stop is tested first, which spares a closing program the
        // question to the GUI thread.
        if (shared->wait_for_stop(shared->picture_pause) || !still_selected(shared, vehicle_id)) {
            logger.info("Thread for " + ts + " stopped. Image no longer desired.");
            return;
        }
        logger.debug("Requesting image " + ts + " on lane " + lane + " ...");
        // Each try has its own client, so nothing of a broken connection is carried over. The
        // canceller comes from the shared state; a cancelled call ends in the aborted case below.
        helpers::tcp_client::TcpClient client(shared->new_canceller());
        std::optional<comm::PictureReply> reply;
        try {
            client.connect(status.ip, status.pictures, timeout);
            logger.debug(comm::printable_bytes(message));
            client.send_all(message, timeout);
            reply = comm::receive_picture_reply(client, timeout);
        } catch (const helpers::tcp_client::NetError& e) {
            using helpers::tcp_client::ErrorKind;
            // A refused connection is tried again, as the server may only be starting. A reset
            // ends the thread, an abort ends it without a log line, and other network errors use
            // up one try.
            if (e.kind() == ErrorKind::refused) {
                logger.error("Failed to request image, because " + address +
                             " actively refused connection.");
                continue;
            }
            if (e.kind() == ErrorKind::reset) {
                logger.info("Thread for " + ts + " stopped. Connection lost.");
                return;
            }
            if (e.kind() == ErrorKind::aborted) return;
            logger.error("Failed to request image from " + address + ": " + e.what());
            continue;
        } catch (const xml::BoundError& e) {
            // The server would send the same photos again: no further try can read them.
            logger.error(comm::not_read_text("The picture reply from " + address, e));
            logger.info("Thread for " + ts + " stopped. Image not read.");
            return;
        } catch (const xml::ParseError& e) {
            // Unlike the case above, a reply that is not well formed may arrive intact the next
            // time, so it is requested again.
            logger.error("Failed to read the picture reply from " + address + ": " + e.what());
            continue;
        }
        // Closed before the photos are written, so the server's connection is not held during the
        // disk work.
        client.close();
        // A missing or negative reply uses up one of the five tries without a log line here.
        if (!reply || !reply->ok()) continue;
        if (!reply->has_pictures) {
            logger.error(
                "Data sent by picture server has no tag named 'picture'. Connection likely "
                "broken.");
            continue;
        }
        comm::SavedPhotos saved;
        try {
            // The site is passed as a function and so is read when save_pics asks for it, not when
            // the thread started. The velocity may be empty.
            saved = comm::save_pics(
                reply->pictures, ts, lane, velocity,
                [&shared] { return shared->vehicle_site().value_or(""); }, consts::APP_PATH(),
                [&logger](int level, const std::string& text) { logger.log(level, text); });
        } catch (const std::exception& e) {
            // The photos of this try are given up and requested anew, after the usual pause.
            logger.error(std::string("Failed to store photos: ") + e.what());
            continue;
        }
        // Must come before post_load_picture, because load_picture reads these offsets on the GUI
        // thread. They are kept even if the row has been left by now.
        shared->set_offsets(vehicle_id, saved.offsets);
        // No folder means there is no path to show, so the next try follows.
        if (saved.folder.empty()) continue;
        // If the row was left during the download, the photos are not shown but remain on disk.
        if (still_selected(shared, vehicle_id))
            post_load_picture(shared, selection, saved.folder + "/" + ts + "_" + lane, vehicle_id);
        logger.info("Thread for " + ts + " stopped. Image found.");
        return;
    }
    // Reached only when each of the five tries ended in `continue`.
    logger.info("Thread for " + ts + " stopped. Timeout reached.");
}

// ------------------------------------------------------------------ lane jump

void ZelvoOv::open_lane(wxCommandEvent& event) {
    auto* list = dynamic_cast<VehicleList*>(event.GetEventObject());
    // The command may come from something other than the list, such as a menu; then the list is
    // found by its window name.
    if (list == nullptr) list = vehicle_list(this);
    const long row = list != nullptr ? list->selected_row() : -1;
    // Without a selected row the lane is empty text. The search still runs, but it can then match
    // only a tab whose name is empty or ends in an underscore.
    const std::string lane = row >= 0 ? get_value_from_lctrl("wim-lane", row).value_or("") : "";
    auto* modules = shared_ui::find_typed<wxBookCtrlBase>(this, consts::X_MODULES);
    // A missing module book counts as one without pages, so the search falls through to the
    // message at the end.
    const std::size_t pages = modules != nullptr ? modules->GetPageCount() : 0;
    for (std::size_t p = 0; p < pages; ++p) {
        auto* page = dynamic_cast<modules::base::Base*>(modules->GetPage(p));
        if (page == nullptr || page->class_name() != CAMERA_PANEL) continue;
        auto* lanes = shared_ui::find_typed<wxBookCtrlBase>(page, consts::LANE_MODULES);
        if (lanes == nullptr) continue;
        for (std::size_t t = 0; t < lanes->GetPageCount(); ++t) {
            // The lane is what follows the last underscore of the tab's window name: "cam_north_3"
            // gives "3". A name without an underscore is compared as a whole.
            const std::string panel = shared_ui::from_wx(lanes->GetPage(t)->GetName());
            const auto underscore = panel.rfind('_');
            const std::string tab_lane =
                underscore == std::string::npos ? panel : panel.substr(underscore + 1);
            if (tab_lane != lane) continue;
            // The books are switched from the outside in: the main notebook to its second page,
            // counted from 0, then the module, then the lane. The first match ends the search, so
            // a lane present in two camera modules opens in the earlier one.
            shared_ui::require_window<wxBookCtrlBase>(this, consts::NOTEBOOK_MAIN).SetSelection(1);
            modules->SetSelection(p);
            lanes->SetSelection(t);
            log::get_logger().info("Selecting " + panel + " of " +
                                   shared_ui::from_wx(page->GetName()));
            return;
        }
    }
    // Reached when no tab matched, which includes having no camera module or no selected vehicle.
    shared_ui::dialogs().message_box(to_wx("No camera/lane found for vehicle on lane " + lane +
                                           ". Make sure you have the correct conf loaded."),
                                     "Camera not found", wxOK | wxICON_WARNING, this);
    log::get_logger().debug("No camera/lane found for vehicle on lane " + lane + ".");
}

}  // namespace ovu
