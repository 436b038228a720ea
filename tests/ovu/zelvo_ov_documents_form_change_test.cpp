// The "Configuration form changes" box: what it names against what the written file lacks, and
// that it fits a small screen with buttons a real click reaches, whatever the configuration.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <sstream>

#include "documents_fixture.h"
#include "helpers/conf_archive.h"
#include "ovu/zelvo_ov_documents.h"

namespace documents_test {

namespace ca = helpers::conf_archive;

class FormChangeBox : public DocumentsFixture {
  protected:
    void SetUp() override {
        keep_real_pages = true;
        DocumentsFixture::SetUp();
    }
    ovu_test::TempDir dir;

    // Loads a configuration set of these documents (conf name -> text) as form 5 pages.
    void load_set(const std::vector<std::pair<std::string, std::string>>& confs) {
        std::vector<ca::Entry> list;
        for (const auto& [name, text] : confs) list.push_back({name + ".toml", text});
        const auto path = dir / "read.zip";
        ovu_test::write_file(path, ca::archive_bytes(list, 1'700'000'000));
        load(path);
    }
    void load_xml(const std::string& text) {
        ovu_test::write_file(dir / "read.xml", text);
        load(dir / "read.xml");
    }
    // The text of the last box with this caption; empty when there was none.
    std::string box_text(const char* caption) const {
        std::string text;
        for (const auto& m : dialogs->messages)
            if (m.caption == caption) text = from_wx(m.message);
        return text;
    }
    // The lines the form-change box lists: those between its first and its last paragraph.
    static std::vector<std::string> listed(const std::string& text) {
        const auto start = text.find("\n\n");
        const auto end = text.rfind("\n\n");
        std::vector<std::string> lines;
        if (start == std::string::npos || end <= start) return lines;
        std::istringstream in(text.substr(start + 2, end - start - 2));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The written file as text: the XML, or every document of the archive.
    static std::string written(const std::filesystem::path& path) {
        if (path.extension() == ".xml") return ovu_test::read_file(path);
        std::string text;
        for (const auto& [name, document] : ca::read_archive(path.string()).documents)
            text += "# " + name + "\n" + icm::serialize_conf(document);
        return text;
    }
};

// One global document for the form-5 cases: the site's facts and the sites path, which both
// forms hold.
const std::string GLOBAL_DOC =
    "[GLOBAL]\nsite_name = \"S1\"\ndevice_id = \"D1\"\n[DEFAULT]\nsites_path = \"S\"\n";

// `count` receive modules r1..rN of acquisition.toml, after its DEFAULT `defaults`; `own(i)`
// adds lines to module i's table.
std::string receive_doc(int count, const std::string& defaults,
                        const std::function<std::string(int)>& own = {}) {
    std::string text = "[DEFAULT]\n" + defaults;
    for (int i = 1; i <= count; ++i) {
        text += "[r" + std::to_string(i) + "]\ntype = \"comark\"\n";
        if (i == 1) text += "label = \"Entry\"\n";
        if (own) text += own(i);
    }
    return text;
}

// What the box names against what the written file lacks: each row is read in one form and
// saved in the other. `named` is the box's whole list; each text of `lacks` is absent from the
// saved file, each of `holds` present.
TEST_F(FormChangeBox, NamesAllThatTheWrittenFileLacksAndManyModulesKeyOnce) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> confs;  // a set, or
        std::string xml;                                         // an XML configuration
        std::vector<std::string> named;
        std::vector<std::string> lacks;
        std::vector<std::string> holds;
    };
    const auto user_keys = [](int i) {
        return i == 1 ? "custom_key = 1.5\nnested = {a = 1, b = \"two\"}\n" : "";
    };
    const std::string rcv2 = "<module type=\"rcv\"><name>r2</name><typ>comark</typ></module>";
    const std::vector<Case> cases = {
        {"a file's DEFAULT key that every module takes, and the user's own keys",
         {{"global", GLOBAL_DOC},
          {"acquisition", receive_doc(6, "log_level = 10\nlog_level_console = 10\n", user_keys)}},
         "",
         {"Entry (r1): custom_key, nested", "log_level, log_level_console: every module"},
         {"custom_key", "nested", "log_level"},
         {">r6</name>"}},
        {"a key in each module's own table",
         {{"global", GLOBAL_DOC},
          {"acquisition",
           receive_doc(5, "", [](int i) { return "zone = " + std::to_string(i) + "\n"; })}},
         "",
         {"zone: every module"},
         {"zone"},
         {">r5</name>"}},
        {"a key of three modules stays on their lines, one of four is named once",
         {{"global", GLOBAL_DOC},
          {"acquisition", receive_doc(6, "",
                                      [](int i) {
                                          std::string own;
                                          if (i <= 3) own += "zone = 1\n";
                                          if (i <= 4) own += "lane_group = 2\n";
                                          return own;
                                      })}},
         "",
         {"Entry (r1): zone", "r2: zone", "r3: zone",
          "lane_group: Entry (r1), r2, r3, r4 (4 modules)"},
         {"zone", "lane_group"},
         {}},
        {"global settings that an XML configuration has no place for",
         {{"global",
           "[GLOBAL]\nsite_name = \"S1\"\ndevice_id = \"D1\"\nregion = \"north\"\n[DEFAULT]\n"
           "sites_path = \"S\"\nextra_global_key = \"keep me\"\nsave_to_ext = \"out1\"\n"
           "allow_rollback = true\n"},
          {"acquisition", receive_doc(1, "")}},
         "",
         {"global.toml: GLOBAL.region, extra_global_key, save_to_ext, allow_rollback"},
         {"north", "keep me", "save_to_ext", "allow_rollback"},
         {"<sites_path>S</sites_path>"}},
        {"an output module's filter rules",
         {},
         "<conf><sites_path>S</sites_path><modules>" + rcv2 +
             "<module type=\"out\"><name label=\"Main\">out1</name><port>9100</port>"
             "<filter_rules><element>lp</element></filter_rules></module></modules></conf>",
         {"Main (out1): filter_rules"},
         {"filter_rules"},
         {"[out1]"}},
        {"a module the written form has no place for",
         {},
         "<conf><sites_path>S</sites_path><modules>" + rcv2 +
             "<module type=\"qtu\"><name>q1</name></module></modules></conf>",
         {"q1: the whole module"},
         {"q1"},
         {"[r2]"}},
        {"a kept element with a prefix",
         {},
         "<conf><sites_path>S</sites_path><modules>"
         "<module type=\"rcv\" xmlns:x=\"urn:x\"><name>r1</name><typ>comark</typ>"
         "<x:y>1</x:y></module></modules></conf>",
         {"r1: x:y"},
         {"urn:x"},
         {"[r1]"}},
        {"nothing left out",
         {},
         "<conf><sites_path>S</sites_path><modules>" + rcv2 + "</modules></conf>",
         {},
         {},
         {"[r2]"}},
        {"the update host, which a configuration set has no key for",
         {},
         "<conf><update_host>updates.example</update_host><sites_path>S</sites_path><modules>" +
             rcv2 + "</modules></conf>",
         {"Global box: Update host"},
         {"updates.example"},
         {"[r2]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool from_set = c.xml.empty();
        config::zelvo_i_version = from_set ? 5 : 4;
        // A document without an update host leaves the field as it was: each row starts empty.
        ovu::documents::global_entry(*window, helpers::consts::MAIN_UPDATE).SetValue("");
        if (from_set)
            load_set(c.confs);
        else
            load_xml(c.xml);
        window->apply_service_form(from_set ? 4 : 5);
        const auto target = dir / (from_set ? "saved.xml" : "saved.zip");
        std::filesystem::remove(target);
        dialogs->messages.clear();
        save(target);
        const std::string text = box_text(ovu::documents::FORM_CHANGE_CAPTION);
        ASSERT_FALSE(text.empty()) << "no form-change box";
        EXPECT_EQ(listed(text), c.named) << text;
        EXPECT_EQ(text.find("Nothing they hold is left out.") != std::string::npos, c.named.empty())
            << text;
        ASSERT_TRUE(std::filesystem::exists(target));
        const std::string file = written(target);
        for (const std::string& lacked : c.lacks)
            EXPECT_EQ(file.find(lacked), std::string::npos) << lacked << "\n" << file;
        for (const std::string& held : c.holds)
            EXPECT_NE(file.find(held), std::string::npos) << held << "\n" << file;
    }
}

// A box that is a real modal dialog: the form-change box is shown for real, every other box
// answered from the script.
class RealFormChangeBox : public ovu_test::ScriptedDialogs {
  public:
    int message_box(const wxString& message, const wxString& caption, long style,
                    wxWindow* parent) override {
        if (caption == ovu::documents::FORM_CHANGE_CAPTION)
            return shared_ui::Dialogs::message_box(message, caption, style, parent);
        return ScriptedDialogs::message_box(message, caption, style, parent);
    }
    int list_box(const wxString& lead, const wxString& list, const wxString& closing,
                 const wxString& caption, long style, wxWindow* parent) override {
        if (caption == ovu::documents::FORM_CHANGE_CAPTION)
            return shared_ui::Dialogs::list_box(lead, list, closing, caption, style, parent);
        return ScriptedDialogs::list_box(lead, list, closing, caption, style, parent);
    }
};

// 120 modules that each lose their file's logging keys and one key of their own (120 lines),
// the first one more, 300 characters long: the box fits a 1024x768 screen with its caption,
// lead and buttons in view, the list scrolls inside it, and a real click on Cancel ends it with
// nothing written.
TEST_F(FormChangeBox, ManyModulesFitASmallScreenAndARealClickOnCancelWritesNothing) {
    auto real = std::make_unique<RealFormChangeBox>();
    dialogs = real.get();
    shared_ui::set_dialogs(std::move(real));
    const std::string long_key(300, 'k');
    load_set(
        {{"global", GLOBAL_DOC},
         {"acquisition", receive_doc(120, "log_level = 10\nlog_level_console = 10\n", [&](int i) {
              const std::string own = "mine_" + std::to_string(i) + " = 1\n";
              return i == 1 ? own + "custom_key = 1\n" + long_key + " = 2\n" : own;
          })}});
    ASSERT_EQ(pages().size(), 120u);
    window->apply_service_form(4);
    const auto target = dir / "site.xml";
    ovu_test::write_file(target, "the old file");

    // What the box showed, read while it is modal; then a real click where Cancel lies.
    struct Seen {
        bool found = false;
        wxRect box, display, ok, cancel, lead;
        wxString title, list;
        bool clicked = false, ended_by_click = false;
    } seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    wxUIActionSimulator sim;
    int sightings = 0;  // ticks that saw the box shown: it is read once it has settled
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* box = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                box = dialog;
        if (std::chrono::steady_clock::now() > deadline) {
            timer.Stop();
            // The click did not reach it: Escape ends the box, so the test fails, not hangs.
            if (box != nullptr)
                box->EndModal(wxID_CANCEL);
            else
                sim.Char(WXK_ESCAPE);
            return;
        }
        if (box == nullptr || !box->IsShownOnScreen() || ++sightings < 3) return;
        auto* cancel = dynamic_cast<wxButton*>(box->FindWindow(wxID_CANCEL));
        if (!seen.found) {
            seen.found = true;
            seen.box = box->GetScreenRect();
            seen.display = wxDisplay(box).GetGeometry();
            seen.title = box->GetTitle();
            if (auto* ok = box->FindWindow(wxID_OK)) seen.ok = ok->GetScreenRect();
            if (cancel != nullptr) seen.cancel = cancel->GetScreenRect();
            if (auto* lead = box->FindWindow("lead")) seen.lead = lead->GetScreenRect();
            if (auto* list = dynamic_cast<wxTextCtrl*>(box->FindWindow("list")))
                seen.list = list->GetValue();
            if (cancel != nullptr)
                sim.MouseMove(seen.cancel.GetPosition() +
                              wxSize(seen.cancel.width / 2, seen.cancel.height / 2));
            return;
        }
        if (!seen.clicked && cancel != nullptr) {
            seen.clicked = true;
            sim.MouseClick();
        }
    });
    timer.Start(100);
    save(target);
    seen.ended_by_click = timer.IsRunning();
    timer.Stop();

    ASSERT_TRUE(seen.found) << "no modal box was shown";
    EXPECT_EQ(seen.title, ovu::documents::FORM_CHANGE_CAPTION);
    // It fits a 1024x768 screen, and lies on the display it is shown on.
    EXPECT_LE(seen.box.width, 1024);
    EXPECT_LE(seen.box.height, 768);
    EXPECT_TRUE(seen.display.Contains(seen.box)) << "box " << seen.box.x << "," << seen.box.y;
    for (const auto& [name, part] :
         {std::pair{"OK", seen.ok}, {"Cancel", seen.cancel}, {"lead", seen.lead}}) {
        EXPECT_FALSE(part.IsEmpty()) << name;
        EXPECT_TRUE(seen.box.Contains(part)) << name << " lies outside the box";
    }
    // The list holds every line, scrolling inside the box.
    const std::string list = from_wx(seen.list);
    EXPECT_NE(list.find("log_level, log_level_console: every module"), std::string::npos);
    EXPECT_NE(list.find("Entry (r1): mine_1, custom_key, " + long_key + "\n"), std::string::npos)
        << list;
    EXPECT_NE(list.find("\nr120: mine_120\n"), std::string::npos) << list;
    EXPECT_TRUE(seen.ended_by_click) << "the click on Cancel did not end the box";
    EXPECT_EQ(ovu_test::read_file(target), "the old file");
}

}  // namespace documents_test
