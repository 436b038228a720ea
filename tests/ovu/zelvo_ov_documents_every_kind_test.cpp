// One configuration with a page of every module kind, each set to values of its own through its
// controls, saved and loaded again in both forms: the pages that come back are the pages that
// went out.
#include <wx/dateevt.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/timectrl.h>

#include <map>
#include <sstream>

#include "documents_fixture.h"
#include "fakes/fake_service.h"
#include "helpers/conf_archive.h"
#include "modules/picture.h"
#include "ovu/zelvo_ov_documents.h"
#include "vehicle_schema/model.h"

namespace documents_test {
namespace {

namespace ca = helpers::conf_archive;
using Texts = std::vector<std::string>;

// What the user sees of one page and what it writes.
struct PageState {
    std::string name, label, tab, kind;
    std::string shown;  // the text the tab shows (GTK returns it)
    Texts lane_tabs;    // "<tab text> <lane panel name>", in tab order
    Texts marks;        // second-glance flags held, yellow captions and yellow tabs
    std::set<std::string> links;
    std::string xml, toml;
};
using State = std::vector<PageState>;

class EveryKind : public DocumentsFixture {
  protected:
    void SetUp() override {
        // The camera types the camera and picture pages offer come from the settings file.
        ovu_test::write_file(conf(), ovu_test::ovu_conf(""));
        vehicle_schema::set_images_path(ovu_test::build_dir() / "vehicle_schema" / "res" /
                                        "sprites");
        keep_real_pages = true;
        DocumentsFixture::SetUp();
    }
    void TearDown() override {
        DocumentsFixture::TearDown();
        vehicle_schema::set_images_path({});
    }

    // ------------------------------------------------------------ the user's hand
    // Changes one control below `scope` by its window name as the user does: text typed, an item
    // chosen, a box clicked to `value` ("ticked"/"unticked"), a time picked ("HH:MM:SS"). The
    // control's own handler runs.
    static void enter(wxWindow* scope, const std::string& key, const std::string& value) {
        wxWindow* control = &shared_ui::require_window<wxWindow>(scope, key);
        if (auto* picker = dynamic_cast<wxTimePickerCtrl*>(control)) {
            int h = 0, m = 0, s = 0;
            char colon = ':';
            std::istringstream(value) >> h >> colon >> m >> colon >> s;
            picker->SetTime(h, m, s);
            wxDateEvent changed(picker, picker->GetValue(), wxEVT_TIME_CHANGED);
            picker->GetEventHandler()->ProcessEvent(changed);
        } else if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
            if (combo->FindString(to_wx(value), true) == wxNOT_FOUND) {
                // A list filled when it drops down.
                wxCommandEvent opened(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
                opened.SetEventObject(combo);
                combo->GetEventHandler()->ProcessEvent(opened);
            }
            const int index = combo->FindString(to_wx(value), true);
            if (index == wxNOT_FOUND) throw std::runtime_error(key + " offers no " + value);
            combo->SetSelection(index);
            wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
            chosen.SetEventObject(combo);
            chosen.SetInt(index);
            chosen.SetString(combo->GetString(index));
            combo->GetEventHandler()->ProcessEvent(chosen);
        } else if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
            box->SetValue(value == "ticked");
            wxCommandEvent clicked(wxEVT_CHECKBOX, box->GetId());
            clicked.SetEventObject(box);
            clicked.SetInt(box->GetValue() ? 1 : 0);
            box->GetEventHandler()->ProcessEvent(clicked);
        } else if (auto* entry = dynamic_cast<wxTextEntry*>(control)) {
            entry->SetValue(to_wx(value));  // raises the text event: the validator runs
        } else {
            throw std::runtime_error(key + " is no control the user can change");
        }
    }
    static void enter(wxWindow* scope,
                      const std::vector<std::pair<std::string, std::string>>& all) {
        for (const auto& [key, value] : all) enter(scope, key, value);
    }
    // The user double-clicks the page's tab and types `label` into the prompt.
    void rename(const std::string& name, const std::string& label) {
        modules().SetSelection(static_cast<std::size_t>(modules().FindPage(&page(name))));
        dialogs->texts.push_back(to_wx(label));
        wxMouseEvent clicked(wxEVT_LEFT_DCLICK);
        clicked.SetEventObject(&modules());
        window->rename_module(clicked);
        pump();
    }
    static void press(wxWindow* scope, const char* label) {
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, scope));
        if (button == nullptr) throw std::runtime_error(std::string("no button ") + label);
        wxCommandEvent pressed(wxEVT_BUTTON, button->GetId());
        pressed.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(pressed);
    }
    wxWindow* lane(const std::string& page_name, const std::string& num) {
        return &shared_ui::require_window<wxWindow>(&page(page_name), page_name + "_" + num);
    }
    void set_custom_text(const std::string& name, const std::string& text) {
        auto& editor = shared_ui::require_window<wxStyledTextCtrl>(&page(name), consts::X0_DATA);
        editor.SetText(to_wx(text));
    }

    // A page of every kind, each changed from its defaults, in the order of the New box's use.
    // Form 4 and form 5 differ only where the pages do: the output pages' filter rules (form 4
    // only), a lane's offsets field, the custom page's text, and the picture page's list (form 4
    // lists served cameras itself, form 5 follows the pages' "Serve photos:" boxes).
    void build_every_kind() {
        const bool form4 = config::zelvo_i_version == 4;
        add("out", "out1", "Main_out");
        enter(&page("out1"), {{"port", "8190"}, {"heartbeat_interval", "ticked"}});
        add("ocli", "ocli1");
        enter(&page("ocli1"), {{"type", "unticked"}, {"host", "10.0.0.5"}, {"port", "8191"}});
        if (form4) {
            // Form 4 keeps filter rules: one more rule on the server, none on the client.
            enter(&page("out1"), {{"entry_tag", "axles"},
                                  {"sibling_status", "not_sibling_of"},
                                  {"sibling_of", "wim"}});
            press(&page("out1"), "Add rule");
            press(&page("ocli1"), "Clear rules");
        }
        add("cus", "radar1", "Radar");
        set_custom_text("radar1", form4 ? "<module type=\"cus\"><name>radar1</name>"
                                          "<radar_port>7001</radar_port><mode>fast</mode></module>"
                                        : "module_type = \"radar\"\nradar_port = 7001\n"
                                          "mode = \"fast\"\n");
        add("rcv", "rcv1", "Entry_lane");
        // The type first: choosing it clears the lanes.
        enter(&page("rcv1"), {{"typ", "tecdetect4"},
                              {"port", "8098"},
                              {"serve_photos", "ticked"},
                              {"save_original", "ticked"},
                              {"1", "ticked"},
                              {"3", "ticked"}});
        const char* offsets = form4 ? "offset_from_boss" : "offset";
        enter(lane("rcv1", "1"), offsets, "2,5");
        enter(lane("rcv1", "3"), offsets, "-1");
        add("cam", "cam1", "Gate_cam");
        enter(&page("cam1"), {{consts::X_CAM_TYPE, "axis"},
                              {"host", "10.0.0.21"},
                              {"port", "8081"},
                              {"uname", "op"},
                              {"passw", "0123"},
                              {"serve_photos", "ticked"},
                              {"2", "ticked"},
                              {"5", "ticked"}});
        const char* focus = form4 ? "cam_focus" : "offset";
        enter(lane("cam1", "2"), focus, "12,15");
        enter(lane("cam1", "5"), focus, "20");
        add("pic", "pic1", "Photos");
        enter(&page("pic1"), "port", "8272");
        if (form4) {
            auto& picture = dynamic_cast<modules::picture::PicturePanel&>(page("pic1"));
            enter(&picture, "add_cam_type", "axis");
            enter(&picture, "add_camera", "Gate_cam");
            // The receive page serves its own photos: the list names it beside the camera.
            picture.set_cams(picture.cams() + " Entry_lane");
        }
        add("lrm", "lrm1", "Alarm_north");
        enter(&page("lrm1"), {{"host", "10.0.0.9"},
                              {"protocol", "https"},
                              {"reset_engine_on_traffic_timeout", "reset only"},
                              {"poll_rate", "00:01:30"},
                              {"interval_start", "07:15:00"},
                              {"min_u", "11.5"},
                              {"2", "ticked"},
                              {"5", "ticked"}});
        enter(lane("lrm1", "5"), "timeout", "500");
        enter(lane("lrm1", "2"), "impl_interval_timeout", "12.5");
        add("aggr", "aggr1", "Join");
        enter(&page("aggr1"),
              {{"matching_timeout", "3"}, {"fuzziness", "1"}, {"boss_receive", "Entry_lane"}});
        // Labels the tab and the documents must carry as they are: "&" and a letter beyond ASCII.
        add("stat", "stat1", "R&D");
        enter(&page("stat1"),
              {{"host", "10.0.0.30"}, {"url", "/status.php"}, {"save_curr_to_disk", "ticked"}});
        add("hist", "hist1", "Väg_1");
        enter(&page("hist1"), {{"udp_ip", "10.0.0.40"},
                               {"udp_port", "9100"},
                               {"baud", "19200"},
                               {"relevant_for_listeners", "u"}});
        add("can", "can1", "Can_bus");
        enter(&page("can1"), {{"udp_tx_port", "1240"},
                              {"interval", "15"},
                              {"board_ids", "3,4"},
                              {"relevant_for_listeners", "t"}});
        add("qtu", "qtu1");
        enter(&page("qtu1"), {{"udp_port", "9200"}, {"relevant_for_listeners", "u"}});
        add("efoy", "efoy1");
        enter(&page("efoy1"),
              {{"host", "10.0.0.50"}, {"port", "8000"}, {"save_to_disk", "ticked"}});
        add("papago", "papago1", "Papago_west");
        enter(&page("papago1"), {{"device_ip", "10.0.0.60"},
                                 {"indexing_start", "7"},
                                 {"interval", "00:02:05"},
                                 {"relevant_for_listeners", "ticked"}});
        // Labels typed into the rename prompt: "&" kept as typed, and the picture page's list
        // follows the camera's new label.
        rename("cam1", "Gate&cam");
        rename("out1", "Main&&out");
        rename("stat1", "R&D&");
        if (form4) {
            EXPECT_EQ(dynamic_cast<modules::picture::PicturePanel&>(page("pic1")).cams(),
                      "Entry_lane Gate&cam");
        }
        modules().SetSelection(0);
        pump();
        // Links once every page exists, as the "Add downstream:" list offers them.
        const std::map<std::string, std::set<std::string>> links = {{"rcv1", {"aggr1"}},
                                                                    {"cam1", {"aggr1"}},
                                                                    {"pic1", {"out1"}},
                                                                    {"aggr1", {"out1", "ocli1"}},
                                                                    {"can1", {"out1"}}};
        for (const auto& [from, to] : links) page(from).downstream_modules = to;
        window->draw_modules();
        pump();
    }

    // ------------------------------------------------------------ what comes back
    static std::string written_xml(Base& p) {
        try {
            ElementTree tree(consts::X_MODULE);
            p.to_xml(tree.root());
            return tree.root().to_string();
        } catch (const std::exception& error) {
            return std::string("fails: ") + error.what();
        }
    }
    static std::string written_toml(Base& p) {
        try {
            return toml::write(p.to_toml());
        } catch (const std::exception& error) {
            return std::string("fails: ") + error.what();
        }
    }
    static void yellow_captions(wxWindow* scope, const std::string& where, Texts& out) {
        for (wxWindow* child : scope->GetChildren()) {
            if (dynamic_cast<wxStaticText*>(child) != nullptr &&
                child->GetBackgroundColour() == *wxYELLOW)
                out.push_back(where + " caption " + from_wx(child->GetName()));
            yellow_captions(child, where, out);
        }
    }
    static void flags(const Base& p, const std::string& where, Texts& out) {
        for (const auto& [key, value] : p.second_glance)
            out.push_back(where + " flag " + key + "=" + value);
        if (p.second_glance_text) out.push_back(where + " lane flag " + *p.second_glance_text);
    }
    PageState state_of(Base& p) {
        PageState s;
        s.name = ovu::module_pages::name_of(p);
        s.label = ovu::module_pages::label_of(p);
        s.tab = ovu::documents::tab_label(modules(), p);
        s.shown = from_wx(modules().GetPageText(static_cast<std::size_t>(modules().FindPage(&p))));
        EXPECT_EQ(s.shown, s.label) << s.name;
        s.kind = ovu::documents::kind_of_page(*window, p);
        flags(p, "page", s.marks);
        yellow_captions(&p, "page", s.marks);
        if (const auto at = p.get_page_num(&modules());
            at && modules().GetPageImage(static_cast<std::size_t>(*at)) == consts::TAB_YELLOW)
            s.marks.push_back("yellow tab");
        if (auto* lanes = shared_ui::find_typed<wxNotebook>(&p, consts::LANE_MODULES)) {
            for (std::size_t i = 0; i < lanes->GetPageCount(); ++i) {
                wxWindow* panel = lanes->GetPage(i);
                const std::string panel_name = from_wx(panel->GetName());
                s.lane_tabs.push_back(from_wx(lanes->GetPageText(i)) + " " + panel_name);
                if (auto* lane_page = dynamic_cast<Base*>(panel))
                    flags(*lane_page, panel_name, s.marks);
                if (lanes->GetPageImage(i) == consts::TAB_YELLOW)
                    s.marks.push_back(panel_name + " yellow tab");
            }
        }
        s.links = p.downstream_modules;
        s.xml = written_xml(p);
        s.toml = written_toml(p);
        return s;
    }
    State state() {
        State out;
        for (Base* p : pages()) out.push_back(state_of(*p));
        return out;
    }
    static Texts names_of(const State& s) {
        Texts out;
        for (const auto& p : s) out.push_back(p.name);
        return out;
    }
    // `marks_elsewhere`: pages whose marks the caller checks itself.
    static void expect_same(const State& before, const State& after,
                            const std::set<std::string>& marks_elsewhere = {}) {
        ASSERT_EQ(names_of(before), names_of(after));
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].name);
            EXPECT_EQ(before[i].label, after[i].label);
            EXPECT_EQ(before[i].tab, after[i].tab);
            EXPECT_EQ(before[i].kind, after[i].kind);
            EXPECT_EQ(before[i].lane_tabs, after[i].lane_tabs);
            if (!marks_elsewhere.contains(before[i].name)) {
                EXPECT_EQ(before[i].marks, after[i].marks);
            }
            EXPECT_EQ(before[i].links, after[i].links);
            EXPECT_EQ(before[i].xml, after[i].xml);
            EXPECT_EQ(before[i].toml, after[i].toml);
        }
    }
    static const PageState& in(const State& s, const std::string& name) {
        for (const auto& p : s)
            if (p.name == name) return p;
        throw std::runtime_error("no page " + name + " in the state");
    }

    ovu_test::TempDir dir;
};

// Second-glance flags as the service hands them out: one setting of every module, one lane of
// the receive and camera pages, the alarm's lane time-outs; and a module of a kind this client
// has no page for.
void mark_for_second_glance(Element modules_element) {
    for (Element module : modules_element.findall(consts::X_MODULE)) {
        for (Element child : module.children()) {
            if (child.tag() == consts::X0_NAME || !child.children().empty() ||
                child.text().value_or("").empty())
                continue;
            child.set(consts::ATTR_GLANCE, "yes");
            break;
        }
        for (const auto& [wrapper, num] : {std::pair{"offset_from_boss", "3"}, {"cam_focus", "2"}})
            if (const Element list = module.find(wrapper))
                for (Element item : list.findall(consts::X1_LANE))
                    if (item.get(consts::ATTR_NUM) == num) item.set(consts::ATTR_GLANCE, "yes");
        if (Element timeouts = module.find(consts::X0_TIMEOUTS))
            timeouts.set(consts::ATTR_GLANCE, "yes");
    }
    auto unknown = ElementTree::parse_text(
        "<module type=\"xyz\"><name label=\"Weather\">xyz1</name>"
        "<speed second_glance=\"yes\">5</speed></module>");
    modules_element.append_copy(unknown.root());
}

// Values as a hand-edited or older file may hold them: the output module's first rule with its
// text on a line of its own, and a CAN drop-down value that no entry stands for. The rule reads
// as it was written; the value is held and written back as stored.
constexpr char UNSHOWN_SEND[] = "9";
void store_oddly(Element modules_element) {
    for (Element module : modules_element.findall(consts::X_MODULE)) {
        const auto name = module.findtext(consts::X0_NAME);
        if (name == "out1") {
            Element rule = module.find(consts::X0_FILTER_RULES).find("element");
            rule.set_text("\n      " + rule.text().value_or("") + "\n    ");
        } else if (name == "can1") {
            module.find(consts::X0_RELEVANT_FOR_LISTENERS).set_text(std::string(UNSHOWN_SEND));
        }
    }
}

TEST_F(EveryKind, FormFourRoundTripKeepsEveryPage) {
    config::zelvo_i_version = 4;
    build_every_kind();
    const State built = state();
    ASSERT_EQ(built.size(), 14u);
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);

    // Saved as the user saves it, then marked where the service would mark it.
    save(dir / "first.xml");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    auto first = ElementTree::parse_file((dir / "first.xml").string());
    mark_for_second_glance(first.root().find(consts::X_MODULES));
    store_oddly(first.root().find(consts::X_MODULES));
    ovu_test::write_file(dir / "marked.xml", first.root().to_string());

    load(dir / "marked.xml");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const State before = state();
    // What the controls were given came back; the marks are the only addition.
    Texts expected_names = names_of(built);
    expected_names.push_back("xyz1");
    ASSERT_EQ(names_of(before), expected_names);
    for (std::size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(built[i].name);
        const PageState& loaded = before[i];
        EXPECT_EQ(loaded.label, built[i].label);
        EXPECT_EQ(loaded.tab, built[i].tab);
        EXPECT_EQ(loaded.kind, built[i].kind);
        EXPECT_EQ(loaded.lane_tabs, built[i].lane_tabs);
        EXPECT_EQ(loaded.links, built[i].links);
        if (loaded.kind == "cus") continue;  // its text is the marked element as read
        EXPECT_FALSE(loaded.marks.empty());
        std::string unmarked = loaded.xml;
        for (std::size_t at; (at = unmarked.find(" second_glance=\"yes\"")) != std::string::npos;)
            unmarked.erase(at, std::string(" second_glance=\"yes\"").size());
        std::string expected_xml = built[i].xml, expected_toml = built[i].toml;
        if (loaded.name == "can1") {
            const std::string chosen = "<relevant_for_listeners>t</relevant_for_listeners>";
            expected_xml.replace(expected_xml.find(chosen), chosen.size(),
                                 std::string("<relevant_for_listeners>") + UNSHOWN_SEND +
                                     "</relevant_for_listeners>");
            const std::string chosen_key = "relevant_for_listeners = \"t\"";
            expected_toml.replace(expected_toml.find(chosen_key), chosen_key.size(),
                                  std::string("relevant_for_listeners = \"") + UNSHOWN_SEND + "\"");
        }
        EXPECT_EQ(unmarked, expected_xml);
        EXPECT_EQ(loaded.toml, expected_toml);
    }
    for (const auto& [name, lane_mark] :
         {std::pair{"rcv1", "rcv1_3 yellow tab"}, {"cam1", "cam1_2 yellow tab"}}) {
        const Texts& marks = in(before, name).marks;
        EXPECT_NE(std::find(marks.begin(), marks.end(), lane_mark), marks.end()) << name;
    }
    EXPECT_NE(in(before, "lrm1").xml.find("<timeouts second_glance=\"yes\">"), std::string::npos);
    EXPECT_EQ(in(before, "xyz1").kind, "cus");

    save(dir / "second.xml");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    load(dir / "second.xml");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const State after = state();
    expect_same(before, after, {"cam1"});
    // The camera writes a focus mark on its whole cam_focus element, so the mark one lane had
    // comes back on every lane; from then on it stays as it is.
    EXPECT_EQ(in(after, "cam1").marks,
              (Texts{"page flag init_type=yes", "page caption label_cam_focus",
                     "page caption label_cam_focus", "yellow tab", "cam1_2 flag cam_focus=yes",
                     "cam1_2 yellow tab", "cam1_5 flag cam_focus=yes", "cam1_5 yellow tab"}));
    save(dir / "third.xml");
    load(dir / "third.xml");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    expect_same(after, state());

    // A kind without a page of its own is written as a custom module.
    auto second = ElementTree::parse_file((dir / "second.xml").string());
    std::vector<std::optional<std::string>> kinds;
    for (const Element& module : second.root().find(consts::X_MODULES).children())
        kinds.push_back(module.get(consts::ATTR_TYPE));
    ASSERT_EQ(kinds.size(), 15u);
    EXPECT_EQ(kinds.back(), "cus");
}

TEST_F(EveryKind, FormFiveRoundTripKeepsEveryPageButTheQtuPage) {
    config::zelvo_i_version = 5;
    build_every_kind();
    const State built = state();
    ASSERT_EQ(built.size(), 14u);
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);

    // The QTU page has no document: it is left out with its box, the rest is saved.
    capture->clear();
    save(dir / "first.zip");
    ASSERT_EQ(boxes(ovu::documents::WRITE_FAILED_CAPTION), 1u);
    std::string qtu_box;
    for (const auto& m : dialogs->messages)
        if (m.caption == ovu::documents::WRITE_FAILED_CAPTION) qtu_box = from_wx(m.message);
    EXPECT_EQ(qtu_box,
              "Something unexpected occurred while trying to write module qtu1. Please report "
              "this message with attached ovu.log to application maintainer.");
    const int logged_at = logged("Failed to write module qtu1. Module ignored:");
    ASSERT_GE(logged_at, 0);
    EXPECT_EQ(capture->records()[static_cast<std::size_t>(logged_at)].level,
              vorpel_helpers::log::ERROR);
    // Two output modules and no default one named: the save says so once.
    EXPECT_EQ(boxes(ca::SAVE_TO_EXT_CAPTION), 1u);
    EXPECT_EQ(dialogs->messages.size(), 2u);
    dialogs->messages.clear();

    // The service's set also holds a communication document, which has no page here.
    auto served = ca::read_archive((dir / "first.zip").string()).documents;
    // A CAN drop-down value that no entry stands for is held and written back as stored.
    for (auto& [name, document] : served)
        if (name == "can")
            document.find("can1")->as_table().set(consts::X0_RELEVANT_FOR_LISTENERS,
                                                  toml::Value(9));
    const auto stored = served;
    served.emplace_back("communication",
                        icm::deserialize_conf("[GLOBAL]\nsite_name = \"generic\"\n[DEFAULT]\n"
                                              "[comm1]\nport = 8173\n"));
    ca::write_archive(dir / "served.zip", served);
    load(dir / "served.zip");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const State before = state();
    Texts expected_names = names_of(built);
    expected_names.erase(std::find(expected_names.begin(), expected_names.end(), "qtu1"));
    ASSERT_EQ(names_of(before), expected_names);
    for (const PageState& loaded : before) {
        SCOPED_TRACE(loaded.name);
        const PageState& made = in(built, loaded.name);
        EXPECT_EQ(loaded.label, made.label);
        EXPECT_EQ(loaded.tab, made.tab);
        EXPECT_EQ(loaded.kind, made.kind);
        EXPECT_EQ(loaded.lane_tabs, made.lane_tabs);
        EXPECT_EQ(loaded.links, made.links);
        EXPECT_TRUE(loaded.marks.empty());  // a configuration set holds no marks
        // Every value the page wrote comes back; a loaded page also keeps the module's merged
        // DEFAULT keys and its label.
        const toml::Table made_table = toml::parse(made.toml);
        const toml::Table loaded_table = toml::parse(loaded.toml);
        for (const auto& entry : made_table) {
            const toml::Value* value = loaded_table.find(entry.key);
            ASSERT_NE(value, nullptr) << entry.key;
            const bool held =
                loaded.name == "can1" && entry.key == consts::X0_RELEVANT_FOR_LISTENERS;
            EXPECT_EQ(toml::write_value(*value),
                      held ? std::string("9") : toml::write_value(entry.value))
                << entry.key;
        }
    }

    save(dir / "second.zip");
    EXPECT_EQ(boxes(ovu::documents::WRITE_FAILED_CAPTION), 0u);
    dialogs->messages.clear();
    load(dir / "second.zip");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    expect_same(before, state());

    // The loaded and the saved archive hold the same documents in the same order, each with its
    // modules in the same order and equal tables (the order of keys inside a table carries no
    // meaning); the communication document is not written again.
    const auto& first = stored;
    const auto second = ca::read_archive((dir / "second.zip").string()).documents;
    ASSERT_EQ(conf_names(first), conf_names(second));
    EXPECT_EQ(conf_names(second),
              (Texts{"global", "downstream", "output", "radar", "acquisition", "camera", "picture",
                     "alarm", "aggregation", "status", "hysteresis", "can", "efoy", "papago"}));
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].first);
        EXPECT_EQ(icm::get_sections(first[i].second), icm::get_sections(second[i].second));
        EXPECT_TRUE(first[i].second == second[i].second)
            << icm::serialize_conf(first[i].second) << "\n---\n"
            << icm::serialize_conf(second[i].second);
    }
}

// A page that cannot be written leaves Save, Generate Template and Upload undone: the old file
// stays byte for byte, nothing reaches the service, the deletions wait, and one box names each
// failing module with the reason.
TEST_F(EveryKind, AFailingPageWritesAndSendsNothing) {
    ovu_test::FakeService fake;
    window->shared->update_status([&](ovu::StatusDict& status) {
        status.ip = "127.0.0.1";
        status.communication = fake.port_text();
    });
    const auto only_box = [&](const std::string& caption) {
        EXPECT_EQ(dialogs->messages.size(), 1u);
        return dialogs->messages.empty() || dialogs->messages.back().caption != caption
                   ? std::string()
                   : from_wx(dialogs->messages.back().message);
    };
    for (const int form : {5, 4}) {
        SCOPED_TRACE(form);
        config::zelvo_i_version = form;
        window->on_new();
        build_every_kind();
        const auto target = dir / (form == 5 ? "site.zip" : "site.xml");
        save(target);
        const std::string before = ovu_test::read_file(target);
        const auto expect_unchanged = [&] { EXPECT_TRUE(ovu_test::read_file(target) == before); };

        if (form == 5) {
            // A camera offset that is no number: the page raises while the set is built.
            enter(lane("cam1", "2"), "offset", "4,,x");
            const std::string reason =
                "cam1: The offsets \"4,,x\" of lane 2 of the module cam1 "
                "hold \"x\", which is not a whole number of metres.";
            dialogs->messages.clear();
            save(target);
            expect_unchanged();
            std::string text = only_box("Save failed");
            EXPECT_NE(text.find(reason), std::string::npos) << text;
            EXPECT_NE(text.find("The file " + target.string() + " was not changed."),
                      std::string::npos)
                << text;

            dialogs->messages.clear();
            dialogs->files.push_back(to_wx(target.string()));
            window->on_template();
            pump();
            expect_unchanged();
            text = only_box("Save failed");
            EXPECT_NE(text.find(reason), std::string::npos) << text;
            enter(lane("cam1", "2"), "offset", "12,15");
        }

        // A custom page whose text does not parse: not a red field, so only the build stops it.
        set_custom_text("radar1", form == 5 ? "module_type = \"radar\"\nmode = = 1\n" : "<broken");
        dialogs->messages.clear();
        save(target);
        expect_unchanged();
        EXPECT_EQ(
            only_box("Save failed")
                .rfind("Nothing was saved, because these modules could not be written:\nradar1: ",
                       0),
            0u);

        window->deleted_modules = {{"cam", "cam9"}};
        dialogs->messages.clear();
        window->on_upload();
        pump();
        EXPECT_TRUE(fake.connections_of("conf").empty());
        EXPECT_EQ(window->deleted_modules.size(), 1u);
        ASSERT_EQ(dialogs->messages.size(), 1u);  // the one box, and no overwrite question
        EXPECT_EQ(dialogs->messages[0].caption, "Upload failed");
        const std::string text = from_wx(dialogs->messages[0].message);
        EXPECT_EQ(text.rfind("Nothing was sent, because these modules could not be written:\n"
                             "radar1: ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("The configuration of ZeLVO-I was not changed."), std::string::npos);
    }
}

}  // namespace
}  // namespace documents_test
