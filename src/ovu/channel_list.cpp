/*
 * Fetches the names of the update channels over HTTP and falls back to a built-in list whenever
 * that doesn't work. update_channels() reads the address and limits from source(), sends one
 * blocking request, then checks the status and parses the body. Failures caught on the way end in
 * list::fallback(), so the caller needs no error handling for them.
 */
#include "ovu/channel_list.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <chrono>
#include <optional>

#include "helpers/channel_list.h"
#include "helpers/consts.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu::channel_list {

namespace http = helpers::update_http;
namespace list = helpers::channel_list;

namespace {

constexpr char QUERY[] = "/ch.php?sw=zelvo-i";
constexpr std::uint64_t MAX_REPLY_BYTES = 64 * 1024;

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

std::vector<std::string> fallback_after(const std::string& why) {
    logger().warning("The list of update channels could not be read: " + why +
                     " Using fallback options.");
    return list::fallback();
}

void connection_error_box(wxWindow* parent, const std::string& base_url) {
    const std::string text = "Could not connect to " + base_url +
                             " to get the list of available ZeLVO-I update channels! Using "
                             "fallback options. Make sure you're connected to the internet and "
                             "restart the application.";
    shared_ui::dialogs().message_box(shared_ui::to_wx(text), "Connection Error",
                                     wxOK | wxICON_ERROR, parent);
}

}  // namespace

Source default_source() {
    Source s;
    if (!helpers::consts::DEF_UPDATE_HOST().empty())
        s.base_url = "https://" + helpers::consts::DEF_UPDATE_HOST();
    const std::chrono::milliseconds limit{2000};
    s.limits.connect_timeout = limit;
    s.limits.header_timeout = limit;
    s.limits.total_timeout = limit;
    s.limits.stall_timeout = limit;
    s.limits.max_bytes = MAX_REPLY_BYTES;
    return s;
}

// Built on the first call and handed out by reference, so a change made through it holds for later
// calls of update_channels().
Source& source() {
    static Source in_force = default_source();
    return in_force;
}

std::vector<std::string> update_channels(wxWindow* parent) {
    const Source& from = source();
    if (from.base_url.empty()) {
        logger().info("No update host is set; the list of update channels is not asked for.");
        return list::fallback();
    }
    const std::string url = from.base_url + QUERY;
    // Declared outside the block so that it outlives the busy cursor. Each handler below returns,
    // so past the block it always holds a reply.
    std::optional<http::Reply> reply;
    {
        wxBusyCursor busy;  // the window waits for the answer, at most for the limits
        try {
            // A timeout is only logged, while a failed connection also brings up the box; both
            // then give the fallback list.
            reply = http::get(url, from.limits);
        } catch (const http::AnswerTimeout& e) {
            return fallback_after(e.what());
        } catch (const http::ConnectionError& e) {
            logger().warning(std::string("The list of update channels could not be asked for: ") +
                             e.what());
            connection_error_box(parent, from.base_url);
            return list::fallback();
        } catch (const std::exception& e) {
            return fallback_after(e.what());
        }
    }
    // An error page must not reach the parser: a 404 ends here, a 200 goes on to list::parse().
    if (reply->status >= 400)
        return fallback_after("the server answered with status " + std::to_string(reply->status) +
                              ".");
    auto names = list::parse(reply->body);
    if (!names) return fallback_after("the answer is not a list of channel names.");
    return *names;
}

}  // namespace ovu::channel_list
