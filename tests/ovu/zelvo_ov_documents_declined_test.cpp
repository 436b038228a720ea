// A Save, Upload or Generate Template that ends at a question or fails leaves the window as it
// was: the next command writes and sends what it would have without it.
#include <wx/stc/stc.h>
#include <zip.h>

#include <thread>

#include "cancel_seams.h"
#include "documents_fixture.h"
#include "fakes/fake_service.h"
#include "helpers/conf_archive.h"
#include "helpers/thread_registry.h"
#include "ovu/zelvo_ov_documents.h"

namespace documents_test {

namespace ca = helpers::conf_archive;
namespace fs = std::filesystem;

namespace {

// Each entry of an archive as "<name>\n<bytes>", in order: every byte but the entry times.
std::vector<std::string> entries_of(const fs::path& path) {
    std::vector<std::string> out;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        out.push_back("(no archive at " + path.string() + ")");
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        out.push_back(std::string(stat.name) + "\n" + bytes);
    }
    zip_discard(archive);
    return out;
}

wxStyledTextCtrl* editor_in(wxWindow* scope) {
    if (auto* found = dynamic_cast<wxStyledTextCtrl*>(scope)) return found;
    for (wxWindow* child : scope->GetChildren())
        if (auto* found = editor_in(child)) return found;
    return nullptr;
}

enum class Command { save, upload, template_ };
enum class Declined {
    form_change_cancelled,  // Cancel in "Configuration form changes"
    overwrite_refused,      // No at "Warning!"
    write_failed,           // the file cannot be written, the service refuses the connection
    cancelled,              // Cancel of "Please wait" once connected, before anything is sent
};

std::string name_of(Command command) {
    switch (command) {
        case Command::save:
            return "Save";
        case Command::upload:
            return "Upload";
        case Command::template_:
            return "Generate Template";
    }
    return "";
}

std::string name_of(Declined way) {
    switch (way) {
        case Declined::form_change_cancelled:
            return "Cancel in the form-change box";
        case Declined::overwrite_refused:
            return "No at Warning!";
        case Declined::write_failed:
            return "a write that fails";
        case Declined::cancelled:
            return "Cancel before anything is sent";
    }
    return "";
}

}  // namespace

class Declining : public DocumentsFixture {
  protected:
    void SetUp() override {
        keep_real_pages = true;
        DocumentsFixture::SetUp();
        fresh_window();
    }
    void TearDown() override {
        stop_threads();
        config::set_site_name("generic");
        config::set_device_id("undefined");
        DocumentsFixture::TearDown();
    }
    void stop_threads() {
        window->shared->request_stop();
        helpers::thread_registry::registry().join_all(std::chrono::seconds(5));
    }

    // A new main window, as the program starts: no kept global document, no pages, form 5,
    // site "SiteA", the fake service as its peer.
    void fresh_window() {
        stop_threads();
        window->Destroy();
        pump();
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        register_stand_ins(window->registry, keep_real_pages);
        add_missing_global_controls();
        pump();
        window->set_form(5);
        config::set_site_name("SiteA");
        config::set_device_id("D1");
        window->shared->update_status([&](ovu::StatusDict& status) {
            status.ip = "127.0.0.1";
            status.communication = fake.port_text();
        });
        dialogs->messages.clear();
        dialogs->answers.clear();
        dialogs->files.clear();
        fake.set_listening(ovu_test::FakeService::Port::communication, true);
        fake.clear_records();
        capture->clear();
    }

    void type_custom(Base& custom, const std::string& text) {
        wxStyledTextCtrl* editor = editor_in(&custom);
        ASSERT_NE(editor, nullptr);
        editor->SetText(to_wx(text));
    }
    void type_custom(const std::string& name, const std::string& text) {
        type_custom(page(name), text);
    }
    // The one custom page, whatever it is named now.
    Base& the_custom_page() {
        for (Base* found : pages())
            if (found->class_name() == "CustomPanel") return *found;
        throw std::runtime_error("no custom page");
    }
    // A page made for form 4 (as by the New box while the site ran form 4), so that a form-5
    // write asks in the form-change box first.
    void add_form_four_page() {
        modules::base::PageForm form(4);
        add("rcv", "old1");
    }

    // The command, answered with `answers` and given `file` by its file dialog (empty: the
    // dialog is cancelled). Nothing else may be asked first.
    void run(Command command, std::deque<int> answers, const std::string& file) {
        dialogs->answers = std::move(answers);
        if (!file.empty()) dialogs->files.push_back(to_wx(file));
        switch (command) {
            case Command::save:
                window->on_save();
                break;
            case Command::upload:
                window->on_upload();
                break;
            case Command::template_:
                window->on_template();
                break;
        }
        pump();
        dialogs->answers.clear();
        dialogs->files.clear();
    }

    // What a command confirmed writes or sends: the archive's entries, or the bytes sent.
    std::vector<std::string> confirmed(Command command) {
        const std::size_t sent = fake.connections_of("conf").size();
        const fs::path target = dir / (command == Command::template_ ? "template.zip" : "out.zip");
        fs::remove(target);
        run(command, {}, command == Command::upload ? "" : target.string());
        if (command != Command::upload) return entries_of(target);
        EXPECT_TRUE(fake.wait_for("conf", sent + 1));
        const auto connections = fake.connections_of("conf");
        if (connections.size() <= sent) return {"(nothing sent)"};
        return {connections[sent].raw};
    }

    // The command declined or failing in `way`; what it showed is checked. `first`: the boxes
    // shown before the question, each answered OK.
    void decline(Command command, Declined way, const std::vector<wxString>& first = {}) {
        const fs::path target = dir / "declined.zip";
        const std::size_t sent = fake.connections_of("conf").size();
        std::vector<wxString> expected = first;
        const std::deque<int> oks(first.size(), wxOK);
        const auto then = [&](int answer) {
            std::deque<int> answers = oks;
            answers.push_back(answer);
            return answers;
        };
        dialogs->messages.clear();
        switch (way) {
            case Declined::form_change_cancelled:
                run(command, then(wxCANCEL), command == Command::upload ? "" : target.string());
                expected.push_back(ovu::documents::FORM_CHANGE_CAPTION);
                break;
            case Declined::overwrite_refused:
                run(command, then(wxNO), "");
                expected.push_back("Warning!");
                break;
            case Declined::write_failed:
                if (command == Command::upload) {
                    fake.set_listening(ovu_test::FakeService::Port::communication, false);
                    run(command, oks, "");
                    fake.set_listening(ovu_test::FakeService::Port::communication, true);
                    expected.insert(expected.end(), {"Warning!", "Upload failed!"});
                } else {
                    run(command, oks, (dir / "missing" / "declined.zip").string());
                    expected.push_back("Save failed");
                }
                break;
            case Declined::cancelled:
                ovu_test::cancel_as_step_ends(1);
                run(command, oks, "");
                ovu_test::no_cancel();
                expected.insert(expected.end(), {"Warning!", "Upload cancelled"});
                break;
        }
        std::vector<wxString> shown;
        std::string texts;
        for (const auto& m : dialogs->messages) {
            if (m.caption != ca::SAVE_TO_EXT_CAPTION) shown.push_back(m.caption);
            texts += "\n" + from_wx(m.caption + ": " + m.message);
        }
        EXPECT_EQ(shown, expected) << texts;
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(fake.connections_of("conf").size(), sent);
    }

    static std::vector<std::pair<Command, Declined>> every_way() {
        std::vector<std::pair<Command, Declined>> ways;
        for (const Command command : {Command::save, Command::upload, Command::template_})
            for (const Declined way : {Declined::form_change_cancelled, Declined::overwrite_refused,
                                       Declined::write_failed, Declined::cancelled})
                if ((way != Declined::overwrite_refused && way != Declined::cancelled) ||
                    command == Command::upload)
                    ways.emplace_back(command, way);
        return ways;
    }

    ovu_test::TempDir dir;
    ovu_test::FakeService fake;
};

// {Save, Upload, Generate Template} x {Cancel in the form-change box, No at "Warning!", a write
// that fails, Cancel of the upload before anything is sent} x {what the build changed}: the command
// that follows, confirmed, and a Save after it write and send byte for byte what they do when the
// declined command never happened. A declined Generate Template is compared with one cancelled at
// its file dialog, which leaves the form at 5 as well.
TEST_F(Declining, TheNextCommandWritesWhatItWouldHaveWithoutTheDeclinedOne) {
    struct Variant {
        std::string what;
        std::function<void()> start;   // the window before the declined command
        std::function<void()> before;  // what the user does before it
        std::function<void()> after;   // and undoes after it
    };
    const std::vector<Variant> variants = {
        {"\"Reset log levels:\" ticked, then unticked",
         [&] {
             // A site whose global document keeps levels of its own.
             const auto path = dir / "site.zip";
             ovu_test::write_file(
                 path, ca::archive_bytes(
                           {{"global.toml",
                             "[GLOBAL]\nsite_name = \"S1\"\ndevice_id = \"D1\"\n[DEFAULT]\n"
                             "log_level = 10\nlog_level_console = 10\nsites_path = \"S\"\n"},
                            {"acquisition.toml", "[DEFAULT]\n[rcv1]\ntype = \"comark\"\n"},
                            {"output.toml", "[DEFAULT]\n[out1]\nport = 9100\n"}},
                           1'700'000'000));
             load(path);
             ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
         },
         [&] { reset_levels().SetValue(true); }, [&] { reset_levels().SetValue(false); }},
        {"another site, with no global document kept yet",
         [&] {
             add("rcv", "rcv1");
             add("out", "out1");
         },
         [] {}, [] { config::set_site_name("SiteB"); }},
        {"a custom module_name typed, then removed",
         [&] {
             add("rcv", "rcv1");
             add("cus", "c1");
             type_custom("c1", "module_type = \"radar\"\nrange = 1\n");
         },
         [&] {
             type_custom(the_custom_page(),
                         "module_type = \"radar\"\nmodule_name = \"c9\"\nrange = 1\n");
         },
         [&] { type_custom(the_custom_page(), "module_type = \"radar\"\nrange = 1\n"); }},
    };
    std::vector<std::string> differing;
    for (const auto& [command, way] : every_way()) {
        for (const Variant& variant : variants) {
            const std::string row = name_of(command) + ", " + name_of(way) + ", " + variant.what;
            SCOPED_TRACE(row);
            const bool other_form = way == Declined::form_change_cancelled;
            const auto pass = [&](bool declined) {
                fresh_window();
                variant.start();
                if (other_form) add_form_four_page();
                variant.before();
                if (declined)
                    decline(command, way);
                else if (command == Command::template_)
                    run(command, {}, "");  // cancelled at its file dialog
                variant.after();
                std::vector<std::string> written = confirmed(command);
                const auto saved = confirmed(Command::save);
                written.insert(written.end(), saved.begin(), saved.end());
                EXPECT_EQ(config::zelvo_i_version.load(), 5);
                return written;
            };
            const auto without = pass(false);
            const auto with = pass(true);
            if (with == without) continue;
            if (differing.empty()) {
                EXPECT_EQ(with, without);  // the first row in full
            }
            differing.push_back(row);
        }
    }
    std::string rows;
    for (const auto& row : differing) rows += "\n" + row;
    EXPECT_TRUE(differing.empty()) << "Rows whose next command differs:" << rows;
}

// What a configuration set leaves out of pages read from an XML file: a QTU page, which no
// document holds, is left out whole with its box as the set is built, and an output page's
// filter rules go. The lines that tell of them in the log (an ERROR and a WARNING) are written
// with the file or the upload they are left out of, and only then.
TEST_F(Declining, WhatIsLeftOutIsLoggedOnlyWithTheFileOrUploadItIsLeftOutOf) {
    const std::vector<std::string> lines = {
        "Failed to write module q1. Module ignored:",
        "Module out1: 1 filter rule(s) left out of its module table"};
    const auto count = [&](const std::string& line) {
        int found = 0;
        for (const auto& record : capture->records())
            found += record.message.find(line) != std::string::npos ? 1 : 0;
        return found;
    };
    ovu_test::write_file(
        dir / "site.xml",
        "<conf><update_channel>stable</update_channel><sites_path>S</sites_path><modules>"
        "<module type=\"rcv\"><name>rcv1</name><typ>comark</typ></module>"
        "<module type=\"out\"><name>out1</name><port>9100</port>"
        "<filter_rules><element>lp</element></filter_rules></module>"
        "<module type=\"qtu\"><name>q1</name><udp_ip>10.0.0.1</udp_ip><udp_port>5000</udp_port>"
        "<vpn_host>10.0.0.2</vpn_host><vpn_port>5001</vpn_port></module></modules></conf>");
    for (const auto& [command, way] : every_way()) {
        SCOPED_TRACE(name_of(command) + ", " + name_of(way));
        fresh_window();
        load(dir / "site.xml");
        ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
        window->set_form(5);
        // The output page writes its lines to its own log.
        vorpel_helpers::log::get_logger("out1").add_handler(capture);
        std::vector<wxString> first = {ovu::documents::WRITE_FAILED_CAPTION};
        if (way != Declined::form_change_cancelled)
            first.insert(first.end(), {ovu::documents::FORM_CHANGE_CAPTION,
                                       ovu::documents::RULES_LEFT_OUT_CAPTION});
        capture->clear();
        decline(command, way, first);
        for (const std::string& line : lines) EXPECT_EQ(count(line), 0) << line;
        confirmed(command);
        EXPECT_EQ(boxes(ovu::documents::WRITE_FAILED_CAPTION), 2u);
        for (const std::string& line : lines) EXPECT_EQ(count(line), 1) << line;
        vorpel_helpers::log::get_logger("out1").remove_handler(capture);
    }
}

// A custom page whose text names its module is written under that name, and takes the name only
// with the file written or the configuration sent.
TEST_F(Declining, ACustomPageTakesTheNameItsTextGivesWithTheWrittenSet) {
    add("rcv", "rcv1");
    add("cus", "c1");
    type_custom("c1", "module_type = \"radar\"\nmodule_name = \"c9\"\nrange = 1\n");
    decline(Command::upload, Declined::overwrite_refused);
    decline(Command::save, Declined::write_failed);
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1", "c1"}));
    const auto written = confirmed(Command::save);
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1", "c9"}));
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[3].rfind("radar.toml\n", 0), 0u) << written[3];
    EXPECT_NE(written[3].find("[c9]"), std::string::npos) << written[3];

    // Two texts that give one new name: the set is not built, and neither page is renamed.
    add("cus", "c2");
    type_custom("c9", "module_type = \"radar\"\nmodule_name = \"y\"\n");
    type_custom("c2", "module_type = \"other\"\nmodule_name = \"y\"\n");
    dialogs->messages.clear();
    run(Command::save, {}, (dir / "twice.zip").string());
    ASSERT_EQ(captions(), std::vector<wxString>{"Save failed"});
    const std::string text = from_wx(dialogs->messages[0].message);
    EXPECT_NE(text.find("c2: Another module is already named y."), std::string::npos) << text;
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1", "c9", "c2"}));
    EXPECT_FALSE(fs::exists(dir / "twice.zip"));
}

// An upload whose Cancel came once its last byte was out ends as a sent upload: the window keeps
// what the build changed exactly as a plain upload does (the custom page's new name, the emptied
// deletion list, the kept global document), and the upload and Save that follow send and write
// what they do after a plain upload.
TEST_F(Declining, AnUploadCancelledAfterItsLastByteKeepsWhatASentUploadKeeps) {
    const auto pass = [&](bool cancelled_late) {
        fresh_window();
        add("rcv", "rcv1");
        add("cus", "c1");
        type_custom("c1", "module_type = \"radar\"\nmodule_name = \"c9\"\nrange = 1\n");
        window->deleted_modules = {{"rcv", "rcv2"}};
        if (cancelled_late) ovu_test::cancel_as_step_ends(2);  // the send
        run(Command::upload, {}, "");
        ovu_test::no_cancel();
        EXPECT_TRUE(fake.wait_for("conf", 1));
        std::vector<std::string> seen;
        for (const auto& m : dialogs->messages) seen.push_back(from_wx(m.caption));
        const auto sent = fake.connections_of("conf");
        seen.push_back(sent.empty() ? "(nothing sent)" : sent[0].raw);
        for (const auto& name : page_names()) seen.push_back("page " + name);
        seen.push_back("pending deletions: " + std::to_string(window->deleted_modules.size()));
        // Another site from here on: the next set takes its global settings from the kept
        // document.
        config::set_site_name("SiteB");
        dialogs->messages.clear();
        const auto next = confirmed(Command::upload);
        const auto saved = confirmed(Command::save);
        seen.insert(seen.end(), next.begin(), next.end());
        seen.insert(seen.end(), saved.begin(), saved.end());
        return seen;
    };
    std::vector<std::string> expected = pass(false);
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(expected[0], "Warning!");
    // The only difference: the user learns that Cancel came too late.
    expected.insert(expected.begin() + 1, "Upload sent");
    EXPECT_EQ(pass(true), expected);
    EXPECT_EQ(boxes("Upload failed!"), 0u);
}

}  // namespace documents_test
