/*
 * Runs the start-up update check from the first query to the started installer. The reply of the
 * update server gives a version, an installer address and an MD5 digest. After the user agrees,
 * the installer is written into a private folder, tested for its digest, then for its signature,
 * and only then made executable and launched. Each stage relies on the one before, so their order
 * matters. The windows are opened through a replaceable Ui object held in one process-wide
 * pointer, while message boxes, links and the launch go through the shared dialogs object.
 */
#include "shared_ui/update.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <exception>
#include <fstream>

#include "helpers/exception_report.h"
#include "helpers/text_forms.h"
#include "helpers/update_install.h"
#include "helpers/update_version.h"
#include "shared_ui/about.h"
#include "shared_ui/as_typed.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace shared_ui::update {

namespace fs = std::filesystem;
namespace http = helpers::update_http;
namespace install = helpers::update_install;
using helpers::update_query::UpdateReply;
using helpers::update_version::Version;

namespace {

constexpr char FAILED_CAPTION[] = "Update failed!";

// The real progress display. Its window lives exactly as long as this object, so resetting the
// owning pointer closes it.
class ProgressDialog : public Progress {
  public:
    ProgressDialog(const std::string& title, const std::string& message, int maximum)
        : dialog_(std::make_unique<wxProgressDialog>(to_wx(title), to_wx(message), maximum)) {}
    void update(int value, const std::string& message) override {
        // The default dialog style has no Cancel button, so the answer of Update is dropped.
        dialog_->Update(value, to_wx(message));
    }
    void pulse() override { dialog_->Pulse(); }

  private:
    std::unique_ptr<wxProgressDialog> dialog_;
};

// Returns the pointer itself by reference so that set_ui can exchange the object. It is created on
// first use, and no lock guards it.
std::unique_ptr<Ui>& current_ui() {
    static std::unique_ptr<Ui> instance = std::make_unique<Ui>();
    return instance;
}

// The Update dialog goes through the toolkit's deferred destruction, whichever way the check
// ends.
struct DeferredDestroy {
    void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
using DialogHandle = std::unique_ptr<wxDialog, DeferredDestroy>;

// Longest failure description a message box shows: a description can quote what the server
// sent (a reply is up to a megabyte), and the box must still fit on the screen.
constexpr std::size_t MAX_SHOWN_DESCRIPTION = 300;

// The failure's description without a closing full stop, for a sentence that goes on. A
// quote of the server's bytes may end inside a character (or hold no text at all); the box
// shows what comes before that, since a message that is not UTF-8 would show nothing.
std::string description(const std::exception& e) {
    std::string text = e.what();
    // The cut counts bytes and can itself split a character, so the UTF-8 test has to come after
    // it. With a two-byte character at offsets 299 and 300, the cut keeps only its first byte and
    // the test then shortens the text to 299.
    text.resize(std::min(text.size(), MAX_SHOWN_DESCRIPTION));
    if (const std::size_t bad = helpers::text_forms::invalid_utf8_at(text);
        bad != std::string::npos) {
        text.resize(bad);
    }
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    // Can be empty, for instance when the text held only full stops and spaces.
    return text;
}

// The box has no parent window. Callers in the check close the progress and Update dialogs first,
// so the message never competes with them.
void show_failure(const std::string& message) {
    dialogs().message_box(to_wx(message), FAILED_CAPTION, wxOK | wxICON_WARNING, nullptr);
}

DialogHandle make_update_dialog(const std::string& message, const std::string& changelog_url,
                                const std::string& icon_file) {
    // The handle owns the dialog from here on, and the dialog owns the controls created with it as
    // parent, so an exception halfway through the building still destroys them all.
    DialogHandle dialog(new wxDialog(nullptr, wxID_ANY, "Update", wxDefaultPosition, wxDefaultSize,
                                     wxSYSTEM_MENU | wxCAPTION | wxCLOSE_BOX | wxCLIP_CHILDREN,
                                     "update"));
    // No frame exists yet, so nobody has registered the image handlers.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    {
        const wxLogNull quiet;  // a missing icon leaves the title bar plain; the update goes on
        wxImage image(to_wx(icon_file));
        if (image.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(image));
            dialog->SetIcon(icon);
        }
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags border = wxSizerFlags().Border(wxALL, 5);
    sizer->Add(new wxStaticText(dialog.get(), wxID_ANY, as_typed(to_wx(message))), border);
    auto* link =
        new wxHyperlinkCtrl(dialog.get(), wxID_ANY, "changelog", to_wx(changelog_url),
                            wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE, "changelog");
    // The handler does not skip the event, so it counts as handled and the control does not also
    // open the address by itself.
    link->Bind(wxEVT_HYPERLINK,
               [](wxHyperlinkEvent& event) { dialogs().launch_default(event.GetURL()); });
    sizer->Add(link, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(dialog.get(), wxID_YES, "Yes"));
    buttons->Add(new wxButton(dialog.get(), wxID_NO, "No"));
    sizer->Add(buttons, wxSizerFlags(border).Right());
    // Yes ends the dialog with wxID_YES. No, the Escape key and the close box end it with some
    // other identifier, which is why the caller compares with wxID_YES alone.
    dialog->SetAffirmativeId(wxID_YES);
    dialog->SetEscapeId(wxID_NO);
    dialog->SetSizerAndFit(sizer);
    return dialog;
}

// The installer's detached signature, fetched from beside it.
std::string fetch_signature(const std::string& installer_url, const http::Limits& limits) {
    // A copy of the caller's limits in which only the size and the total time are tightened; a
    // signature is tiny compared with the installer.
    http::Limits small = limits;
    small.max_bytes = 4096;
    small.total_timeout = http::query_limits().total_timeout;
    const http::Reply reply = http::get(installer_url + install::SIGNATURE_SUFFIX, small);
    if (reply.status != 200) {
        // This type leads to the signature message in check_for_updates. An exception of another
        // type, such as a lost connection, ends in its general handler instead.
        throw install::SignatureError("The installer's signature is missing (status " +
                                      std::to_string(reply.status) + ").");
    }
    return reply.body;
}

}  // namespace

int Ui::show_modal(wxDialog& dialog) { return dialog.ShowModal(); }

std::unique_ptr<Progress> Ui::open_progress(const std::string& title, const std::string& message,
                                            int maximum) {
    return std::make_unique<ProgressDialog>(title, message, maximum);
}

// The reference holds only until the next set_ui, which destroys the object behind it.
Ui& ui() { return *current_ui(); }

void set_ui(std::unique_ptr<Ui> replacement) {
    // The pointer is never left null, so ui() can dereference it without a test.
    current_ui() = replacement ? std::move(replacement) : std::make_unique<Ui>();
}

NewestChannel get_newest_channel(const std::string& url, const std::vector<std::string>& channels) {
    return helpers::update_query::get_newest_channel(url, channels);
}

bool check_for_updates(const std::string& ver_url, const std::string& file_name,
                       const std::string& changelog_url, const std::string& curr_version,
                       const std::string& icon_file, const UpdateSettings& settings) {
    auto& log = vorpel_helpers::log::get_logger();
    log.debug("Checking for updates ...");
    // Both windows are declared outside the try block so that the handler at the end can still
    // close them.
    DialogHandle dialog;
    std::unique_ptr<Progress> progress;
    // May run when either window is already gone or was never opened; resetting an empty pointer
    // does nothing.
    const auto close_windows = [&] {
        progress.reset();
        dialog.reset();
    };
    // Updated before each stage, so the log entry of a failure can say what was going on.
    std::string step = "sending the update query";
    try {
        // The runner must not return before the request has finished: the requests fill local
        // variables by reference, and those are read on the very next line.
        const auto run = [&](const std::function<void()>& request) {
            if (settings.run_request)
                settings.run_request(request);
            else
                request();
        };
        http::Reply reply;
        run([&] { reply = http::get(http::encode_url(ver_url), settings.query_limits); });
        if (reply.status != 200) {
            // An error status is only logged. The user sees no message box, unlike with a failed
            // connection, which throws.
            log.warning("Update check failed! Error code " + std::to_string(reply.status));
            return false;
        }
        step = "reading the update reply";
        const UpdateReply update = UpdateReply::parse(reply.body, reply.charset);
        const std::string ver_text = update.value("ver");
        const Version ver = Version::parse(ver_text);
        const Version current = Version::parse(curr_version);
        // Only an equal version ends the check. An older one on the server goes on and is offered
        // as a rollback.
        if (ver == current) return false;
        log.info("Latest release: " + ver_text + ", Current: " + curr_version);

        step = "requesting the installer";
        const std::string installer_url = http::encode_url("http://" + update.value("loc"));
        std::unique_ptr<http::Download> started;
        // The download is opened before the user is asked, but its body is read only further down,
        // by read_body.
        run([&] {
            started = std::make_unique<http::Download>(installer_url, settings.download_limits);
        });
        http::Download& download = *started;

        step = "asking whether to update";
        // Equal versions have already returned, so the second text means an older one: with 2.1
        // running and 2.0 on the server, the user is asked about a rollback.
        const std::string message =
            ver > current ? "New version (" + ver_text + ") is available. Do you wish to update?"
                          : "You are using version " + curr_version + " while " + ver_text +
                                " is the latest on chosen update channel (" +
                                install::channel_of(ver_url) + "). Do you wish to rollback?";
        dialog = make_update_dialog(message, changelog_url, icon_file);
        if (ui().show_modal(*dialog) != wxID_YES) {
            close_windows();
            return false;
        }

        step = "downloading the installer";
        const auto length = download.header("Content-Length");
        // Without the length there is no maximum for the progress dialog, so the general handler
        // ends the update.
        if (!length) throw std::runtime_error("The installer reply has no Content-Length header");
        const std::uint64_t size_kb = install::size_in_kb(*length);
        const int maximum = install::progress_maximum(size_kb);
        progress =
            ui().open_progress("Downloading", install::progress_message(0, size_kb), maximum);
        // Goes with its file on every way out but a started installer.
        install::DownloadFolder folder(settings.download_parent.empty() ? fs::temp_directory_path()
                                                                        : settings.download_parent);
        // Only the last part of the name is used, so the file lands directly in the private
        // folder: `setup/app.exe` becomes `app.exe`.
        const fs::path installer = folder.path() / fs::path(file_name).filename();
        // Fetched while the progress dialog is up, so the wait never leaves the user without a
        // window; its outcome is judged only after the digest test.
        std::string signature;
        // Kept instead of thrown, so a download that is damaged and also lacks its signature is
        // reported as damaged.
        std::exception_ptr signature_failure;
        try {
            signature = fetch_signature(installer_url, settings.download_limits);
        } catch (...) {
            signature_failure = std::current_exception();
        }
        {
            std::ofstream out(installer, std::ios::binary | std::ios::trunc);
            // A file stream reports errors through its state and does not throw by default.
            // Testing after opening, after each piece and after closing turns a full disk into an
            // exception.
            const auto check_written = [&] {
                if (!out) {
                    throw std::runtime_error("The file " + installer.string() +
                                             " cannot be written");
                }
            };
            check_written();
            std::uint64_t pieces = 0;
            download.read_body([&](std::string_view piece) {
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                check_written();
                ++pieces;
                progress->update(install::progress_value(pieces, maximum),
                                 install::progress_message(pieces, size_kb));
            });
            progress.reset();
            // Closing writes out what is still buffered, so a last write error can show up only
            // now. The digest test below also needs the complete file on disk.
            out.close();
            check_written();
        }

        step = "testing the installer's digest";
        // The digest is taken from the file on disk, not from the received pieces, so it covers
        // the writing too.
        if (install::md5_file(installer) != update.value("md5")) {
            close_windows();
            log.error("Installer hash didn't match. File may be corrupted. Update aborted.");
            show_failure(
                "Could not validate installer hash. File likely corrupted. Update aborted. If the "
                "problem persist contact application maintainer.");
            return false;
        }

        step = "checking the installer's signature";
        try {
            // Rethrown inside this try block: a SignatureError gets the signature message below,
            // anything else goes on to the outer handler.
            if (signature_failure) std::rethrow_exception(signature_failure);
            install::verify_signature(
                installer, signature,
                settings.signer_key.empty() ? install::UPDATE_SIGNER_KEY() : settings.signer_key);
        } catch (const install::SignatureError& e) {
            close_windows();
            log.error(std::string("Installer signature could not be verified: ") + e.what() +
                      " Update aborted.");
            show_failure(
                "Could not verify the installer's signature. Update aborted. If the problem "
                "persist contact application maintainer.");
            return false;
        }

        step = "starting the installer";
        // Comes after both tests, so a file that failed either one is never made executable or
        // started.
        install::make_executable(installer);
        if (!dialogs().launch_detached({fs::absolute(installer).string()})) {
            throw std::runtime_error("The installer " + installer.string() +
                                     " could not be started");
        }
        // From here the folder must outlive this function, or its destructor would delete the
        // installer that has just been started. A failed launch throws before this line, and the
        // folder is then removed.
        folder.keep();
        close_windows();
        log.debug("Update successful!");
        return true;
    } catch (const std::exception& e) {
        // The stream and the download folder are already destroyed at this point, but the windows
        // are not, and they must go before the message box opens.
        close_windows();
        log.warning("An exception occurred while trying to update. Update aborted.\n" +
                    helpers::exception_report::describe(std::current_exception()).type + ": " +
                    e.what() + " (while " + step + ")");
        // The box gets the shortened description; the full text, the exception type and the stage
        // are in the log.
        show_failure("An error has occurred: " + description(e) + ". Update aborted.");
        return false;
    }
}

void init(std::string_view logger_name, std::string_view logger_file,
          std::string_view logger_folder, std::string_view logger_format,
          std::source_location caller) {
    // The same deprecated logging entry point as the About module's.
    about::init(logger_name, logger_file, logger_folder, logger_format, caller);
}

}  // namespace shared_ui::update
