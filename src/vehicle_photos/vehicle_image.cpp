#include "vehicle_photos/vehicle_image.h"

#include <wx/app.h>
#include <wx/generic/statbmpg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "helpers/consts.h"
#include "helpers/thread_registry.h"
#include "shared_ui/as_typed.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace vehicle_photos::vehicle_image {

namespace fs = std::filesystem;
using shared_ui::to_wx;

std::string IMAGE_MAIN = "photo_main";
std::string IMAGE_LABEL_MAIN = "photo_label_main";
std::string IMAGE_SCRL = "photo_";
std::string IMAGE_LABEL_SCRL = "photo_label_";
std::string PANEL_SECONDARY = "panel_scroll";

std::string PLACEHOLDER_IMAGE;
Size IMAGE_SIZE;
Size IMAGE_SIZE_SMALL;

std::optional<std::string> current_image;
std::optional<OffsetMap> image_offsets;

namespace {

bool loaded = false;
fs::path picture_cache;            // only files under it are opened outside the program
wxWeakRef<wxWindow> viewer_panel;  // the panel of the viewer built last

constexpr int LABEL_MARGIN = 10;  // label offset from its photo's top-left corner

vorpel_helpers::log::Logger& main_log() { return vorpel_helpers::log::get_logger(""); }

void ensure_loaded() {
    if (!loaded) load(helpers::consts::APP_PATH());
}

fs::path to_path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_path(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool is_regular_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(to_path(path), ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(to_path(path), ec);
}

// The slot sizes and the placeholder picture for threads other than the GUI thread, which owns
// IMAGE_SIZE, IMAGE_SIZE_SMALL and PLACEHOLDER_IMAGE.
struct SlotSizes {
    Size main, small;
    std::string placeholder;
};
std::mutex slot_sizes_mutex;
std::optional<SlotSizes> slot_sizes;

std::mutex decode_probe_mutex;
std::function<void(const std::string&)> decode_probe;

void probe_decode(const std::string& path) {
    std::function<void(const std::string&)> probe;
    {
        std::lock_guard lock(decode_probe_mutex);
        probe = decode_probe;
    }
    if (probe) probe(path);
}

// The picture of a file, its format taken from its content; nothing when it cannot be read, with
// the reason in `why`. It is measured from its header first and decoded only within the pixel
// bound: a file of a few megabytes can claim gigabytes of pixels. Safe on any thread.
std::optional<wxImage> read_picture(const std::string& path, std::string& why) {
    if (!is_regular_file(path)) {
        why = "it is no file";
        return std::nullopt;
    }
    std::optional<Size> size;
    {
        std::ifstream in(to_path(path), std::ios::binary);
        size = picture_size(in);
    }
    if (!size) {
        why = "it is no JPEG or PNG picture";
        return std::nullopt;
    }
    if (!within_pixel_bound(*size)) {
        why = "it has " + std::to_string(size->w) + " x " + std::to_string(size->h) +
              " pixels, more than the " + std::to_string(MAX_PHOTO_PIXELS / 1000000) +
              " megapixels a photo may have";
        return std::nullopt;
    }
    probe_decode(path);
    wxLogNull quiet;  // a failed load is ours to report, never a toolkit message box
    wxImage image;
    image.SetLoadFlags(image.GetLoadFlags() & ~wxImage::Load_Verbose);
    if (!image.LoadFile(to_wx(path), wxBITMAP_TYPE_ANY) || !image.IsOk()) {
        why = "it cannot be decoded";
        return std::nullopt;
    }
    return image;
}

std::optional<wxImage> read_picture(const std::string& path) {
    std::string why;
    return read_picture(path, why);
}

// A picture scaled as its slot shows it.
wxImage fitted(const wxImage& picture, Size slot) {
    const Size size = fit_size(slot, Size{picture.GetWidth(), picture.GetHeight()});
    return picture.Scale(std::max(1, size.w), std::max(1, size.h), wxIMAGE_QUALITY_HIGH);
}

// The vehicle's part of a photo path: without "_", the story text and ".jpeg".
std::string without_story(const std::string& image_path) {
    return image_path.substr(0, image_path.size() >= 9 ? image_path.size() - 9 : 0);
}

// Any window of the viewer: looked up in the viewer's panel, else among all windows.
wxWindow* find(const std::string& name) {
    if (viewer_panel) {
        if (wxWindow* found = shared_ui::find_window_by_name(viewer_panel.get(), name)) {
            return found;
        }
    }
    return shared_ui::find_top_level_by_name(name);
}

std::string slot_name(const std::string& prefix, int slot) { return prefix + std::to_string(slot); }

// Hands a call made on a worker thread over to the GUI thread; true when it did.
template <class F>
bool handed_to_gui_thread(F call) {
    if (wxIsMainThread()) return false;
    if (wxTheApp != nullptr) {
        wxTheApp->CallAfter([call = std::move(call)] {
            try {
                call();
            } catch (const std::exception& e) {
                main_log().error(std::string("Showing the photos failed: ") + e.what());
            }
        });
    }
    return true;
}

bool is_inside(const fs::path& file, const fs::path& folder) {
    const auto [folder_end, file_at] =
        std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return folder_end == folder.end() && file_at != file.end();
}

}  // namespace

struct PreparedPhotos {
    struct Picture {
        std::string path;
        Size slot;
        std::optional<wxImage> fitted;  // none: it cannot be shown, for the reason in `why`
        std::string why;
    };
    std::vector<Picture> pictures;

    const Picture* find(const std::string& path, Size slot) const {
        for (const auto& picture : pictures)
            if (picture.path == path && picture.slot == slot) return &picture;
        return nullptr;
    }
};

namespace {

// The photos prepared for the change that runs now on the GUI thread; nothing outside one.
const PreparedPhotos* prepared_now = nullptr;

// Serves the photos of one change to the resize_image calls it makes.
class Serving {
  public:
    explicit Serving(const PreparedPhotos* photos) { prepared_now = photos; }
    ~Serving() { prepared_now = nullptr; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
};

// The photo files a change shows, each with the slots it fills: a file is read once, for every
// slot that shows it.
using Wanted = std::map<std::string, std::vector<Size>>;

std::optional<SlotSizes> current_slot_sizes() {
    std::lock_guard lock(slot_sizes_mutex);
    return slot_sizes;
}

// What change_image(image_path) shows: the main photo and the stories -1, 0 and +1, or the
// placeholder for a story that has no file.
Wanted wanted_by_change(const std::string& image_path, const SlotSizes& sizes) {
    Wanted wanted;
    wanted[image_path].push_back(sizes.main);
    const std::string vehicle = without_story(image_path);
    for (int i = -1; i <= 1; ++i) {
        const std::string candidate = vehicle + "_" + format_num(i) + ".jpeg";
        wanted[exists(candidate) ? candidate : sizes.placeholder].push_back(sizes.small);
    }
    return wanted;
}

// Reads and fits the photos of `wanted`, one after another. Nothing when `still_wanted` says
// no before one of them is read: a photo costs time and memory after its size, and one that
// nobody waits for any more is not worth either.
std::shared_ptr<PreparedPhotos> prepare(const Wanted& wanted,
                                        const std::function<bool()>& still_wanted) {
    auto prepared = std::make_shared<PreparedPhotos>();
    for (const auto& [path, slots] : wanted) {
        if (still_wanted && !still_wanted()) return nullptr;
        std::string why;
        const std::optional<wxImage> picture = read_picture(path, why);
        for (const Size slot : slots) {
            prepared->pictures.push_back(
                {path, slot, picture ? std::optional(fitted(*picture, slot)) : std::nullopt, why});
        }
    }
    return prepared;
}

// The one thread that prepares photos for the GUI thread. It takes the requests one at a time
// in the order asked, so the memory and processor time of photos stay those of one vehicle
// however fast the user moves on, and it drops every request no longer wanted before its next
// photo. It runs while it has work and ends when it has none, so no thread is left waiting at
// the end of the program.
class PhotoWorker : public std::enable_shared_from_this<PhotoWorker> {
  public:
    struct Request {
        Wanted wanted;
        std::function<bool()> still_wanted;  // asked on the worker and on asking threads
        std::function<void(std::shared_ptr<const PreparedPhotos>)> deliver;  // on the worker
    };

    void ask(Request request) {
        std::lock_guard lock(mutex_);
        // Requests nobody waits for wait no longer: the queue holds only what is still wanted.
        std::erase_if(queue_, [](const Request& r) { return !r.still_wanted(); });
        queue_.push_back(std::move(request));
        if (running_) return;
        helpers::thread_registry::registry().start(
            "prepare_photos", [worker = shared_from_this()] { worker->run(); });
        running_ = true;
    }

  private:
    void run() {
        for (;;) {
            Request request;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) {
                    running_ = false;
                    return;
                }
                request = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                auto prepared = prepare(request.wanted, request.still_wanted);
                if (prepared && request.still_wanted()) request.deliver(std::move(prepared));
            } catch (const std::exception& e) {
                main_log().error(std::string("Preparing the photos failed: ") + e.what());
            }
        }
    }

    std::mutex mutex_;
    std::deque<Request> queue_;
    bool running_ = false;
};

PhotoWorker& photo_worker() {
    static const auto worker = std::make_shared<PhotoWorker>();
    return *worker;
}

// Counts the changes of what the viewer shows (a vehicle, the placeholders, a step): a step's
// photos are read and shown only while nothing has changed since the step.
std::atomic<std::uint64_t> view_generation{0};

// Shows the photos of a step: the new main photo and, without an adjacency handler, its story
// neighbours (`small`, for slots 0, 1 and 2).
void show_step(const std::string& main_path, const std::vector<std::string>& small,
               const PreparedPhotos* prepared) {
    const Serving serving(prepared);
    resize_image(IMAGE_MAIN, main_path);
    for (std::size_t slot = 0; slot < small.size(); ++slot)
        resize_image(slot_name(IMAGE_SCRL, static_cast<int>(slot)), small[slot], true);
}

// One step through the photo sequence, from a click or the spin button. The new photos are read
// by the photo worker; the GUI thread only shows them, unless the viewer has changed since.
void images_spinbutton(const AdjacentImageHandler& adjacent_image_handler, int direction) {
    main_log().debug("Changing image in direction " + std::to_string(direction));
    const std::string path = adjacent_image_handler
                                 ? adjacent_image_handler(direction)
                                 : adjacent_image(current_image, direction, true);
    if (!is_regular_file(path)) return;
    Wanted wanted;
    wanted[path].push_back(IMAGE_SIZE);
    std::vector<std::string> small;
    if (!adjacent_image_handler) {
        for (int i = -1; i <= 1; ++i) {
            const std::string p = adjacent_image(current_image, i);
            small.push_back(is_regular_file(p) ? p : PLACEHOLDER_IMAGE);
            wanted[small.back()].push_back(IMAGE_SIZE_SMALL);
        }
    }
    const std::uint64_t generation = ++view_generation;
    const auto still_wanted = [generation] { return view_generation == generation; };
    photo_worker().ask(
        {std::move(wanted), still_wanted,
         [path, small, still_wanted](std::shared_ptr<const PreparedPhotos> prepared) {
             handed_to_gui_thread([path, small, still_wanted, prepared = std::move(prepared)] {
                 if (!still_wanted()) return;
                 try {
                     show_step(path, small, prepared.get());
                 } catch (const std::exception& e) {
                     main_log().error(std::string("Changing the photo failed: ") + e.what());
                 }
             });
         }});
}

// Event handlers are the command boundary: a step that cannot be made is logged there.
void step(const AdjacentImageHandler& adjacent_image_handler, int direction) {
    try {
        images_spinbutton(adjacent_image_handler, direction);
    } catch (const std::exception& e) {
        main_log().error(std::string("Changing the photo failed: ") + e.what());
    }
}

}  // namespace

void load(const fs::path& program_folder, std::optional<int> screen_height) {
    PLACEHOLDER_IMAGE = from_path(program_folder / "vehicle_photos" / "res" / "no_image.png");
    picture_cache = program_folder / "img_cache";
    if (screen_height) {
        IMAGE_SIZE = helpers::consts::image_size_for_screen(*screen_height);
        IMAGE_SIZE_SMALL = helpers::consts::small_image_size(IMAGE_SIZE);
    } else {
        IMAGE_SIZE = helpers::consts::IMAGE_SIZE();
        IMAGE_SIZE_SMALL = helpers::consts::IMAGE_SIZE_SMALL();
    }
    {
        std::lock_guard lock(slot_sizes_mutex);
        slot_sizes = SlotSizes{IMAGE_SIZE, IMAGE_SIZE_SMALL, PLACEHOLDER_IMAGE};
    }
    loaded = true;
}

std::shared_ptr<const PreparedPhotos> prepare_photos(const std::string& image_path) {
    const std::optional<SlotSizes> sizes = current_slot_sizes();
    if (!sizes) return std::make_shared<PreparedPhotos>();
    return prepare(wanted_by_change(image_path, *sizes), {});
}

void request_photos(const std::string& image_path, std::function<bool()> still_wanted,
                    std::function<void(std::shared_ptr<const PreparedPhotos>)> deliver) {
    const std::optional<SlotSizes> sizes = current_slot_sizes();
    if (!sizes) return;
    photo_worker().ask(
        {wanted_by_change(image_path, *sizes), std::move(still_wanted), std::move(deliver)});
}

void make_vehicle_image(wxWindow* panel, AdjacentImageHandler adjacent_image_handler,
                        bool show_image) {
    ensure_loaded();
    viewer_panel = panel;
    // A step whose photos are still being read when the viewer goes is dropped unread.
    panel->Bind(wxEVT_DESTROY, [panel](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == panel) ++view_generation;
        event.Skip();
    });
    auto* sizer_panel = new wxBoxSizer(wxHORIZONTAL);

    wxWindow* main_photo = make_static_bitmap(panel, sizer_panel, IMAGE_MAIN, IMAGE_LABEL_MAIN,
                                              PLACEHOLDER_IMAGE, IMAGE_SIZE);
    if (show_image) {
        main_photo->Bind(wxEVT_LEFT_DOWN,
                         [](wxMouseEvent&) { vehicle_image::show_image(current_image); });
    }

    auto* panel_scroll = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL, to_wx(PANEL_SECONDARY));
    auto* sizer_images = new wxBoxSizer(wxVERTICAL);
    for (int slot = 0; slot < 3; ++slot) {
        make_static_bitmap(panel_scroll, sizer_images, slot_name(IMAGE_SCRL, slot),
                           slot_name(IMAGE_LABEL_SCRL, slot), PLACEHOLDER_IMAGE, IMAGE_SIZE_SMALL);
    }

    auto* spin_button_images = new wxSpinButton(panel, wxID_ANY);
    spin_button_images->SetRange(-50, 50);

    // The up arrow steps to the previous story. The spin value is never read: every event is
    // exactly one step.
    auto on_step = [handler = adjacent_image_handler](int direction) {
        return [handler, direction](wxEvent&) { step(handler, direction); };
    };
    if (wxWindow* before = shared_ui::find_window_by_name(panel_scroll, slot_name(IMAGE_SCRL, 0))) {
        before->Bind(wxEVT_LEFT_DOWN, on_step(-1));
    }
    if (wxWindow* after = shared_ui::find_window_by_name(panel_scroll, slot_name(IMAGE_SCRL, 2))) {
        after->Bind(wxEVT_LEFT_DOWN, on_step(+1));
    }
    spin_button_images->Bind(wxEVT_SPIN_UP, on_step(-1));
    spin_button_images->Bind(wxEVT_SPIN_DOWN, on_step(+1));

    panel_scroll->SetSizer(sizer_images);
    sizer_images->Fit(panel_scroll);
    sizer_panel->Add(panel_scroll);
    sizer_panel->Add(spin_button_images, 0, wxALIGN_CENTER);
    panel->SetSizer(sizer_panel);
    sizer_panel->Fit(panel);
}

wxWindow* make_static_bitmap(wxWindow* parent, wxSizer* sizer, const std::string& name,
                             const std::string& label_name, const std::string& image_name,
                             Size size) {
    std::optional<wxImage> image = read_picture(image_name);
    if (!image) {
        main_log().critical("Failed to load default image. Make sure your default image is at " +
                            image_name + " or set the placeholder parameter in init.");
        return new wxGenericStaticBitmap(parent, wxID_ANY, wxBitmapBundle(), wxDefaultPosition,
                                         wxDefaultSize, 0, to_wx(name));
    }
    // The placeholder fills its slot exactly; its aspect is not kept.
    image->Rescale(std::max(1, size.w), std::max(1, size.h), wxIMAGE_QUALITY_HIGH);
    // A generic bitmap window: the native one gets no mouse clicks on GTK.
    auto* photo = new wxGenericStaticBitmap(parent, wxID_ANY, wxBitmap(*image), wxDefaultPosition,
                                            wxDefaultSize, 0, to_wx(name));
    // A child of its photo, so it stays on top of the picture and moves with it.
    auto* label =
        new wxStaticText(photo, wxID_ANY, wxEmptyString, wxPoint(LABEL_MARGIN, LABEL_MARGIN),
                         wxDefaultSize, 0, to_wx(label_name));
    label->SetBackgroundColour(*wxYELLOW);
    // Even without text the label keeps a line's height: hidden, or it shows as a yellow stroke.
    label->Hide();
    photo->SetMinSize(photo->GetSize());
    sizer->Add(photo, 1, wxALIGN_CENTER);
    return photo;
}

void show_image(const std::optional<std::string>& selected_image) {
    if (!selected_image || selected_image->empty()) return;
    ensure_loaded();
    std::error_code ec;
    const fs::path file = fs::canonical(to_path(*selected_image), ec);
    const fs::path cache = fs::weakly_canonical(picture_cache, ec);
    if (ec || !fs::is_regular_file(file, ec) || !is_inside(file, cache)) {
        main_log().warning("Not opening " + *selected_image +
                           ": only photos in the picture cache are opened.");
        return;
    }
    if (!shared_ui::dialogs().launch_default(to_wx(from_path(file)))) {
        main_log().warning("Could not open " + from_path(file) + " with its default program.");
    }
}

void init(const std::string&, const std::string&, const std::string&, const std::string&,
          const std::string& image_main, const std::string& image_scrl,
          const std::string& label_main, const std::string& label_scrl,
          std::source_location caller) {
    main_log().warning(
        "init is deprecated: Logging related parameters are ignored, as logging is now done to "
        "logging's root logger.",
        caller);
    IMAGE_MAIN = image_main;
    IMAGE_SCRL = image_scrl;
    IMAGE_LABEL_MAIN = label_main;
    IMAGE_LABEL_SCRL = label_scrl;
}

std::string adjacent_image(const std::optional<std::string>& selected, int direction, bool main) {
    if (!selected || selected->empty()) {
        main_log().error(
            "Can't find an adjacent image, because current image does not exist. If you can see "
            "images, this is an error and should be reported with steps to reproduce.");
        return {};
    }
    std::string path;
    try {
        path = adjacent_path(*selected, direction);
    } catch (const std::exception&) {
        main_log().error("p/n indicators missing from the image at " + *selected);
        return {};
    }
    if (main && is_regular_file(path)) current_image = path;
    return path;
}

void resize_image(const std::string& control_name, const std::string& image_path, bool small,
                  std::optional<double> offset) {
    ensure_loaded();
    if (!small) main_log().debug("Current image is " + current_image.value_or("None"));
    const Size slot = small ? IMAGE_SIZE_SMALL : IMAGE_SIZE;
    std::optional<wxImage> image;
    std::string why;
    if (const auto* ready = prepared_now ? prepared_now->find(image_path, slot) : nullptr) {
        image = ready->fitted;
        why = ready->why;
    } else {
        image = read_picture(image_path, why);
        if (image) image = fitted(*image, slot);
    }
    if (!image) {
        if (image_path != PLACEHOLDER_IMAGE) {
            throw std::runtime_error("The photo " + image_path + " cannot be shown: " + why + ".");
        }
        // Clearing the viewer must work even without its placeholder file.
        main_log().error("The placeholder picture " + image_path + " cannot be read.");
        image.emplace(std::max(1, slot.w), std::max(1, slot.h));
        image->SetRGB(wxRect(image->GetSize()), 0xe0, 0xe0, 0xe0);
    }
    if (auto* photo = dynamic_cast<wxStaticBitmapBase*>(find(control_name))) {
        photo->SetBitmap(wxBitmap(*image));
    }

    const std::string label = label_name(control_name);
    const auto value =
        slot_label(image_path, offset, image_offsets, image_path == PLACEHOLDER_IMAGE);
    if (value) {
        change_label(label, value->index, offset_text(value->offset));
    } else {
        change_label(label);
    }
}

void change_label(const std::string& label, std::optional<int> index,
                  const std::optional<std::string>& offset) {
    // A slot built without its placeholder has no label; there is nothing to write then.
    if (auto* text = dynamic_cast<wxStaticText*>(find(label))) {
        const wxString shown = to_wx(label_text(index, offset.value_or("")));
        text->SetLabel(shared_ui::as_typed(shown));
        text->Show(!shown.empty());
    }
}

void change_image(const std::string& image_path, const std::optional<OffsetMap>& offsets,
                  std::shared_ptr<const PreparedPhotos> prepared) {
    if (!wxIsMainThread()) {
        if (!prepared) prepared = prepare_photos(image_path);
        handed_to_gui_thread([image_path, offsets, prepared = std::move(prepared)] {
            change_image(image_path, offsets, prepared);
        });
        return;
    }
    ++view_generation;  // a step still on its way would cover this vehicle
    // Prepared photos serve this call only.
    const Serving serving(prepared.get());
    const bool have_offsets = offsets && !offsets->empty();
    current_image = image_path;
    // A vehicle without offsets shows none, never those of the vehicle shown before it.
    image_offsets = have_offsets ? offsets : std::nullopt;
    auto entry = [&](int story) -> std::optional<double> {
        if (!have_offsets) return std::nullopt;
        const auto it = offsets->find(story);
        if (it == offsets->end()) return std::nullopt;
        return it->second;
    };

    resize_image(IMAGE_MAIN, image_path, false, entry(0));
    const std::string vehicle = without_story(image_path);
    for (int i = -1; i <= 1; ++i) {
        const std::string candidate = vehicle + "_" + format_num(i) + ".jpeg";
        const std::string slot = slot_name(IMAGE_SCRL, i + 1);
        if (exists(candidate)) {
            resize_image(slot, candidate, true, entry(i));
        } else {
            resize_image(slot, PLACEHOLDER_IMAGE, true);
        }
    }
}

void set_placeholders() {
    if (handed_to_gui_thread([] { set_placeholders(); })) return;
    ensure_loaded();
    ++view_generation;
    current_image.reset();
    image_offsets.reset();
    resize_image(IMAGE_MAIN, PLACEHOLDER_IMAGE);
    for (int slot = 0; slot < 3; ++slot) {
        resize_image(slot_name(IMAGE_SCRL, slot), PLACEHOLDER_IMAGE, true);
    }
}

void set_decode_probe(std::function<void(const std::string& path)> probe) {
    std::lock_guard lock(decode_probe_mutex);
    decode_probe = std::move(probe);
}

}  // namespace vehicle_photos::vehicle_image
