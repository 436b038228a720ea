#pragma once
// The photo viewer of the Monitoring page: one large photo, a column of three small photos of
// the story neighbours and a spin button to step through a vehicle's photo sequence. There is
// one viewer per process; its windows are found by name and its state lives here.
#include <wx/sizer.h>
#include <wx/window.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>

#include "vehicle_photos/vehicle_image_logic.h"

namespace vehicle_photos::vehicle_image {

// Window names; `init` may replace the first four for windows built afterwards.
extern std::string IMAGE_MAIN;        // "photo_main"
extern std::string IMAGE_LABEL_MAIN;  // "photo_label_main"
extern std::string IMAGE_SCRL;        // "photo_" + slot number 0, 1 or 2
extern std::string IMAGE_LABEL_SCRL;  // "photo_label_" + slot number
extern std::string PANEL_SECONDARY;   // "panel_scroll"

// Set on first use from the program folder (or by `load`).
extern std::string PLACEHOLDER_IMAGE;  // <program folder>/vehicle_photos/res/no_image.png
extern Size IMAGE_SIZE;
extern Size IMAGE_SIZE_SMALL;

// The photo in the main slot and the offsets of the vehicle on show.
extern std::optional<std::string> current_image;
extern std::optional<OffsetMap> image_offsets;

// Sets the placeholder picture and the picture cache from a program folder, and the slot sizes
// from a screen height (none: the program's photo sizes). Runs by itself on first use with the
// program's own folder; tests call it to use another folder or screen height. Affects windows
// built afterwards.
void load(const std::filesystem::path& program_folder,
          std::optional<int> screen_height = std::nullopt);

// Path of the main photo after a step, given the step direction (-1 or +1).
using AdjacentImageHandler = std::function<std::string(int direction)>;

// Builds the viewer in `panel`. Without an adjacency handler the viewer steps through the photo
// files itself; `show_image` makes a click on the main photo open it in the default viewer.
void make_vehicle_image(wxWindow* panel, AdjacentImageHandler adjacent_image_handler = {},
                        bool show_image = true);

// One photo slot: a photo window named `name` showing `image_name` stretched to `size`, with its
// label window `label_name` on top. When `image_name` cannot be loaded the photo window is empty,
// gets no label and stays out of `sizer`.
wxWindow* make_static_bitmap(wxWindow* parent, wxSizer* sizer, const std::string& name,
                             const std::string& label_name, const std::string& image_name,
                             Size size);

// Opens a photo of the picture cache with its default program, without waiting for it. Empty
// or no value does nothing; a path outside the picture cache is refused.
void show_image(const std::optional<std::string>& selected_image);

// Kept for old callers: the logging parameters are ignored; the last four set the window names.
void init(const std::string& logger_name, const std::string& logger_file,
          const std::string& logger_folder = "log",
          const std::string& logger_format = "%(asctime)s %(levelname)-8s %(message)s",
          const std::string& image_main = "photo_main", const std::string& image_scrl = "photo_",
          const std::string& label_main = "photo_label_main",
          const std::string& label_scrl = "photo_label_",
          std::source_location caller = std::source_location::current());

// The photo `direction` stories away from `selected` (which need not exist); "" when there is
// no selected photo or its name has no story marker. With `main`, an existing new photo becomes
// the current one.
std::string adjacent_image(const std::optional<std::string>& selected, int direction,
                           bool main = false);

// Shows `image_path` in the slot `control_name`, fitted to the slot, and writes its label.
// Throws std::runtime_error when the picture cannot be read or has more pixels than
// MAX_PHOTO_PIXELS (it is measured from its header and not decoded then).
void resize_image(const std::string& control_name, const std::string& image_path,
                  bool small = false, std::optional<double> offset = std::nullopt);

// Sets a label to "<index>: <offset>", or empties it when there is no index.
void change_label(const std::string& label, std::optional<int> index = std::nullopt,
                  const std::optional<std::string>& offset = std::nullopt);

// The photos change_image(image_path) shows, read and fitted to their slots ahead of time.
struct PreparedPhotos;

// Reads and fits, on the calling thread (meant for a worker), the photos that
// change_image(image_path) shows: the main photo and the stories -1, 0 and +1. Reading a photo
// costs time and memory after its size; this way the GUI thread only sets the bitmaps. Each photo
// is measured from its header first and one beyond the pixel bound is not decoded. Prepares
// nothing before the viewer is loaded.
std::shared_ptr<const PreparedPhotos> prepare_photos(const std::string& image_path);

// Asks the viewer's one photo worker for what prepare_photos(image_path) makes. The worker
// prepares one request at a time, in the order asked (the viewer's own steps among them), and
// drops a request, before each of its photos, once `still_wanted` says no; so however fast
// the user moves on, the photos of one vehicle are read at a time, and those of a vehicle no
// longer selected are not read. `still_wanted` is asked on the worker and on asking threads;
// `deliver` gets the photos on the worker and hands them to the GUI thread. Asks nothing before
// the viewer is loaded.
void request_photos(const std::string& image_path, std::function<bool()> still_wanted,
                    std::function<void(std::shared_ptr<const PreparedPhotos>)> deliver);

// Shows a vehicle from its story-0 photo: the main slot and the stories -1, 0 and +1 in the
// small slots. A vehicle without offsets shows no offsets. A photo found in `prepared` is shown
// from there, any other is read now. Safe to call from any thread: off the GUI thread the photos
// are prepared there and the call is handed over to the GUI thread.
void change_image(const std::string& image_path,
                  const std::optional<OffsetMap>& offsets = std::nullopt,
                  std::shared_ptr<const PreparedPhotos> prepared = nullptr);

// Clears the viewer back to the placeholder pictures. Safe to call from any thread.
void set_placeholders();

// Tests: called on the thread that decodes a photo, just before it decodes it, with the photo's
// path; it may hold that thread. Empty: none.
void set_decode_probe(std::function<void(const std::string& path)> probe);

}  // namespace vehicle_photos::vehicle_image
