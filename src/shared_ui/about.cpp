/*
 * Builds the About dialog from a loaded image, a few text functions and a column of links. The
 * image is read before any window is made, then the dialog is filled from top to bottom and shown
 * without blocking. Clicks arrive later, through handlers that hand their target to dialogs(), so
 * a replaced Dialogs object sees them too. A contact click takes a longer path: send_mail checks
 * os_name, reads the address off the link and has mail_text compose the message. The init function
 * stands apart and touches none of this.
 */
#include "shared_ui/about.h"

#include <sys/utsname.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <stdexcept>

#include "shared_ui/as_typed.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace shared_ui::about {

namespace {

// Used both for the scaling in about() and for the height computed by picture_height, so the
// proportions hold when it changes.
constexpr int PICTURE_WIDTH = 50;

// Clang must be tested first: it defines __GNUC__ as well and would otherwise be reported as GCC.
std::string compiler_text() {
#if defined(__clang__)
    return "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) +
           "." + std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
    return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
           std::to_string(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_FULL_VER)
    // A _MSC_VER of 1938 with a _MSC_FULL_VER of 193833130 gives "MSVC 19.38.33130".
    return "MSVC " + std::to_string(_MSC_VER / 100) + "." + std::to_string(_MSC_VER % 100) + "." +
           std::to_string(_MSC_FULL_VER % 100000);
#else
    // Falls back to the language standard: 202002 / 100 gives "C++ 2020.0.0".
    return "C++ " + std::to_string(__cplusplus / 100) + ".0.0";
#endif
}

// Opens a pre-filled mail on Windows only; elsewhere the click just leaves a warning in the log.
void send_mail(wxHyperlinkEvent& event, const std::string& name, const std::string& version) {
    const std::string os = os_name();
    if (os != "Windows") {
        vorpel_helpers::log::get_logger().warning("Sending e-mail not implemented for " + os);
        return;
    }
    // The label doubles as the mail address, because about() gives each contact link its address
    // as label. Changing what the link shows would change where the mail goes.
    const auto* link = dynamic_cast<wxHyperlinkCtrl*>(event.GetEventObject());
    if (link == nullptr) return;
    shared_ui::dialogs().launch_default(to_wx(mail_text(from_wx(link->GetLabel()), name, version)));
}

wxImage load_image(const std::string& icon) {
    // An image format can be read only once its handler is registered. The test keeps a second
    // About box from registering them all again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    wxImage image;
    {
        const wxLogNull quiet;  // a failed load is reported by the exception below
        image.LoadFile(to_wx(icon));
    }
    // LoadFile's result is not looked at; an image that failed to load is not Ok. The log is
    // already back on here, as the quiet block has ended.
    if (!image.IsOk()) {
        throw std::runtime_error("The icon file " + icon + " cannot be read as an image.");
    }
    return image;
}

}  // namespace

std::string about_text(const std::string& name, const std::string& version) {
    return name + " " + version + " (x64)\nWritten using " + compiler_text() +
           "\nGUI created using " + from_wx(wxGetLibraryVersionInfo().GetVersionString());
}

int picture_height(int w, int h) {
    // The cast keeps the fraction: for 200 x 100 it gives 0.5 * 50 = 25, where integer division
    // would give 0. The width must not be zero.
    const double scaled = static_cast<double>(h) / static_cast<double>(w) * PICTURE_WIDTH;
    // A very flat image, say 1000 x 10, comes to 0.5 and truncates to 0, which is no valid size to
    // scale to, so it becomes 1.
    return std::max(1, static_cast<int>(scaled));
}

std::string mail_text(const std::string& address, const std::string& name,
                      const std::string& version) {
    return "mailto:" + address + "?subject=" + name + " " + version +
           "&body=Please describe your problem/suggestion. If reporting a bug, include the log "
           "file (found in logs folder of the application). Screenshots also appreciated (if "
           "applicable). You may delete this.";
}

// Windows is settled at compile time; other systems are asked at run time and answer with their
// kernel's name, so macOS reads "Darwin". A failed uname gives "unknown".
std::string os_name() {
#ifdef __WINDOWS__
    return "Windows";
#else
    struct utsname info {};
    if (uname(&info) != 0) return "unknown";
    return info.sysname;
#endif
}

void about(wxWindow* app, const std::string& name, const std::string& changelog_url,
           const std::string& version, const std::string& icon,
           std::span<const helpers::consts::Contact> authors) {
    const wxImage image = load_image(icon);
    wxIcon frame_icon;
    frame_icon.CopyFromBitmap(wxBitmap(image));

    // Built whole before it is given its parent's tree for good: a failure leaves nothing.
    auto* dlg = new wxDialog(app, wxID_ANY, "About", wxDefaultPosition, wxDefaultSize,
                             wxSYSTEM_MENU | wxCAPTION | wxCLOSE_BOX | wxCLIP_CHILDREN, "about");
    try {
        dlg->SetIcon(frame_icon);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        const wxSizerFlags centred = wxSizerFlags().Border(wxLEFT | wxRIGHT, 10).Center();
        const wxSizerFlags expanding = wxSizerFlags().Border(wxLEFT | wxRIGHT, 10).Expand();
        sizer->AddSpacer(10);

        // Only the picture in the dialog is scaled; the frame icon above uses the image at full
        // size.
        const wxImage picture =
            image.Scale(PICTURE_WIDTH, picture_height(image.GetWidth(), image.GetHeight()),
                        wxIMAGE_QUALITY_NORMAL);
        sizer->Add(new wxStaticBitmap(dlg, wxID_ANY, wxBitmap(picture)), centred);
        // Name and version may contain "&", which a static text would take for a mnemonic.
        sizer->Add(new wxStaticText(dlg, wxID_ANY, as_typed(to_wx(about_text(name, version))),
                                    wxDefaultPosition, wxDefaultSize, wxALIGN_CENTER),
                   centred);

        auto* changelog = new wxHyperlinkCtrl(dlg, wxID_ANY, "changelog", to_wx(changelog_url),
                                              wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
        changelog->Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent& event) {
            shared_ui::dialogs().launch_default(event.GetURL());
        });
        sizer->Add(changelog, centred);
        sizer->Add(new wxStaticLine(dlg), wxSizerFlags().Expand());

        // Each contact adds a caption and a link below it; an empty span leaves just the separator
        // line above the button.
        for (const auto& [caption, address] : authors) {
            sizer->Add(new wxStaticText(dlg, wxID_ANY, as_typed(to_wx(caption))), centred);
            auto* link = new wxHyperlinkCtrl(dlg, wxID_ANY, to_wx(address), to_wx(address),
                                             wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
            // Handled here and not passed on, so the toolkit opens nothing by itself.
            link->Bind(wxEVT_HYPERLINK, [name, version](wxHyperlinkEvent& event) {
                // name and version are captured by copy: the dialog is modeless, so a click comes
                // after about() has returned and its reference parameters may be gone.
                send_mail(event, name, version);
            });
            sizer->Add(link, expanding);
        }

        sizer->Add(new wxButton(dlg, wxID_OK, "Close"), centred);
        sizer->AddSpacer(10);
        // Must follow the last Add, since the dialog is sized to what the sizer holds at this
        // point. The dialog owns the sizer from here on.
        dlg->SetSizerAndFit(sizer);
    } catch (...) {
        // Destroying the dialog also removes the controls already created in it; the caller then
        // gets the original exception.
        dlg->Destroy();
        throw;
    }
    dlg->Show();
}

// The first four arguments are ignored. The default for caller is evaluated at the call site, so
// the warning carries the place that still calls this function.
void init(std::string_view, std::string_view, std::string_view, std::string_view,
          std::source_location caller) {
    vorpel_helpers::log::get_logger().warning(
        "This function has been deprecated and does nothing. Logging is done to logging's root "
        "logger.",
        caller);
}

}  // namespace shared_ui::about
