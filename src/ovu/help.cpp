/*
 * Shows the user manual by trying two places in order. A call takes a copy of the source in force,
 * fills its gaps with the defaults and probes the remote address; if that answers well, the
 * address goes to the default browser and the work ends there. Otherwise the local file is checked
 * and launched, and each way this can fail gets both a log line and a box.
 */
#include "ovu/help.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <system_error>

#include "helpers/consts.h"
#include "helpers/update_http.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
using shared_ui::to_wx;

namespace help {

Source default_source() {
    Source s;
    s.remote = consts::DOCUMENTATION_REMOTE;
    s.local = consts::DOCUMENTATION();
    return s;
}

Source& source() {
    static Source in_force;
    return in_force;
}

namespace {

// Works on a copy, so defaults filled in here are not written back: a field left empty in source()
// is still empty at the next call.
Source resolved() {
    Source s = source();
    if (s.remote.empty()) s.remote = consts::DOCUMENTATION_REMOTE;
    if (s.local.empty()) s.local = consts::DOCUMENTATION();
    return s;
}

bool remote_available(const Source& s) {
    wxBusyCursor busy;  // the window waits for the answer, at most for the time-out
    try {
        const long status = helpers::update_http::head_status(s.remote, s.timeout);
        // A redirect such as 302 counts as available, 404 or 500 does not, and neither does a
        // status of zero or less.
        return status > 0 && status < 400;
    } catch (const std::exception&) {
        // An exception from the request counts as "not available", which sends open_help on to the
        // local copy.
        return false;
    }
}

bool is_file(const std::filesystem::path& path) {
    // With an error_code the check answers false for an unreadable or missing path instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

}  // namespace help

void open_help() {
    auto& logger = vorpel_helpers::log::get_logger();
    const help::Source s = help::resolved();
    if (help::remote_available(s)) {
        shared_ui::dialogs().launch_default(to_wx(s.remote));
        return;
    }
    logger.warning("Failed to open remote documentation at " + s.remote + ". Trying local copy.");
    if (!help::is_file(s.local)) {
        shared_ui::dialogs().message_box(
            "Could not open help, because remote location is unreachable and local file does "
            "not exist. Consult log for more information.",
            "Documentation not found!", wxOK | wxICON_ERROR, nullptr);
        logger.error("Manual found neither remotely (" + s.remote + ") nor locally (" +
                     s.local.string() + ").");
        return;
    }
    // The file is handed to its default viewer, never run as a program.
    if (!shared_ui::dialogs().launch_default(to_wx(s.local.string()))) {
        const std::string text = "The manual " + s.local.string() + " could not be opened.";
        logger.error(text);
        shared_ui::dialogs().message_box(to_wx(text), "Documentation not opened",
                                         wxOK | wxICON_ERROR, nullptr);
    }
}

}  // namespace ovu
