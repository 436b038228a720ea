// The configuration documents with the real receive and custom pages.
#include <wx/stc/stc.h>

#include <thread>

#include "documents_fixture.h"
#include "fakes/fake_service.h"
#include "helpers/conf_archive.h"
#include "helpers/thread_registry.h"
#include "modules/custom.h"
#include "modules/output.h"
#include "ovu/i_alive.h"
#include "ovu/zelvo_ov_documents.h"

namespace documents_test {

namespace ca = helpers::conf_archive;

class RealPages : public DocumentsFixture {
  protected:
    void SetUp() override {
        keep_real_pages = true;
        DocumentsFixture::SetUp();
    }
    ovu_test::TempDir dir;
    std::string archive(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<ca::Entry> list;
        for (const auto& [entry, bytes] : entries) list.push_back({entry, bytes});
        const auto path = (dir / name).string();
        ovu_test::write_file(path, ca::archive_bytes(list, 1'700'000'000));
        return path;
    }
    static wxStyledTextCtrl* editor(wxWindow* scope) {
        if (auto* found = dynamic_cast<wxStyledTextCtrl*>(scope)) return found;
        for (wxWindow* child : scope->GetChildren())
            if (auto* found = editor(child)) return found;
        return nullptr;
    }
    // What shows a second-glance mark: each module tab square, then for the page `name` the
    // squares of its lane tabs and the captions painted yellow.
    struct Marks {
        std::vector<int> module_squares, lane_squares;
        std::vector<std::string> yellow_captions;
        bool operator==(const Marks&) const = default;
    };
    Marks marks(const std::string& name) {
        Marks out;
        for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
            out.module_squares.push_back(modules().GetPageImage(i));
        if (auto* lanes = shared_ui::find_typed<wxNotebook>(&page(name), consts::LANE_MODULES))
            for (std::size_t i = 0; i < lanes->GetPageCount(); ++i)
                out.lane_squares.push_back(lanes->GetPageImage(i));
        collect_yellow(&page(name), out.yellow_captions, to_wx(name));
        return out;
    }
    // Each yellow caption as "<page or lane panel>/<caption>".
    static void collect_yellow(wxWindow* scope, std::vector<std::string>& names,
                               const wxString& owner) {
        for (wxWindow* child : scope->GetChildren()) {
            if (child->GetName().StartsWith("label_") && child->GetBackgroundColour() == *wxYELLOW)
                names.push_back(from_wx(owner + "/" + child->GetName()));
            const bool panel = dynamic_cast<Base*>(child) != nullptr;
            collect_yellow(child, names, panel ? child->GetName() : owner);
        }
    }
    // Clicks the enabled button with `label` below `scope`, as the user does.
    void press(wxWindow* scope, const wxString& label) {
        auto* button =
            dynamic_cast<wxButton*>(shared_ui::find_window_by_label(scope, from_wx(label)));
        ASSERT_NE(button, nullptr) << label;
        ASSERT_TRUE(button->IsEnabled()) << label;
        wxCommandEvent pressed(wxEVT_BUTTON, button->GetId());
        pressed.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(pressed);
        pump();
    }
    std::vector<std::string> lane_tabs(const std::string& name) {
        auto* lanes = shared_ui::find_typed<wxNotebook>(&page(name), consts::LANE_MODULES);
        std::vector<std::string> out;
        for (std::size_t i = 0; lanes != nullptr && i < lanes->GetPageCount(); ++i)
            out.push_back(from_wx(lanes->GetPageText(i)));
        return out;
    }
};

TEST_F(RealPages, AFailingCustomPageFailsTheWholeDocument) {
    config::zelvo_i_version = 4;
    add("rcv", "rcv1");
    Base& custom = add("cus", "c1");
    ASSERT_EQ(custom.class_name(), "CustomPanel");
    ASSERT_NE(editor(&custom), nullptr);
    editor(&custom)->SetText("<broken");
    add("rcv", "rcv2");
    try {
        window->create_xml();
        ADD_FAILURE() << "a document was built";
    } catch (const ovu::IncompleteDocument& error) {
        ASSERT_EQ(error.failures.size(), 1u);
        EXPECT_EQ(error.failures[0].first, "c1");
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(RealPages, FormFiveRoundTripKeepsLaneTabsAndTables) {
    const auto path =
        archive("set.zip", {{"global.toml",
                             "[GLOBAL]\nsite_name = \"s\"\ndevice_id = \"d\"\n[DEFAULT]\n"
                             "sites_path = \"S\"\n"},
                            {"downstream.toml", "[DEFAULT]\nrcv1 = [\"w1\"]\n"},
                            {"acquisition.toml",
                             "[DEFAULT]\nlog_level = 30\n[rcv1]\ntype = \"comark\"\n"
                             "label = \"Lane A\"\nlanes = [1, 3]\noffset = {1 = [2], 3 = [-1]}\n"
                             "[rcv2]\ntype = \"zelvo\"\n"},
                            {"weird.toml", "[DEFAULT]\n[w1]\nsetting = 1\n"}});
    window->parse_toml(path);
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"Lane A", "rcv2", "w1"}));
    EXPECT_EQ(lane_tabs("rcv1"), (std::vector<std::string>{"Lane 1", "Lane 3"}));
    const auto first = window->create_toml().document;
    ca::write_archive(dir / "again.zip", first);
    window->parse_toml((dir / "again.zip").string());
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    EXPECT_EQ(lane_tabs("rcv1"), (std::vector<std::string>{"Lane 1", "Lane 3"}));
    // Form 5 carries no second-glance flags: nothing is marked, also after the round trip.
    EXPECT_EQ(marks("rcv1"), (Marks{.module_squares = std::vector<int>(3, consts::TAB_GREEN),
                                    .lane_squares = std::vector<int>(2, consts::TAB_GREEN),
                                    .yellow_captions = {}}));
    const auto second = window->create_toml().document;
    ASSERT_EQ(conf_names(first), conf_names(second));
    EXPECT_EQ(conf_names(second),
              (std::vector<std::string>{"global", "downstream", "acquisition", "weird"}));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(icm::get_sections(first[i].second), icm::get_sections(second[i].second));
        for (const auto& name : icm::get_sections(first[i].second))
            EXPECT_EQ(icm::_get_module(first[i].second, name),
                      icm::_get_module(second[i].second, name))
                << name;
    }
    EXPECT_EQ(page("w1").class_name(), "CustomPanel");
    EXPECT_EQ(page("rcv1").downstream_modules, (std::set<std::string>{"w1"}));
}

TEST_F(RealPages, FormFourRoundTripKeepsSecondGlanceMarks) {
    config::zelvo_i_version = 4;
    const std::string source =
        "<conf><sites_path>S</sites_path><modules>"
        "<module type=\"rcv\"><name label=\"Lane A\">rcv1</name><typ>comark</typ>"
        "<port second_glance=\"yes\">9093</port><save_original>1</save_original>"
        "<offset_from_boss><lane num=\"1\">2</lane>"
        "<lane num=\"3\" second_glance=\"yes\">-1</lane></offset_from_boss></module>"
        "<module type=\"rcv\"><name>rcv2</name><typ>comark</typ><port>9094</port></module>"
        "</modules></conf>";
    const Marks expected{.module_squares = {consts::TAB_YELLOW, consts::TAB_GREEN},
                         .lane_squares = {consts::TAB_YELLOW, consts::TAB_YELLOW},
                         .yellow_captions = {"rcv1/label_port", "rcv1_1/label_offset_from_boss",
                                             "rcv1_3/label_offset_from_boss"}};
    ElementTree read = ElementTree::parse_text(source);
    window->parse_xml(read.root());
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const Marks loaded = marks("rcv1");
    EXPECT_EQ(loaded.module_squares, expected.module_squares);
    EXPECT_EQ(loaded.lane_squares, expected.lane_squares);
    EXPECT_EQ(loaded.yellow_captions, expected.yellow_captions);
    EXPECT_TRUE(marks("rcv2").yellow_captions.empty());

    const auto first = window->create_xml();
    ASSERT_TRUE(first);
    const std::string text = first.root().to_string({.pretty = true});
    // The flags are written back where they were read: the port, the lanes' wrapper.
    EXPECT_NE(text.find("<port second_glance=\"yes\">9093</port>"), std::string::npos) << text;
    EXPECT_NE(text.find("<offset_from_boss second_glance=\"yes\">"), std::string::npos) << text;
    EXPECT_EQ(text.find("<port second_glance=\"yes\">9094"), std::string::npos) << text;

    ElementTree again = ElementTree::parse_text(text);
    window->parse_xml(again.root());
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    EXPECT_EQ(marks("rcv1"), loaded);
    EXPECT_TRUE(marks("rcv2").yellow_captions.empty());
    const auto second = window->create_xml();
    ASSERT_TRUE(second);
    EXPECT_EQ(second.root().to_string({.pretty = true}), text);
}

TEST_F(RealPages, LoadLeavesOutAReceiveTableWithoutType) {
    dialogs->files.push_back(to_wx(archive(
        "r.zip", {{"global.toml", "[DEFAULT]\n"},
                  {"acquisition.toml", "[rcv1]\nhost = \"h\"\n[rcv2]\ntype = \"zelvo\"\n"}})));
    window->on_load();
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv2"}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Configuration loaded with errors");
    EXPECT_NE(from_wx(dialogs->messages[0].message).find("rcv1"), std::string::npos);
}

// A global document that names the default output module, so a save asks nothing.
const std::string GLOBAL = "[DEFAULT]\nsave_to_ext = \"out1\"\n";

// A custom module whose table holds its own module_type: the text names the file once, the
// file it was read from, and a save puts the module back into that file with its key as it was.
// A key naming another file is told once at the load.
TEST_F(RealPages, ACustomModuleHoldingItsOwnModuleTypeIsSavedIntoItsFile) {
    struct Case {
        std::string own_type;
        bool told;
    };
    for (const Case& c : {Case{"custom", false}, Case{"other", true}}) {
        SCOPED_TRACE(c.own_type);
        dialogs->messages.clear();
        load(archive("in_" + c.own_type + ".zip",
                     {{"global.toml", GLOBAL},
                      {"custom.toml", "[t]\nmodule_type = \"" + c.own_type + "\"\nx = 1\n"}}));
        const std::string text = from_wx(editor(&page("t"))->GetText());
        EXPECT_EQ(text.rfind("module_type = \"custom\"\n", 0), 0u) << text;
        EXPECT_EQ(text.find("module_type", 1), std::string::npos) << text;
        if (c.told) {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].caption, "Module type kept");
            EXPECT_TRUE(dialogs->messages[0].style & wxICON_WARNING);
            EXPECT_NE(from_wx(dialogs->messages[0].message)
                          .find("t (custom.toml): module_type = \"other\""),
                      std::string::npos)
                << from_wx(dialogs->messages[0].message);
        } else {
            EXPECT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
        }
        dialogs->messages.clear();
        const auto saved = dir / ("out_" + c.own_type + ".zip");
        save(saved);
        EXPECT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
        ASSERT_TRUE(std::filesystem::exists(saved));
        const auto read = ca::read_archive(saved);
        EXPECT_EQ(conf_names(read.documents),
                  (std::vector<std::string>{"global", "downstream", "custom"}));
        const icm::TOMLDocument* custom = doc(read.documents, "custom");
        ASSERT_NE(custom, nullptr);
        ASSERT_TRUE(custom->contains("t"));
        const toml::Table& t = custom->at("t").as_table();
        const std::vector<std::string> keys = t.keys();
        ASSERT_GE(keys.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 2),
                  (std::vector<std::string>{"module_type", "x"}));
        EXPECT_EQ(t.at("module_type").as_string(), c.own_type);
        EXPECT_EQ(t.at("x").as_integer(), 1);
    }
}

// A file's DEFAULT reaches each of its modules as they are read: a module_type there is told
// as the file's, not as the module's own, and a save leaves it where it stood.
TEST_F(RealPages, AModuleTypeKeptIsToldAsTheModulesOwnOrTheFilesDefault) {
    load(archive("in.zip", {{"global.toml", GLOBAL},
                            {"custom.toml",
                             "[DEFAULT]\nmodule_type = \"other\"\n"
                             "[t]\nmodule_type = \"third\"\nx = 1\n[u]\nx = 2\n"}}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Module type kept");
    const std::string told = from_wx(dialogs->messages[0].message);
    const std::string own = "t (custom.toml): module_type = \"third\", the module's own";
    const std::string shared = "u (custom.toml): module_type = \"other\", from the file's defaults";
    for (const std::string& line : {own, shared}) {
        EXPECT_NE(told.find("\n" + line + "\n"), std::string::npos) << told;
        EXPECT_GE(logged("Module " + line + ", held"), 0) << line;
    }
    EXPECT_EQ(told.find("of their own"), std::string::npos) << told;

    dialogs->messages.clear();
    save(dir / "out.zip");
    EXPECT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const auto read = ca::read_archive(dir / "out.zip");
    const icm::TOMLDocument* custom = doc(read.documents, "custom");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->at(icm::SEC_DEFAULT).as_table().at("module_type").as_string(), "other");
    EXPECT_EQ(custom->at("t").as_table().at("module_type").as_string(), "third");
    EXPECT_FALSE(custom->at("u").as_table().contains("module_type"));
}

// The text's line chooses the file: changed, the module moves and its own key takes the new
// value with it, so file and key agree; taken out, the module cannot be saved.
TEST_F(RealPages, TheTextsModuleTypeChoosesTheFileOfAModuleHoldingItsOwn) {
    load(archive("in.zip", {{"global.toml", GLOBAL},
                            {"custom.toml", "[t]\nx = 1\nmodule_type = \"other\"\n"}}));
    wxStyledTextCtrl* text = editor(&page("t"));
    const std::string shown = from_wx(text->GetText());
    text->SetText(to_wx("module_type = \"third\"\n" + shown.substr(shown.find('\n') + 1)));
    dialogs->messages.clear();
    save(dir / "moved.zip");
    EXPECT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    ASSERT_TRUE(std::filesystem::exists(dir / "moved.zip"));
    const auto read = ca::read_archive(dir / "moved.zip");
    EXPECT_EQ(conf_names(read.documents),
              (std::vector<std::string>{"global", "downstream", "third"}));
    const toml::Table& t = doc(read.documents, "third")->at("t").as_table();
    const std::vector<std::string> keys = t.keys();
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 2),
              (std::vector<std::string>{"x", "module_type"}));
    EXPECT_EQ(t.at("module_type").as_string(), "third");

    text->SetText("x = 1\n");
    save(dir / "refused.zip");
    EXPECT_FALSE(std::filesystem::exists(dir / "refused.zip"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_NE(from_wx(dialogs->messages[0].message).find("module_type"), std::string::npos);
}

// The alive poll hears the service turn to the other form part way through a load (an old file
// opened at a site of the other form). Every page is still made and filled for the form the
// load began with, every value comes back, and the reported form takes over once the load is
// over.
TEST_F(RealPages, AFormReportedDuringALoadWaitsUntilTheLoadIsOver) {
    using namespace std::chrono_literals;
    ovu_test::FakeService fake;  // form 5
    auto shared = window->shared;
    shared->link_times.alive_period = 20ms;
    shared->update_status([&](ovu::StatusDict& status) {
        status.ip = "127.0.0.1";
        status.communication = fake.port_text();
    });
    struct StopPoll {
        std::shared_ptr<ovu::SharedState> shared;
        ~StopPoll() {
            shared->request_stop();
            helpers::thread_registry::registry().join_all(5s);
        }
    } stop{shared};
    const auto until = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            ovu_test::pump_events(1);
            std::this_thread::sleep_for(5ms);
        }
        return done();
    };

    constexpr int RECEIVERS = 30;
    constexpr int CUSTOMS = 10;
    std::string acquisition = "[DEFAULT]\n";
    for (int i = 0; i < RECEIVERS; ++i)
        acquisition += "[rcv" + std::to_string(i) + "]\ntype = \"comark\"\nlanes = [1, 2]\n" +
                       "offset = {1 = [" + std::to_string(i) + "], 2 = [-" + std::to_string(i + 1) +
                       "]}\n";
    std::string radar = "[DEFAULT]\n";
    for (int i = 0; i < CUSTOMS; ++i)
        radar += "[c" + std::to_string(i) + "]\nrange = " + std::to_string(100 + i) + "\n";
    const auto path = archive(
        "site.zip",
        {{"global.toml", "[DEFAULT]\n"}, {"acquisition.toml", acquisition}, {"radar.toml", radar}});

    // A third of the way in, the service turns to form 4 and the poll's reply reaches the
    // window, as it does while the load's progress window lets events through.
    for (auto& [kind, page_class] : window->registry.module_map) {
        if (kind != "rcv") continue;
        page_class.factory = [&, real = page_class.factory](wxWindow* book,
                                                            const std::string& name) {
            if (name == "rcv10") {
                fake.set_form(4);
                EXPECT_TRUE(
                    until([&] { return window->GetTitle() == consts::APP_WINDOW_TITLE(); }));
            }
            return real(book, name);
        };
    }
    ovu::start_i_alive(*window);
    ASSERT_TRUE(until([&] { return shared->alive.load(); }));
    dialogs->files.push_back(to_wx(path));
    window->on_load();

    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    ASSERT_EQ(page_names().size(), static_cast<std::size_t>(RECEIVERS + CUSTOMS));
    for (int i = 0; i < RECEIVERS; ++i) {
        const std::string name = "rcv" + std::to_string(i);
        SCOPED_TRACE(name);
        EXPECT_EQ(lane_tabs(name), (std::vector<std::string>{"Lane 1", "Lane 2"}));
        const std::vector<std::string> offsets = {std::to_string(i), "-" + std::to_string(i + 1)};
        for (int lane_num : {1, 2}) {
            auto* panel =
                shared_ui::find_window_by_name(&page(name), name + "_" + std::to_string(lane_num));
            ASSERT_NE(panel, nullptr);
            auto* offset = shared_ui::find_typed<wxTextEntry>(panel, consts::X0_OFFSET);
            ASSERT_NE(offset, nullptr) << "lane " << lane_num << " was made for form 4";
            EXPECT_EQ(from_wx(offset->GetValue()), offsets[static_cast<std::size_t>(lane_num - 1)]);
        }
    }
    for (int i = 0; i < CUSTOMS; ++i) {
        const std::string name = "c" + std::to_string(i);
        SCOPED_TRACE(name);
        auto* text = editor(&page(name));
        ASSERT_NE(text, nullptr);
        EXPECT_NE(from_wx(text->GetText()).find("range = " + std::to_string(100 + i)),
                  std::string::npos)
            << from_wx(text->GetText());
    }
    // Between commands the service's form applies, with the button that goes with it.
    EXPECT_TRUE(until([&] { return config::zelvo_i_version.load() == 4; }));
    EXPECT_FALSE(make_custom()->IsEnabled());
}

// ------------------------------------------------------------------ pages of a download

// One configuration in both forms: a receive module with three lane offsets, a module of a kind
// the client has no page for, and an output module with one filter rule of its own (a
// configuration set holds none).
const std::vector<std::pair<std::string, std::string>> SITE_CONFS = {
    {"global", "[GLOBAL]\nsite_name = \"S1\"\ndevice_id = \"D1\"\n[DEFAULT]\nsites_path = \"S\"\n"},
    {"acquisition",
     "[DEFAULT]\n[rcv1]\ntype = \"comark\"\nlanes = [1, 3, 4]\n"
     "offset = {1 = [0, -2], 3 = [5], 4 = [7]}\n"},
    {"radar", "[DEFAULT]\n[c1]\nrange = 100\n"},
    {"output", "[DEFAULT]\n[out1]\nport = 9100\n"}};
constexpr char SITE_XML[] =
    "<conf><update_channel>stable</update_channel><sites_path>S</sites_path><modules>"
    "<module type=\"rcv\"><name>rcv1</name><typ>comark</typ><offset_from_boss>"
    "<lane num=\"1\" mp=\"1\">0</lane><lane num=\"1\" mp=\"2\">-2</lane>"
    "<lane num=\"3\" mp=\"1\">5</lane><lane num=\"4\" mp=\"1\">7</lane></offset_from_boss>"
    "</module><module type=\"radar\"><name>c1</name><range>100</range></module>"
    "<module type=\"out\"><name>out1</name><port>9100</port>"
    "<filter_rules><element>lp</element></filter_rules></module></modules></conf>";

// The main window with the alive poll running against a fake service that holds SITE_CONFS
// and SITE_XML.
class ServicePages : public RealPages {
  protected:
    void SetUp() override {
        RealPages::SetUp();
        fake.set_confs(SITE_CONFS);
        fake.set_conf_xml(SITE_XML);
        shared = window->shared;
        shared->link_times.alive_period = std::chrono::milliseconds(20);
        shared->update_status([&](ovu::StatusDict& status) {
            status.ip = "127.0.0.1";
            status.communication = fake.port_text();
        });
    }
    void TearDown() override {
        shared->request_stop();
        helpers::thread_registry::registry().join_all(std::chrono::seconds(5));
        RealPages::TearDown();
    }
    static bool until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            ovu_test::pump_events(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Starts the poll and waits until the window works in the form the service's alive reply
    // names.
    void poll_until_form(int form) {
        ovu::start_i_alive(*window);
        ASSERT_TRUE(
            until([&] { return shared->alive.load() && config::zelvo_i_version.load() == form; }));
    }

    // Every page holds what the reply of `form` carries, each as a page of that form shows it.
    void expect_pages_of(int form) {
        EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1", "c1", "out1"}));
        EXPECT_EQ(lane_tabs("rcv1"), (std::vector<std::string>{"Lane 1", "Lane 3", "Lane 4"}));
        const char* key = form == 4 ? consts::X0_OFFSET_FROM_BOSS_V4 : consts::X0_OFFSET;
        const std::vector<std::pair<std::string, std::string>> offsets = {
            {"1", "0,-2"}, {"3", "5"}, {"4", "7"}};
        for (const auto& [lane, text] : offsets) {
            SCOPED_TRACE("lane " + lane);
            auto* panel = shared_ui::find_window_by_name(&page("rcv1"), "rcv1_" + lane);
            ASSERT_NE(panel, nullptr);
            auto* box = shared_ui::find_typed<wxTextEntry>(panel, key);
            ASSERT_NE(box, nullptr) << "the lane tab was made for the other form";
            EXPECT_EQ(from_wx(box->GetValue()), text);
        }
        const std::string custom = from_wx(editor(&page("c1"))->GetText());
        if (form == 4) {
            EXPECT_NE(custom.find("<range>100</range>"), std::string::npos) << custom;
        } else {
            EXPECT_EQ(custom.rfind("module_type = \"radar\"\n", 0), 0u) << custom;
            EXPECT_NE(custom.find("range = 100"), std::string::npos) << custom;
        }
        // The text is checked in its own form, whatever form is in use.
        dynamic_cast<modules::custom::CustomPanel&>(page("c1")).validate_module();
        EXPECT_EQ(dialogs->messages.back().message, "Module c1 (radar) is valid.");
        const auto& output = dynamic_cast<const modules::output::OutputPanel&>(page("out1"));
        EXPECT_EQ(from_wx(output.rule_list->GetValue()),
                  form == 4 ? "<element>lp</element>\n" : "");
        for (Base* made : pages()) EXPECT_EQ(made->form(), form) << from_wx(made->GetName());
    }

    // A download from the fake, whose reply is of `reply_form`, while the poll reports
    // `alive_form`.
    void download_across(int alive_form, int reply_form) {
        poll_until_form(alive_form);
        dialogs->messages.clear();
        window->on_download();
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().message, "Download complete!");
        expect_pages_of(reply_form);
        EXPECT_TRUE(until([&] { return config::zelvo_i_version.load() == alive_form; }));
    }

    ovu_test::FakeService fake;
    std::shared_ptr<ovu::SharedState> shared;
};

// The reply, not the form the alive poll reports, decides how the pages are made; the form in
// use stays as the poll set it. Both ways: a form-5 reply from a service whose alive reply names
// version 4.1, and a form-4 reply from one whose alive reply speaks form 5.
TEST_F(ServicePages, AFormFiveReplyGivesFormFivePagesWhileThePollSaysFour) {
    fake.set_version("4.1");
    download_across(4, 5);
}

TEST_F(ServicePages, AFormFourReplyGivesFormFourPagesWhileThePollSaysFive) {
    fake.set_form(4);
    fake.set_alive_form(5);
    download_across(5, 4);
}

// A file of the other form loaded at a site, then Download at once, before the alive poll
// reports the site's form again: the pages are those of the reply.
TEST_F(ServicePages, ALoadAndADownloadAtOnceGiveThePagesOfTheReply) {
    poll_until_form(5);
    const auto path = (dir / "old.xml").string();
    ovu_test::write_file(path, SITE_XML);
    dialogs->files.push_back(to_wx(path));
    window->on_load();  // no event is handled before the download
    ASSERT_EQ(config::zelvo_i_version.load(), 4);
    ASSERT_EQ(page("rcv1").form(), 4);
    window->on_download();
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages.back().message, "Download complete!");
    expect_pages_of(5);
}

// Pages of one form saved while the other is in use: the user is told before anything is
// written, and the lane offsets arrive in the file in its own form.
TEST_F(RealPages, PagesSavedInTheOtherFormAreToldAndKeepTheirOffsets) {
    struct Case {
        int read_form;
        std::string saved, expected_offsets;
    };
    const std::vector<Case> cases = {{4, "set.zip", "offset = { 1 = [0, -2], 3 = [5], 4 = [7] }"},
                                     {5, "site.xml", "<lane num=\"1\" mp=\"2\">-2</lane>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pages of form " + std::to_string(c.read_form));
        config::zelvo_i_version = c.read_form;  // as a load sets it
        if (c.read_form == 4) {
            const ElementTree tree = ElementTree::parse_text(SITE_XML);
            window->parse_xml(tree.root());
        } else {
            ElementTree confs("confs");
            for (const auto& [name, text] : SITE_CONFS) confs.root().append(name, text);
            window->parse_toml(confs.root());
        }
        // The custom module's text is of the read form: no other form can hold it.
        for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
            if (modules().GetPage(i)->GetName() == "c1") modules().DeletePage(i);
        config::zelvo_i_version = c.read_form == 4 ? 5 : 4;  // as the alive poll sets it
        dialogs->messages.clear();
        save(dir / c.saved);
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages[0].caption, "Configuration form changes");
        EXPECT_NE(from_wx(dialogs->messages[0].message)
                      .find("made for configuration form " + std::to_string(c.read_form)),
                  std::string::npos)
            << from_wx(dialogs->messages[0].message);
        std::string written;
        if (c.read_form == 4) {
            for (const auto& [name, bytes] : ca::read_archive((dir / "set.zip").string()).documents)
                if (name == "acquisition") written = icm::serialize_conf(bytes);
        } else {
            written = ovu_test::read_file(dir / c.saved);
        }
        EXPECT_NE(written.find(c.expected_offsets), std::string::npos) << written;
    }
}

// A page the user adds is made for the form in use at the click, not for the form of the pages
// already there: its text, its validation and the saved file speak the form in use. Both ways:
// a form-4 file loaded at a site of form 5, and a form-5 file at a site of form 4, where "Make
// custom" is not offered.
TEST_F(RealPages, APageTheUserAddsIsMadeForTheFormInUse) {
    const auto site_xml = dir / "site.xml";
    ovu_test::write_file(site_xml, SITE_XML);
    std::vector<std::pair<std::string, std::string>> site_set;
    for (const auto& [name, text] : SITE_CONFS) site_set.emplace_back(name + ".toml", text);
    for (const int in_use : {5, 4}) {
        SCOPED_TRACE("form in use " + std::to_string(in_use));
        load(in_use == 5 ? site_xml.string() : archive("site.zip", site_set));
        window->apply_service_form(in_use);  // as the alive poll reports the site's form
        // The module of a kind without a page of its own is text of the form read.
        modules().DeletePage(static_cast<std::size_t>(*page("c1").get_page_num(&modules())));
        named<wxComboBox>(consts::MAIN_NEW_TYPE).SetStringSelection("Receive");
        press(window, "Add");
        EXPECT_EQ(page("receive_1").form(), in_use);
        std::filesystem::path saved = dir / "added.xml";
        if (in_use == 5) {
            saved = dir / "added.zip";
            press(window, "Make custom");
            Base& custom = page("custom_1");
            EXPECT_EQ(from_wx(editor(&custom)->GetText()),
                      "module_type = \"change_to_module_type\"\nmodule_name = \"custom_1\"");
            dialogs->messages.clear();
            press(&custom, "Confirm and validate");
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(from_wx(dialogs->messages[0].message),
                      "Module custom_1 (change_to_module_type) is valid.");
            editor(&custom)->SetText(
                "module_type = \"radar\"\nmodule_name = \"custom_1\"\n"
                "range = 7\n");
            press(&custom, "Confirm and validate");
            ASSERT_EQ(dialogs->messages.size(), 2u);
            EXPECT_EQ(from_wx(dialogs->messages[1].message), "Module custom_1 (radar) is valid.");
        } else {
            EXPECT_FALSE(make_custom()->IsEnabled());
        }
        dialogs->messages.clear();
        save(saved);  // a box that asks is answered OK
        for (const auto& message : dialogs->messages)
            EXPECT_NE(message.caption, "Save failed") << from_wx(message.message);
        ASSERT_TRUE(std::filesystem::exists(saved));
        if (in_use == 5) {
            const auto read = ca::read_archive(saved);
            const icm::TOMLDocument* radar = doc(read.documents, "radar");
            ASSERT_NE(radar, nullptr);
            EXPECT_EQ(radar->at("custom_1").as_table().at("range").as_integer(), 7);
        } else {
            // A receive page of form 4 starts on the source the older service knows.
            const ElementTree tree = ElementTree::parse_file(saved);
            std::optional<std::string> typ;
            for (const Element& module : tree.root().find(consts::X_MODULES).children())
                if (module.findtext(consts::X0_NAME) == "receive_1")
                    typ = module.findtext(consts::X0_TYP);
            EXPECT_EQ(typ.value_or("(none)"), "vorpel");
        }
    }
}

// ------------------------------------------------------------------ writing in the other form

// Modules holding what only their own form has a place for: a receive module's table keys and
// element that no control shows, and an aggregation module's boss receive, which a
// configuration set does not name. The second receive module, the camera module (whose type and
// lane offsets both forms write) and the output module hold nothing of the kind.
const std::vector<std::pair<std::string, std::string>> KEPT_CONFS = {
    {"global", "[GLOBAL]\nsite_name = \"S1\"\ndevice_id = \"D1\"\n[DEFAULT]\nsites_path = \"S\"\n"},
    {"acquisition",
     "[DEFAULT]\n[r1]\ntype = \"comark\"\nlabel = \"Entry\"\ncustom_key = 1.5\n"
     "nested = {a = 1, b = \"two\"}\nlanes = [1]\noffset = {1 = [3]}\n[r2]\ntype = \"comark\"\n"},
    {"camera", "[DEFAULT]\n[cam1]\ntype = \"axis\"\nlanes = [2]\noffset = {2 = [12]}\n"},
    {"output", "[DEFAULT]\n[out1]\nport = 9100\n"}};
constexpr char KEPT_XML[] =
    "<conf><update_channel>stable</update_channel><sites_path>S</sites_path><modules>"
    "<module type=\"rcv\"><name label=\"Entry\">r1</name><typ>comark</typ>"
    "<unknown_setting attr=\"x\">keep me</unknown_setting><offset_from_boss>"
    "<lane num=\"1\" mp=\"1\">3</lane></offset_from_boss></module>"
    "<module type=\"rcv\"><name>r2</name><typ>comark</typ></module>"
    "<module type=\"aggr\"><name>a1</name><boss_receive>r1</boss_receive></module>"
    "<module type=\"out\"><name>out1</name><port>9100</port><filter_rules/></module>"
    "</modules></conf>";

// The text of the one box with this caption.
std::string text_of(const ovu_test::ScriptedDialogs& dialogs, const char* caption) {
    std::string text;
    for (const auto& m : dialogs.messages)
        if (m.caption == caption) text = from_wx(m.message);
    return text;
}

// Pages of one form, read from a download, written in the other: the box names what the
// written form has no place for, module by module; Cancel leaves the file as it was and sends
// nothing; OK writes and sends as before, without those settings.
class FormChange : public ServicePages {
  protected:
    void SetUp() override {
        ServicePages::SetUp();
        fake.set_confs(KEPT_CONFS);
        fake.set_conf_xml(KEPT_XML);
    }
    // `lines`: what the box lists; `left_out`: a text the written documents do not hold.
    void write_across(int reply_form, const std::string& file,
                      const std::vector<std::string>& lines, const std::string& left_out) {
        window->on_download();
        ASSERT_EQ(page("r1").form(), reply_form);
        const std::filesystem::path target = dir / file;
        ovu_test::write_file(target, "the old file");

        for (const bool upload : {false, true}) {
            SCOPED_TRACE(upload ? "upload, cancelled" : "save, cancelled");
            dialogs->messages.clear();
            dialogs->answers = {wxCANCEL};
            if (upload)
                window->on_upload();
            else
                save(target);
            ASSERT_EQ(captions(), std::vector<wxString>{ovu::documents::FORM_CHANGE_CAPTION});
            EXPECT_EQ(dialogs->messages[0].style, wxOK | wxCANCEL | wxICON_WARNING);
            const std::string text = from_wx(dialogs->messages[0].message);
            EXPECT_NE(text.find("made for configuration form " + std::to_string(reply_form)),
                      std::string::npos)
                << text;
            const std::string written = upload ? "the upload" : "the saved file";
            EXPECT_NE(text.find(written + " is written in form "), std::string::npos) << text;
            for (const std::string& line : lines)
                EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
            for (const char* quiet : {"r2", "cam1", "out1"})
                EXPECT_EQ(text.find(quiet), std::string::npos) << quiet << "\n" << text;
            EXPECT_EQ(ovu_test::read_file(target), "the old file");
            EXPECT_TRUE(fake.connections_of("conf").empty());
        }

        dialogs->messages.clear();
        save(target);
        ASSERT_EQ(dialogs->messages.size(), 1u) << from_wx(dialogs->messages.back().message);
        std::string saved;
        if (reply_form == 4) {
            for (const auto& [name, document] : ca::read_archive(target).documents)
                saved += icm::serialize_conf(document);
            EXPECT_NE(saved.find("[r1]"), std::string::npos) << saved;
        } else {
            saved = ovu_test::read_file(target);
            EXPECT_NE(saved.find(">r1</name>"), std::string::npos) << saved;
        }
        EXPECT_EQ(saved.find(left_out), std::string::npos) << saved;

        window->on_upload();
        ASSERT_TRUE(fake.wait_for("conf", 1));
        const std::string sent = fake.connections_of("conf")[0].raw;
        EXPECT_NE(sent.find("r1"), std::string::npos) << sent;
        EXPECT_EQ(sent.find(left_out), std::string::npos) << sent;
    }
};

TEST_F(FormChange, FormFivePagesWrittenInFormFour) {
    fake.set_version("4.1");
    poll_until_form(4);
    write_across(5, "site.xml", {"Entry (r1): custom_key, nested"}, "custom_key");
}

TEST_F(FormChange, FormFourPagesWrittenInFormFive) {
    fake.set_form(4);
    fake.set_alive_form(5);
    poll_until_form(5);
    write_across(4, "site.zip", {"Entry (r1): unknown_setting", "a1: boss_receive"}, "keep me");
}

// Generate Template always writes a configuration set: the box says so rather than naming the
// form in use.
TEST_F(RealPages, TheTemplateBoxSaysATemplateIsAlwaysAConfigurationSet) {
    ovu_test::write_file(dir / "site.xml", KEPT_XML);
    load(dir / "site.xml");
    ASSERT_EQ(page("r1").form(), 4);
    dialogs->messages.clear();
    dialogs->files.push_back(to_wx((dir / "template.zip").string()));
    dialogs->answers = {wxCANCEL};
    window->on_template();
    ASSERT_EQ(captions(), std::vector<wxString>{ovu::documents::FORM_CHANGE_CAPTION});
    const std::string text = from_wx(dialogs->messages[0].message);
    EXPECT_NE(text.find("but the template is always written as a configuration set (form 5)."),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("in use now"), std::string::npos) << text;
    EXPECT_NE(text.find("\nEntry (r1): unknown_setting\n"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "template.zip"));
}

// A module the written form refuses ends a save or an upload with the box that names it, before
// any other question: nothing is written, asked or sent.
TEST_F(ServicePages, ARefusedModuleEndsSaveAndUploadBeforeAnyQuestion) {
    // A form-4 reply with a custom module, whose XML text no configuration set can hold.
    fake.set_form(4);
    fake.set_alive_form(5);
    poll_until_form(5);
    window->on_download();
    ASSERT_EQ(page("c1").form(), 4);
    struct Case {
        bool upload;
        const char* caption;
    };
    for (const Case& c : {Case{false, "Save failed"}, Case{true, "Upload failed"}}) {
        SCOPED_TRACE(c.caption);
        dialogs->messages.clear();
        if (c.upload)
            window->on_upload();
        else
            save(dir / "site.zip");
        ASSERT_EQ(captions(), std::vector<wxString>{c.caption});
        EXPECT_NE(from_wx(dialogs->messages[0].message).find("c1"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "site.zip"));
    EXPECT_TRUE(fake.connections_of("conf").empty());
}

}  // namespace documents_test
