// The main window's status bar: the connection LED in field 0 and the service link settings in
// fields 1 to 6, each written as its prefix followed by the value.
#include <wx/image.h>
#include <wx/log.h>
#include <wx/statbmp.h>

#include <utility>
#include <vector>

#include "helpers/consts.h"
#include "ovu/status_leds.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/enhanced_status_bar.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
using shared_ui::to_wx;

namespace status_leds {

namespace {

std::vector<std::pair<std::string, wxBitmap>>& table() {
    static std::vector<std::pair<std::string, wxBitmap>> leds;
    return leds;
}

// An LED that shows nothing, so the field stays empty rather than the window failing.
wxBitmap empty_led() {
    wxImage image(consts::LED_SIZE, consts::LED_SIZE);
    image.InitAlpha();
    for (int x = 0; x < consts::LED_SIZE; ++x)
        for (int y = 0; y < consts::LED_SIZE; ++y) image.SetAlpha(x, y, wxALPHA_TRANSPARENT);
    return wxBitmap(image);
}

wxBitmap load_led(const std::string& colour, const std::filesystem::path& path) {
    wxImage image;
    {
        wxLogNull quiet;  // reported below, in the program's own log
        image.LoadFile(to_wx(path.string()), wxBITMAP_TYPE_ANY);
    }
    if (image.IsOk()) image.Rescale(consts::LED_SIZE, consts::LED_SIZE, wxIMAGE_QUALITY_NORMAL);
    if (!image.IsOk()) {
        vorpel_helpers::log::get_logger().error(
            "Led " + colour + " could not be loaded. Please make sure it exists on " +
            path.string() + " or reinstall the application.");
        return empty_led();
    }
    return wxBitmap(image);
}

}  // namespace

void load_leds() {
    auto& leds = table();
    leds.clear();
    for (const auto& [colour, path] : consts::LEDS())
        leds.emplace_back(colour, load_led(colour, path));
}

const wxBitmap& led(std::string_view colour) {
    for (const auto& [name, bitmap] : table())
        if (name == colour) return bitmap;
    return wxNullBitmap;
}

}  // namespace status_leds

void setup_status_bar(ZelvoOv& ovu) {
    status_leds::load_leds();
    auto* bar = new shared_ui::enhanced_status_bar::EnhancedStatusBar(&ovu);
    const int widths[] = {consts::LED_SIZE, -1, -1, -1, -1, -1, -1};
    bar->SetFieldsCount(7, widths);
    bar->AddWidget(new wxStaticBitmap(bar, wxID_ANY, status_leds::led(consts::LED_GRAY),
                                      wxDefaultPosition, wxDefaultSize, 0, consts::LED));
    const StatusDict status = ovu.shared->status_dict();
    const std::pair<const char*, std::string> fields[] = {
        {"IP: ", status.ip},
        {"Output port: ", status.output},
        {"Comm. port: ", status.communication},
        {"Pictures port: ", status.pictures},
        {"Picture type: ", status.pic_type},
        {"Story: ", status.story},
    };
    int field = 1;
    for (const auto& [prefix, value] : fields) bar->SetStatusText(to_wx(prefix + value), field++);
    ovu.SetStatusBar(bar);
}

}  // namespace ovu
