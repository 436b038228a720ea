// The picture page: its type boxes, the served-camera list and its handlers, and both
// configuration forms, with camera pages and a stand-in receive page beside it.
#include <wx/tooltip.h>

#include "modules/camera_fixture.h"
#include "ovu/module_registry.h"

namespace stand_in {

// What the picture page needs of the receive page: its class name and two named controls.
class ReceivePanel : public modules::base::Base {
  public:
    ReceivePanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
        namespace ui = shared_ui::ui_methods;
        // The window has to exist before the controls below are made, because they take this page
        // or its box as their parent.
        create_window(notebook);
        auto* box = ui::make_static_box(this, "Receive");
        ui::add_sizers(box, {ui::make_combo_box(this, box, "Type:", "typ", {},
                                                {.choices = {"ffgroup", "vorpel"}, .value = 0}),
                             ui::make_check_box(this, box, "Serve photos:", "serve_photos", {},
                                                {.value = true})});
        auto* main = new wxBoxSizer(wxVERTICAL);
        ui::add_group_boxes(main, {box});
        SetSizer(main);
    }
};

}  // namespace stand_in

namespace {

using namespace camera_test;
using Names = std::vector<std::string>;

// Drives the page through its own handlers: the helpers set a control's state and then send the
// event a user's action would cause, so checks can follow at once without running an event loop.
class PicturePageTest : public CameraFixture {
  protected:
    // Calling init without arguments takes the path of a newly added page, not that of one read
    // from a configuration.
    PicturePanel* picture(const std::string& name = "pic1") {
        auto* page = add_page<PicturePanel>(name);
        page->init();
        return page;
    }
    // The type is chosen after init, so that the defaults init fills in cannot overwrite it. An
    // empty type leaves the page with whatever init gave it. Without a label argument, the tests
    // expect the module name to appear in the lists.
    CameraPanel* camera(const std::string& name, const std::string& type,
                        const std::string& label = "") {
        auto* page = add_page(name, label);
        page->init();
        if (!type.empty()) choose_type(page, type);
        return page;
    }
    // Setting a combo box selection from code raises no event in wxWidgets, so the event is built
    // by hand. ProcessEvent runs the handlers before it returns, and SetInt hands them the index
    // of the selected item.
    static void send(wxComboBox* combo, wxEventType type) {
        wxCommandEvent event(type, combo->GetId());
        event.SetEventObject(combo);
        event.SetInt(combo->GetSelection());
        combo->GetEventHandler()->ProcessEvent(event);
    }
    static void choose(wxComboBox* combo, const std::string& item) {
        // The search is case-sensitive because one test offers both "axis" and "AXIS"; a loose
        // search would stop at the first of the two. If the item is missing, the assertion leaves
        // this helper only, and the calling test runs on with a recorded failure.
        const int index = combo->FindString(to_wx(item), true);
        ASSERT_NE(index, wxNOT_FOUND) << item << " among " << combo->GetCount();
        combo->SetSelection(index);
        send(combo, wxEVT_COMBOBOX);
    }
    // Two steps are needed because each type box holds combo boxes with the same names,
    // "add_camera" and "remove_camera". Searching from the page could return the one of another
    // type.
    static wxComboBox* in_box(PicturePanel* page, const std::string& type, const char* combo) {
        return control<wxComboBox>(control(page, "type_" + type), combo);
    }
    // The items the list shows when it drops down.
    static Names offered(PicturePanel* page, const std::string& type, const char* combo) {
        wxComboBox* box = in_box(page, type, combo);
        // The page fills the list in its drop-down handler, so the event must come before the
        // items are read. Without it the list would show the state left by an earlier action.
        send(box, wxEVT_COMBOBOX_DROPDOWN);
        Names names;
        for (unsigned i = 0; i < box->GetCount(); ++i) names.push_back(from_wx(box->GetString(i)));
        return names;
    }
    // Type boxes among the page's children: name and shown.
    static std::vector<std::pair<std::string, bool>> type_boxes(PicturePanel* page) {
        // Children are listed in the order they were made, and a hidden box is still a child. The
        // result therefore shows both the order of the boxes and whether a removed type was hidden
        // or destroyed.
        std::vector<std::pair<std::string, bool>> boxes;
        for (wxWindow* child : page->GetChildren())
            if (dynamic_cast<wxStaticBox*>(child) && child->GetName().StartsWith("type_"))
                boxes.emplace_back(from_wx(child->GetName()), child->IsShown());
        return boxes;
    }
    // The page name is fixed, so a test that loads a second document deletes the first page before
    // it does so. The log is captured around init alone and covers just the messages of reading.
    PicturePanel* load_xml(const std::string& body, std::string* log_text = nullptr) {
        auto* page = add_page<PicturePanel>("pic1");
        tree = parse("<module type=\"pic\"><name>pic1</name>" + body + "</module>");
        base_test::CapturedLog log(*page->logger);
        page->init(tree.root());
        if (log_text != nullptr) *log_text = log.text();
        return page;
    }
    // Kept in the fixture so that the parsed document outlives load_xml. The next load replaces
    // it.
    xml::ElementTree tree;
};

TEST_F(PicturePageTest, NewPage) {
    // The status is set before the page is made, since the new page takes its port text from it:
    // "8271" here is the "8271" expected in the port field.
    window->shared->update_status([](ovu::StatusDict& s) { s.pictures = "8271"; });
    auto* page = picture();
    std::vector<std::string> boxes;
    for (wxWindow* child : page->GetChildren())
        if (dynamic_cast<wxStaticBox*>(child)) boxes.push_back(from_wx(child->GetLabel()));
    // No camera type has been picked yet, so the connection box is the sole static box on the
    // page.
    EXPECT_EQ(boxes, (Names{"Connection"}));
    EXPECT_EQ(control(page, "conn")->GetLabel(), "Connection");
    EXPECT_EQ(text(page, "port"), "8271");
    EXPECT_EQ(page->cams(), "");
    for (const char* combo : {"add_cam_type", "rem_cam_type"}) {
        auto* box = control<wxComboBox>(page, combo);
        EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(box->GetCount(), 5u);
        EXPECT_EQ(box->GetString(0), "arh");
        EXPECT_EQ(box->GetToolTip(), nullptr);
    }
    EXPECT_EQ(control<wxWindow>(page, "label_add_cam_type")->GetLabel(), "Add:");
    EXPECT_EQ(control<wxWindow>(page, "label_rem_cam_type")->GetLabel(), "Remove:");
    EXPECT_EQ(control<wxWindow>(page, "label_cams")->GetLabel(), "Cameras:");
    auto* cams = control<wxTextCtrl>(page, "cams");
    EXPECT_FALSE(cams->IsEditable());
    EXPECT_TRUE(cams->IsMultiLine());
    EXPECT_EQ(cams->GetToolTip()->GetTip(), "Leave default unless you have a good reason not to.");
}

// Picking a type makes its box once. Removing the type hides that box, and picking it again shows
// the same box, so its place among the children does not change.
TEST_F(PicturePageTest, TypeBoxesAreAddedOnceHiddenAndShownAgain) {
    // The section names two types that differ only in case, one with an underscore, and "extra",
    // which stays without a box. It is written before the page is made so that the lists offer
    // these names.
    write_conf(ovu_test::ovu_conf("", "", false) +
               "[Cameras]\nAXIS = hide_open\ndefault = hide_open\nmy_cam = hide_open\n"
               "axis = hide_open\nextra = hide_open\n");
    auto* page = picture();
    auto* add = control<wxComboBox>(page, "add_cam_type");
    auto* remove = control<wxComboBox>(page, "rem_cam_type");
    // Four picks give three boxes: the second "axis" finds its box already there. The boxes stand
    // in the order of the first picks, not in the order of the configuration file.
    choose(add, "axis");
    choose(add, "AXIS");
    choose(add, "my_cam");
    choose(add, "axis");
    EXPECT_EQ(type_boxes(page),
              (std::vector<std::pair<std::string, bool>>{
                  {"type_axis", true}, {"type_AXIS", true}, {"type_my_cam", true}}));
    // The caption capitalises the first letter and lowers the rest, so "axis" and "AXIS" end up
    // with equal captions. Just the window name, "type_" plus the exact type, tells the two boxes
    // apart.
    EXPECT_EQ(control(page, "type_axis")->GetLabel(), "Axis cameras");
    EXPECT_EQ(control(page, "type_AXIS")->GetLabel(), "Axis cameras");
    EXPECT_EQ(control(page, "type_my_cam")->GetLabel(), "My_cam cameras");
    // A handler knows only the combo box that sent the event, so the type has to be recoverable
    // from the box around that control.
    EXPECT_EQ(modules::picture::get_box_type(in_box(page, "my_cam", "add_camera")), "my_cam");
    // At the right end of the row of boxes.
    wxWindow* conn = control(page, "conn");
    EXPECT_GT(control(page, "type_my_cam")->GetPosition().x, conn->GetPosition().x);

    base_test::CapturedLog log(*page->logger);
    choose(remove, "AXIS");
    EXPECT_NE(log.text().find("DEBUG Removing type type_AXIS"), std::string::npos);
    choose(remove, "extra");  // no box: nothing
    // The removed box is still the second entry, now with shown set to false. The pick of "extra"
    // changed nothing, although the list offers that type.
    EXPECT_EQ(type_boxes(page),
              (std::vector<std::pair<std::string, bool>>{
                  {"type_axis", true}, {"type_AXIS", false}, {"type_my_cam", true}}));
    choose(add, "AXIS");
    // Index 1 proves that the old box came back; a newly made one would stand at the end, at index
    // 3.
    EXPECT_EQ(type_boxes(page)[1], (std::pair<std::string, bool>{"type_AXIS", true}));
    EXPECT_NE(log.text().find("DEBUG Adding type AXIS"), std::string::npos);
}

// Follows the two lists of a type box. A drop-down offers the unserved or the served cameras of
// that type, and a pick moves one camera and takes its item out of the list at once.
TEST_F(PicturePageTest, AddingAndRemovingCameras) {
    auto* page = picture();
    auto* cam1 = camera("cam1", "axis", "CamA");
    camera("cam2", "mobotix");
    camera("cam3", "axis");
    auto* blank = camera("cam4", "axis", "Cam D");
    choose(control<wxComboBox>(page, "add_cam_type"), "axis");
    choose(control<wxComboBox>(page, "add_cam_type"), "mobotix");

    base_test::CapturedLog log(*page->logger);
    // Served cameras are kept as one text separated by spaces, so a label containing a space could
    // not be told from two entries. "Cam D" is therefore offered by its module name, cam4, with a
    // warning, while "CamA" is offered by its label.
    EXPECT_EQ(offered(page, "axis", "add_camera"), (Names{"CamA", "cam3", "cam4"}));
    EXPECT_NE(log.text().find("WARNING The label \"Cam D\" of the module cam4"), std::string::npos);
    EXPECT_EQ(offered(page, "mobotix", "add_camera"), (Names{"cam2"}));
    choose(in_box(page, "axis", "add_camera"), "cam3");
    EXPECT_EQ(page->cams(), "cam3");
    EXPECT_EQ(in_box(page, "axis", "add_camera")->GetCount(), 2u);  // the chosen item went
    choose(in_box(page, "axis", "add_camera"), "CamA");
    // Picks are appended, so the text follows the order of picking, cam3 then CamA, and not the
    // order of the tabs.
    EXPECT_EQ(page->cams(), "cam3 CamA");
    EXPECT_EQ(offered(page, "axis", "add_camera"), (Names{"cam4"}));
    choose(in_box(page, "mobotix", "add_camera"), "cam2");
    EXPECT_EQ(page->cams(), "cam3 CamA cam2");
    (void)blank;

    // The remove list follows the served text: cam3 comes before CamA although the page of CamA
    // was added first.
    EXPECT_EQ(offered(page, "axis", "remove_camera"), (Names{"cam3", "CamA"}));
    // A camera whose type changed counts for its new type.
    choose_type(cam1, "mobotix");
    // Types are looked up when the list drops down. CamA was served as an axis camera but is now a
    // mobotix one, so it moves to the other box while its place in the served text stays the same.
    EXPECT_EQ(offered(page, "axis", "remove_camera"), (Names{"cam3"}));
    EXPECT_EQ(offered(page, "mobotix", "remove_camera"), (Names{"CamA", "cam2"}));
    choose(in_box(page, "mobotix", "remove_camera"), "CamA");
    EXPECT_EQ(page->cams(), "cam3 cam2");
    EXPECT_EQ(in_box(page, "mobotix", "remove_camera")->GetCount(), 1u);
}

// Three entries cover the cases: A is the label of a receive page, B is an axis camera, and C
// belongs to no page. Removing the axis type may drop B alone.
TEST_F(PicturePageTest, RemovingATypeDropsItsCamerasOnly) {
    auto* page = picture();
    camera("B", "axis");
    add_page<stand_in::ReceivePanel>("rcv1", "A")->init();
    choose(control<wxComboBox>(page, "add_cam_type"), "axis");
    page->set_cams("A B C");
    choose(control<wxComboBox>(page, "rem_cam_type"), "axis");
    EXPECT_EQ(page->cams(), "A C");
    EXPECT_FALSE(control(page, "type_axis")->IsShown());
    choose(control<wxComboBox>(page, "add_cam_type"), "axis");
    EXPECT_TRUE(control(page, "type_axis")->IsShown());
    // Showing the box again does not bring B back; removing a type loses its cameras for good.
    EXPECT_EQ(page->cams(), "A C");
}

// Reading turns module names into labels and writing turns them back. An entry without a page,
// cam9, passes through unchanged in both directions.
TEST_F(PicturePageTest, Form4TypesAndNames) {
    camera("cam1", "axis", "CamA");
    auto* page = load_xml(
        "<port second_glance=\"yes\">8171</port>"
        "<default_cam_types second_glance=\"yes\"><cam_type>axis</cam_type>"
        "<cam_type>mobotix</cam_type><cam_type/></default_cam_types>"
        "<default_cam_names><cam_name>cam1</cam_name><cam_name>cam9</cam_name></"
        "default_cam_names>");
    // The empty cam_type element makes no box, so two of the three elements count.
    EXPECT_EQ(type_boxes(page), (std::vector<std::pair<std::string, bool>>{
                                    {"type_axis", true}, {"type_mobotix", true}}));
    EXPECT_EQ(page->cams(), "CamA cam9");
    // Names are written before types, whatever their order in the source. The mark on the port
    // survives, while the one on default_cam_types is not written again.
    EXPECT_EQ(xml_of(page),
              "<port second_glance=\"yes\">8171</port><default_cam_names><cam_name>cam1"
              "</cam_name><cam_name>cam9</cam_name></default_cam_names><default_cam_types>"
              "<cam_type>axis</cam_type><cam_type>mobotix</cam_type></default_cam_types>");
    // A type hidden and shown again keeps its place.
    choose(control<wxComboBox>(page, "rem_cam_type"), "axis");
    // Removing axis also drops CamA from the served text, so the check below looks at the types
    // alone. Had the box been made anew, mobotix would come first.
    choose(control<wxComboBox>(page, "add_cam_type"), "axis");
    EXPECT_NE(xml_of(page).find("<cam_type>axis</cam_type><cam_type>mobotix"), std::string::npos);
}

// The older element is a fallback: it supplies the types when default_cam_types is absent. It is
// also written back as it was read, beside the newer element if there are types to write.
TEST_F(PicturePageTest, Form4OlderTypeElement) {
    std::string log;
    auto* old_only =
        load_xml("<default_cam_type><cam_type>axis</cam_type></default_cam_type>", &log);
    EXPECT_NE(log.find("INFO No cam types found. Checking for <default_cam_type>"),
              std::string::npos);
    EXPECT_EQ(type_boxes(old_only).size(), 1u);
    EXPECT_EQ(xml_of(old_only),
              "<default_cam_type><cam_type>axis</cam_type></default_cam_type>"
              "<default_cam_types><cam_type>axis</cam_type></default_cam_types>");
    // Takes the loaded page out of the book, so the next load starts without an earlier "pic1".
    modules->DeletePage(0);

    auto* text_only = load_xml("<default_cam_type>axis</default_cam_type>");
    // Bare text in the older element is no cam_type child, so it makes no box, and no
    // default_cam_types is written. The element itself is still kept.
    EXPECT_TRUE(type_boxes(text_only).empty());
    EXPECT_EQ(xml_of(text_only), "<default_cam_type>axis</default_cam_type>");
    modules->DeletePage(0);

    auto* both = load_xml(
        "<port/><default_cam_types><cam_type>arh</cam_type></default_cam_types>"
        "<default_cam_type><cam_type>axis</cam_type></default_cam_type>");
    // When both elements are present the newer one decides: arh gets a box and axis does not, yet
    // the older element is still written.
    EXPECT_EQ(type_boxes(both), (std::vector<std::pair<std::string, bool>>{{"type_arh", true}}));
    EXPECT_EQ(xml_of(both),
              "<default_cam_type><cam_type>axis</cam_type></default_cam_type>"
              "<default_cam_types><cam_type>arh</cam_type></default_cam_types>");
}

// The labels and names are picked to collide with control names: "conn" is the connection box and
// "port" the port field. A search through the whole window tree would find those controls, so the
// conversion must look at the pages of the book.
TEST_F(PicturePageTest, NameAndLabelConversionsSearchOnlyModulePages) {
    camera("cam1", "axis", "conn");
    camera("cam2", "axis", "1");
    camera("cam3", "axis", "Cam C");
    auto* page = load_xml(
        "<default_cam_names><cam_name>cam1</cam_name><cam_name>cam2</cam_name>"
        "<cam_name>cam3</cam_name><cam_name>port</cam_name></default_cam_names>");
    // cam1 and cam2 become their labels "conn" and "1". The label of cam3 has a space, so its
    // module name is shown, and "port" has no page and stays as it is.
    EXPECT_EQ(page->cams(), "conn 1 cam3 port");
    EXPECT_NE(xml_of(page).find("<cam_name>cam1</cam_name><cam_name>cam2</cam_name>"
                                "<cam_name>cam3</cam_name><cam_name>port</cam_name>"),
              std::string::npos);
}

// In form 5 the written lists come from the ticked "Serve photos" boxes of the other pages, not
// from the cameras text, which still reads "CamA cam7" here.
TEST_F(PicturePageTest, Form5ListsFollowTheServePhotosBoxes) {
    config::zelvo_i_version = 5;
    auto* cam1 = camera("cam1", "axis", "CamA");
    auto* page = add_page<PicturePanel>("pic1");
    base_test::CapturedLog log(*page->logger);
    page->init(table_of("port = 8171\ndefault_cam_names = [\"cam1\", \"cam7\"]\n"
                        "default_cam_types = [\"axis\", 5, \"axis\"]\n"),
               {});
    EXPECT_EQ(page->cams(), "CamA cam7");
    // Of the three types, the number 5 is skipped with a warning and the second "axis" is a
    // repeat, which leaves one box.
    EXPECT_EQ(type_boxes(page).size(), 1u);
    EXPECT_NE(log.text().find("WARNING A camera type of default_cam_types is no text; it is "
                              "skipped."),
              std::string::npos);
    control<wxCheckBox>(cam1, "serve_photos")->SetValue(false);
    camera("cam2", "axis");
    add_page<stand_in::ReceivePanel>("rcv1")->init();
    camera("cam3", "mobotix");
    control<wxCheckBox>(control(modules, "cam3"), "serve_photos")->SetValue(false);
    camera("cam4", "axis", "Cam4Label");
    const toml::Table table = page->to_toml();
    EXPECT_EQ(table.keys(), (Names{"port", "default_cam_names", "default_cam_types"}));
    EXPECT_EQ(table.at("port").as_integer(), 8171);
    // Pages are listed in tab order by module name, so cam4 appears and not its label. cam1 and
    // cam3 are unticked, and cam7 has no page.
    EXPECT_EQ(toml::write_value(table.at("default_cam_names")), R"(["cam2", "rcv1", "cam4"])");
    // Each type is listed once, at its first served page: axis from cam2, ffgroup from rcv1, and
    // axis from cam4 as a repeat. mobotix is missing because cam3 is not served.
    EXPECT_EQ(toml::write_value(table.at("default_cam_types")), R"(["axis", "ffgroup"])");

    // Removes cam4, the last page; the loop then unticks the remaining boxes. Pages without such a
    // box, like the picture page itself, give null and are passed over.
    modules->DeletePage(modules->GetPageCount() - 1);
    for (size_t i = 0; i < modules->GetPageCount(); ++i)
        if (auto* box = shared_ui::find_typed<wxCheckBox>(modules->GetPage(i), "serve_photos"))
            box->SetValue(false);
    const toml::Table none = page->to_toml();
    // With nothing served the keys are still written, with empty lists.
    EXPECT_EQ(toml::write_value(none.at("default_cam_names")), "[]");
    EXPECT_EQ(toml::write_value(none.at("default_cam_types")), "[]");

    auto* odd = add_page<PicturePanel>("pic2");
    base_test::CapturedLog odd_log(*odd->logger);
    odd->init(table_of("default_cam_names = \"cam1\"\n"), {});
    // A plain text is not taken as a list of one: the value is skipped with a warning and init
    // still finishes.
    EXPECT_EQ(odd->cams(), "");
    EXPECT_NE(odd_log.text().find("WARNING The value of default_cam_names is no list"),
              std::string::npos);
}

// The same field is written as text in form 4 and as an integer in form 5. When it is empty, the
// element and the key are left out.
TEST_F(PicturePageTest, PortTextInBothForms) {
    auto* page = picture();
    type_text(page, "port", "8171");
    EXPECT_EQ(xml_of(page), "<port>8171</port>");
    EXPECT_EQ(page->to_toml().at("port").as_integer(), 8171);
    type_text(page, "port", "");
    EXPECT_EQ(xml_of(page), "");
    EXPECT_FALSE(page->to_toml().contains("port"));
}

TEST_F(PicturePageTest, RegistryMakesCameraAndPicturePages) {
    for (const auto& [kind, name] : {std::pair{"cam", "cam9"}, std::pair{"pic", "pic9"}}) {
        modules::base::Base* page = window->registry.make_page(kind, modules, name);
        ASSERT_NE(page, nullptr) << kind;
        EXPECT_EQ(page->name, name);
        // The comparison wraps one side in std::string because kind is a character pointer;
        // comparing two pointers would test addresses and not the text.
        EXPECT_EQ(page->class_name(), kind == std::string("cam") ? "CameraPanel" : "PicturePanel");
        page->Destroy();
    }
}

}  // namespace
