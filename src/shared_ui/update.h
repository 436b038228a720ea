#pragma once
// The start-up self-update: the newest update channel, and the check that offers the server's
// version, downloads the installer, tests its digest and signature and starts it.
#include <wx/dialog.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/update_http.h"
#include "helpers/update_query.h"

namespace shared_ui::update {

using helpers::update_query::NewestChannel;

// The channel among `channels` whose update reply has the newest version (the first among
// equals), with that version; nothing when no channel answered with 200. Failures reach the
// caller: helpers::update_http::ConnectionError (ProxyError for the proxy),
// helpers::update_query::MissingSectionHeaderError, and others for unreadable replies.
NewestChannel get_newest_channel(const std::string& url, const std::vector<std::string>& channels);

// Where the check finds its trust anchor and puts the installer, and how long it waits.
struct UpdateSettings {
    // PEM public key that installers must be signed with; empty: the one under res/.
    std::filesystem::path signer_key;
    // A private folder for the installer is made in here; empty: the system's temporary folder.
    std::filesystem::path download_parent;
    helpers::update_http::Limits query_limits = helpers::update_http::query_limits();
    helpers::update_http::Limits download_limits = helpers::update_http::download_limits();
    // Runs a request that the check waits for; empty: on the calling thread. Start-up hands it
    // a runner that keeps a wait window painted meanwhile.
    std::function<void(const std::function<void()>& request)> run_request;
};

// Asks the update server at `ver_url` for the newest version and, when it differs from
// `curr_version` and the user agrees, downloads the installer named `file_name`, checks its
// MD5 digest and its signature and starts it. True when the installer has been started (the
// program must then end); false otherwise. Failures are logged and shown, never thrown.
bool check_for_updates(const std::string& ver_url, const std::string& file_name,
                       const std::string& changelog_url, const std::string& curr_version,
                       const std::string& icon_file, const UpdateSettings& settings = {});

// Deprecated: only reports that it does nothing.
void init(std::string_view logger_name, std::string_view logger_file,
          std::string_view logger_folder = "log",
          std::string_view logger_format =
              "%(asctime)s %(name)-6s %(levelname)-8s [%(filename)s: %(lineno)d] %(message)s",
          std::source_location caller = std::source_location::current());

// The download's progress display.
class Progress {
  public:
    virtual ~Progress() = default;
    virtual void update(int value, const std::string& message) = 0;
    // Shows that work goes on without a known end.
    virtual void pulse() {}
};

// How the check shows its Update dialog and its progress; tests put in their own so that no
// modal window blocks them.
class Ui {
  public:
    virtual ~Ui() = default;
    // Shows the Update dialog modally and returns the identifier it ended with.
    virtual int show_modal(wxDialog& dialog);
    // Opens the progress dialog; closing it is destroying the result.
    virtual std::unique_ptr<Progress> open_progress(const std::string& title,
                                                    const std::string& message, int maximum);
};

Ui& ui();
// Replaces the Ui in force; nullptr restores the real one.
void set_ui(std::unique_ptr<Ui> replacement);

}  // namespace shared_ui::update
