// The receive page: layout, source type selection, and its own rules in both forms.
#include "modules/receive.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/notebook.h>
#include <wx/splitter.h>

#include "base_test_page.h"
#include "helpers/validators.h"
#include "module_page_fixture.h"
#include "modules/receive_lane.h"
#include "vorpel_helpers/toml/document.h"

namespace receive_custom_test {
namespace {

namespace toml = vorpel_helpers::toml;
using modules::receive::ReceivePanel;
using modules::receive_lane::ReceiveLanePanel;
using vorpel_helpers::xml::Element;
using vorpel_helpers::xml::ElementTree;

// Gives the tests two views of the lanes, tabs by position and panels by creation, and helpers
// that act on the controls the way a user would.
class Receive : public ModulePageFixture {
  protected:
    // The page is made but not initialised, so a test can check what construction alone sets up
    // before it calls init with the input it needs.
    ReceivePanel* new_page(const std::string& name = "receive_1", const std::string& label = "") {
        return add_page<ReceivePanel>(name, label);
    }
    wxNotebook* lanes_of(wxWindow* page) { return control<wxNotebook>(page, consts::LANE_MODULES); }
    // Reads tabs from left to right, which can differ from the order of panels(). With lane 3
    // opened before lane 1 this gives "Lane 1", "Lane 3", while panels() gives lane 3 first.
    std::vector<std::string> tab_texts(wxWindow* page) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < lanes_of(page)->GetPageCount(); ++i)
            texts.push_back(from_wx(lanes_of(page)->GetPageText(i)));
        return texts;
    }
    // Lane panels in the order they were made.
    std::vector<ReceiveLanePanel*> panels(wxWindow* page) {
        std::vector<ReceiveLanePanel*> out;
        // Goes through the child windows, not the notebook's pages, so a panel that was taken out
        // of the notebook but not destroyed would still show up. The cast skips other children.
        for (wxWindow* child : lanes_of(page)->GetChildren())
            if (auto* p = dynamic_cast<ReceiveLanePanel*>(child)) out.push_back(p);
        return out;
    }
    std::vector<std::string> ticked_lanes(wxWindow* page) {
        std::vector<std::string> out;
        // Lanes run from 0 to 8, and each check box is named by its number. The result is
        // therefore in numeric order, whatever order the boxes were ticked in.
        for (int lane = 0; lane <= 8; ++lane)
            if (ticked(page, std::to_string(lane))) out.push_back(std::to_string(lane));
        return out;
    }
    // A click on a lane check box, as the toolkit reports it.
    void click_lane(wxWindow* page, int lane) {
        auto* box = control<wxCheckBox>(page, std::to_string(lane));
        // SetValue changes the box without raising an event, so the event is sent by hand. The
        // call toggles: a second click on the same lane closes its tab again.
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetValue());
        box->ProcessWindowEvent(event);
    }
    // A pick from the "Type:" list, as the toolkit reports it.
    void select_type(wxWindow* page, const std::string& type) {
        auto* combo = control<wxComboBox>(page, consts::X0_TYP);
        const int index = combo->FindString(to_wx(type), true);
        // A missing type stops this helper, not the test that called it. The types offered depend
        // on the form the page was made in, so "zelvo" is found only on a page made in form 5.
        ASSERT_NE(index, wxNOT_FOUND) << type;
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        event.SetInt(index);
        event.SetString(combo->GetString(index));
        // SetSelection alone runs no handler. This call does the rearranging and returns when it
        // is finished, so a test can check the page on its next line.
        combo->ProcessWindowEvent(event);
    }
    bool shown(wxWindow* page, const std::string& name) { return control(page, name)->IsShown(); }
    // Returns the tree by value. In a call such as page->init(parse(...).root()) the temporary
    // tree lives until the whole statement ends, and so for the duration of init.
    static ElementTree parse(const std::string& text) { return ElementTree::parse_text(text); }
};

// ---------------------------------------------------------------- layout

TEST_F(Receive, TypeListAndDefaultFollowTheFormAtConstruction) {
    // The second choice and the default depend on the form: "vorpel" in form 4 and "zelvo" in form
    // 5. The other four choices are the same in both.
    for (int form : {4, 5}) {
        config::zelvo_i_version = form;
        ReceivePanel* page = new_page("receive_" + std::to_string(form));
        const char* source = form == 4 ? "vorpel" : "zelvo";
        auto* typ = control<wxComboBox>(page, consts::X0_TYP);
        std::vector<std::string> choices;
        for (const wxString& choice : typ->GetStrings()) choices.push_back(from_wx(choice));
        EXPECT_EQ(choices,
                  (std::vector<std::string>{"arh", source, "comark", "ffgroup", "tecdetect4"}));
        EXPECT_FALSE(typ->HasFlag(wxCB_READONLY)) << "the type can be typed";
        // Construction records the default but leaves the field empty; init is what puts the value
        // in.
        EXPECT_EQ(typ->GetValue(), "");
        ASSERT_NE(page->defaults.find(consts::X0_TYP), nullptr);
        EXPECT_EQ(page->defaults.at(consts::X0_TYP).as_string(), source);
        // A later change of form changes neither.
        config::zelvo_i_version = form == 4 ? 5 : 4;
        // The form has been switched by now. A page that looked it up again here would show the
        // other source name.
        page->init();
        EXPECT_EQ(typ->GetValue(), source);
        EXPECT_EQ(typ->GetCount(), 5u);
        EXPECT_EQ(typ->GetString(1), source);
    }
}

// Checks the page as constructed, without init. Credentials are the one hidden box at this stage;
// init goes on to hide or disable more, depending on the type.
TEST_F(Receive, LayoutNamesCaptionsAndToolTips) {
    ReceivePanel* page = new_page();
    struct Row {
        const char* box;
        const char* key;
        const char* caption;
        const char* tool_tip;
    };
    const Row rows[] = {
        {consts::NAME_REC_CONN, consts::X0_HOST, "TCP Host:",
         "We're sending data to ZeLVO-E which runs on the same system as ZeLVO-I, so address is "
         "localhost. Not always the case."},
        {consts::NAME_REC_CONN, consts::X0_PORT, "TCP Port:", "Camera sends data on this port."},
        {consts::NAME_REC_CRED, consts::X0_USERNAME, "Username:", "Username"},
        {consts::NAME_REC_CRED, consts::X0_PASSWORD, "Password", "Password"},
        {consts::NAME_REC_SET, consts::X0_TYP, "Type:", ""},
        {consts::NAME_REC_SET, consts::X0_SAVE_ORIGINAL, "Save original:", ""},
        {consts::NAME_REC_SET, consts::X0_VEHICLE_END, "Use end passing time:",
         "Describes whether we're interested in time of the vehicle fully passing through the "
         "detector (True) or when it was detected (False)"},
        {consts::NAME_REC_SET, consts::X0_SERVE_PHOTOS, "Serve photos:",
         "Indicates if application is allowed to serve photos saved by this module."},
        {consts::NAME_REC_TEC4, consts::X0_TEC4_CAM_TYPE, "Device type:", "Type of the camera."},
        {consts::NAME_REC_TEC4, consts::X0_PIC_TYPE, "Photo type:", ""},
        {consts::NAME_REC_TEC4, consts::X0_TEC4_CAM_ID, "Location ID:", "ID of the camera."},
        {consts::NAME_REC_TEC4, consts::X0_TEC4_ZONE_ID, "Zone ID:", "Zone on the camera."},
    };
    for (const Row& row : rows) {
        wxWindow* box = control<wxStaticBox>(page, row.box);
        // The field is looked up from its box and its direct parent is checked as well, so a
        // control that sits in the wrong group fails here.
        wxWindow* field = control(box, row.key);
        EXPECT_EQ(field->GetParent(), box) << row.key;
        EXPECT_EQ(control<wxStaticText>(box, std::string("label_") + row.key)->GetLabel(),
                  row.caption);
        // The tool tip text of a window without a tool tip is empty, so the rows with "" state
        // that there is none.
        EXPECT_EQ(field->GetToolTipText(), row.tool_tip) << row.key;
    }
    EXPECT_TRUE(control(page, consts::X0_PASSWORD)->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(control<wxComboBox>(page, consts::X0_TEC4_CAM_TYPE)->HasFlag(wxCB_READONLY));
    EXPECT_EQ(control<wxComboBox>(page, consts::X0_TEC4_CAM_TYPE)->GetCount(), 2u);
    EXPECT_EQ(control<wxComboBox>(page, consts::X0_PIC_TYPE)->GetString(1), "overview");
    // These two states hold before init. With the default type of form 4, init clears the tick on
    // a page not named in desired_cameras and disables the end passing time.
    EXPECT_TRUE(ticked(page, consts::X0_SERVE_PHOTOS));
    EXPECT_TRUE(control(page, consts::X0_VEHICLE_END)->IsEnabled());

    EXPECT_EQ(control(page, consts::NAME_REC_CONN)->GetLabel(), "Connection");
    EXPECT_FALSE(shown(page, consts::NAME_REC_CRED));
    for (const char* box :
         {consts::NAME_REC_CONN, consts::NAME_REC_SET, consts::NAME_REC_TEC4, consts::X0_LANES})
        EXPECT_TRUE(shown(page, box)) << box;
    wxWindow* lanes = control<wxStaticBox>(page, consts::X0_LANES);
    for (int lane = 0; lane <= 8; ++lane) {
        auto* box = control<wxCheckBox>(lanes, std::to_string(lane));
        EXPECT_EQ(box->GetLabel(), std::to_string(lane));
        EXPECT_FALSE(box->GetValue());
    }
    EXPECT_EQ(lanes_of(page)->GetParent(), lanes);
    EXPECT_EQ(lanes_of(page)->GetPageCount(), 0u);
}

// Compares positions after layout, because a box or row could be hidden and still leave a gap.
TEST_F(Receive, HiddenBoxesAndTheHiddenHostRowTakeNoSpace) {
    ReceivePanel* page = new_page();
    page->init();
    auto left_of = [&](const char* name) { return control(page, name)->GetPosition().x; };
    auto right_of = [&](const char* name) { return control(page, name)->GetRect().GetRight(); };
    page->SetSize(1300, 600);  // the notebook of a window never shown leaves it tiny
    // Positions are assigned by the sizers, so the new size has to be laid out before the
    // measurements below mean anything.
    page->Layout();
    // Credentials hidden: Settings follows Connection with only the two borders between.
    EXPECT_LE(left_of(consts::NAME_REC_SET) - right_of(consts::NAME_REC_CONN), 25);
    select_type(page, "arh");
    EXPECT_GT(left_of(consts::NAME_REC_SET), right_of(consts::NAME_REC_CRED));
    EXPECT_GT(left_of(consts::NAME_REC_CRED), right_of(consts::NAME_REC_CONN));

    wxWindow* connection = control(page, consts::NAME_REC_CONN);
    // Both positions are taken while the arh type shows the host row. They must be read before the
    // next selection, which moves the port row.
    const int port_y_with_host = control(connection, "label_port")->GetPosition().y;
    const int host_y = control(connection, "label_host")->GetPosition().y;
    select_type(page, "ffgroup");
    EXPECT_FALSE(control(connection, consts::X0_HOST)->IsShown());
    EXPECT_LT(control(connection, "label_port")->GetPosition().y, port_y_with_host);
    // The port row lands exactly where the host row was, which shows that the whole row collapsed
    // and not just its text field.
    EXPECT_EQ(control(connection, "label_port")->GetPosition().y, host_y);
    EXPECT_LE(left_of(consts::NAME_REC_SET) - right_of(consts::NAME_REC_CONN), 25);
}

// ---------------------------------------------------------------- source type selection

TEST_F(Receive, SelectingASourceTypeRearrangesThePage) {
    // One row per type, listing what the page must show after the selection. For arh this is
    // "Server", HTTP captions, port 90 and visible credentials.
    struct Case {
        const char* type;
        int form;
        const char* connection;
        bool host_row;
        const char* host_caption;
        const char* port_caption;
        const char* port;
        bool vehicle_end;
        bool credentials;
        bool tecdetect4;
        bool lanes;
    };
    const Case cases[] = {
        {"arh", 4, "Server", true, "HTTP Host:", "HTTP Port:", "90", false, true, false, true},
        {"vorpel", 4, "Client", true, "TCP Host:", "TCP Port:", "9092", false, false, false, false},
        {"zelvo", 5, "Client", true, "TCP Host:", "TCP Port:", "9092", false, false, false, true},
        {"comark", 4, "Client", true, "TCP Host:", "TCP Port:", "9092", false, false, false, true},
        {"ffgroup", 4, "Server", false, "TCP Host:", "TCP Port:", "9092", true, false, false, true},
        {"tecdetect4", 4, "Server", false, "TCP Host:", "TCP Port:", "8099", true, false, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Set before the page is made, because the type list is fixed at construction and the
        // zelvo row would otherwise not find its type.
        config::zelvo_i_version = c.form;
        ReceivePanel* page = new_page(std::string("receive_") + c.type);
        // Each page starts as comark with a known host, so the rows begin from the same state and
        // the comark row shows that picking the current type again resets the page too.
        page->init(TOMLTable{{"type", "comark"}, {consts::X0_HOST, "10.0.0.7"}}, {});
        // Two open lanes, a red port, and values the selection must keep.
        click_lane(page, 3);
        click_lane(page, 1);
        ASSERT_EQ(tab_texts(page), (std::vector<std::string>{"Lane 1", "Lane 3"}));
        // A word is no valid port, so the field turns red. The selection must then both write the
        // new port and have it checked again, or the old colour would stay.
        control<wxTextCtrl>(page, consts::X0_PORT)->SetValue("port");
        ASSERT_TRUE(is_red(control(page, consts::X0_PORT)));
        control<wxTextCtrl>(page, consts::X0_USERNAME)->SetValue("op");
        control<wxCheckBox>(page, consts::X0_SAVE_ORIGINAL)->SetValue(true);

        select_type(page, c.type);

        wxWindow* connection = control(page, consts::NAME_REC_CONN);
        EXPECT_EQ(connection->GetLabel(), c.connection);
        EXPECT_EQ(shown(connection, consts::X0_HOST), c.host_row);
        EXPECT_EQ(shown(connection, "label_host"), c.host_row);
        // The captions are checked even when the host row is hidden: for ffgroup the invisible
        // label must already read "TCP Host:", ready for a type that shows the row.
        EXPECT_EQ(control(connection, "label_host")->GetLabel(), c.host_caption);
        EXPECT_EQ(control(connection, "label_port")->GetLabel(), c.port_caption);
        EXPECT_TRUE(shown(connection, consts::X0_PORT));
        EXPECT_EQ(text_of(page, consts::X0_PORT), c.port);
        EXPECT_FALSE(is_red(control(page, consts::X0_PORT))) << "the validator ran";
        EXPECT_EQ(text_of(page, consts::X0_HOST),
                  std::string(c.type) == "tecdetect4" ? consts::TEC4_DEVICE_IP : "10.0.0.7");
        EXPECT_EQ(control(page, consts::X0_VEHICLE_END)->IsEnabled(), c.vehicle_end);
        EXPECT_EQ(shown(page, consts::NAME_REC_CRED), c.credentials);
        EXPECT_EQ(shown(page, consts::NAME_REC_TEC4), c.tecdetect4);
        EXPECT_EQ(shown(page, consts::X0_LANES), c.lanes);
        // Serving photos can be changed for tecdetect4 alone, so the box shares the flag of the
        // Tecdetect4 group.
        EXPECT_EQ(control(page, consts::X0_SERVE_PHOTOS)->IsEnabled(), c.tecdetect4);
        EXPECT_TRUE(ticked_lanes(page).empty());
        EXPECT_EQ(lanes_of(page)->GetPageCount(), 0u);
        // An empty notebook is not enough: the panels must also be gone as windows, or later
        // lookups by name could still find their controls.
        EXPECT_TRUE(panels(page).empty());
        EXPECT_EQ(text_of(page, consts::X0_USERNAME), "op");
        EXPECT_TRUE(ticked(page, consts::X0_SAVE_ORIGINAL));
    }
}

// Selections build on what earlier ones left behind. Captions and visible boxes are set anew by
// each one, while the host text stays until tecdetect4 replaces it.
TEST_F(Receive, ASequenceOfSelectionsKeepsTheHostAndRestoresCaptions) {
    ReceivePanel* page = new_page();
    page->init();
    select_type(page, "arh");
    select_type(page, "comark");
    wxWindow* connection = control(page, consts::NAME_REC_CONN);
    // arh had changed this caption to "HTTP Host:", so comark has to put the TCP wording back and
    // not rely on the initial state.
    EXPECT_EQ(control(connection, "label_host")->GetLabel(), "TCP Host:");
    EXPECT_EQ(text_of(page, consts::X0_HOST), "127.0.0.1");
    EXPECT_FALSE(shown(page, consts::NAME_REC_CRED));
    select_type(page, "tecdetect4");
    select_type(page, "ffgroup");
    EXPECT_FALSE(shown(page, consts::NAME_REC_TEC4));
    EXPECT_FALSE(shown(connection, consts::X0_HOST));
    EXPECT_EQ(text_of(page, consts::X0_HOST), consts::TEC4_DEVICE_IP);
    EXPECT_EQ(text_of(page, consts::X0_PORT), "9092");
    select_type(page, "vorpel");
    EXPECT_FALSE(shown(page, consts::X0_LANES));
    select_type(page, "comark");
    EXPECT_TRUE(shown(page, consts::X0_LANES));
}

// The page is rearranged by a pick from the list. Changing the text of the type field, by typing
// or from code, must leave the other controls alone.
TEST_F(Receive, TypingOrSettingTheTypeChangesNothingElse) {
    ReceivePanel* page = new_page();
    page->init();  // form 4: "vorpel", Tecdetect4 box and Lanes box hidden
    auto* typ = control<wxComboBox>(page, consts::X0_TYP);
    typ->SetValue("tecdetect4");  // typed: a text event, no list selection
    typ->ChangeValue("arh");      // set from code
    EXPECT_FALSE(shown(page, consts::NAME_REC_TEC4));
    EXPECT_FALSE(shown(page, consts::NAME_REC_CRED));
    EXPECT_FALSE(shown(page, consts::X0_LANES));
    EXPECT_EQ(text_of(page, consts::X0_PORT), "9092");
    // The caption is still the one from construction: init applies the boxes of the vorpel type
    // but not the caption "Client" that a pick would set.
    EXPECT_EQ(control(page, consts::NAME_REC_CONN)->GetLabel(), "Connection");
    // Device and photo types are only values.
    control<wxComboBox>(page, consts::X0_TEC4_CAM_TYPE)->SetSelection(1);
    EXPECT_EQ(text_of(page, consts::X0_TEC4_CAM_TYPE), "mobotix");
    EXPECT_EQ(text_of(page, consts::X0_TYP), "arh");
}

// ---------------------------------------------------------------- form 4

TEST_F(Receive, NewPagesTakeTheirDefaultsInEitherForm) {
    // Form 4 with its default type vorpel: no lanes, no Tecdetect4 box, and photos not served,
    // because this page is not named in desired_cameras.
    ReceivePanel* four = new_page("receive_1");
    four->init();
    EXPECT_EQ(text_of(four, consts::X0_TYP), "vorpel");
    EXPECT_FALSE(shown(four, consts::X0_LANES));
    EXPECT_FALSE(shown(four, consts::NAME_REC_TEC4));
    EXPECT_FALSE(ticked(four, consts::X0_SERVE_PHOTOS));
    EXPECT_FALSE(control(four, consts::X0_SERVE_PHOTOS)->IsEnabled());
    EXPECT_FALSE(control(four, consts::X0_VEHICLE_END)->IsEnabled());
    EXPECT_EQ(written_xml(four).find("offset_from_boss"), std::string::npos);

    config::zelvo_i_version = 5;
    // Has to be set before init, which decides the tick by looking for the page's own name in this
    // list.
    window->desired_cameras = {"receive_2"};
    ReceivePanel* five = new_page("receive_2");
    five->init();
    EXPECT_TRUE(shown(five, consts::X0_LANES));
    EXPECT_TRUE(ticked(five, consts::X0_SERVE_PHOTOS)) << "named in desired_cameras";
    const TOMLTable table = five->to_toml();
    EXPECT_EQ(table.at("type").as_string(), "zelvo");
    EXPECT_EQ(table.at(consts::X0_PORT), toml::Value(9092));
    // The zelvo type writes its lanes as a list and adds an offset table that stays empty. Both
    // keys are written even when no lane is ticked.
    EXPECT_TRUE(table.at(consts::X0_LANES).as_array().empty());
    EXPECT_TRUE(table.at(consts::X0_OFFSET).as_table().empty());
    EXPECT_TRUE(table.at(consts::X0_OFFSET).as_table().is_inline());
    // In form 5 the type goes under "type", so the form-4 name must not appear beside it. The
    // photo tick is left out of the table as well.
    EXPECT_FALSE(table.contains(consts::X0_TYP));
    EXPECT_FALSE(table.contains(consts::X0_SERVE_PHOTOS));
}

// Three orders meet here: panels are made as lanes first appear (3, 1), tabs are sorted (1, 3),
// and writing follows the panels (3, 1).
TEST_F(Receive, FormFourLanesOpenInFirstAppearanceAndWriteInCreationOrder) {
    ReceivePanel* page = new_page();
    page->init(parse("<module type=\"rcv\"><name>receive_1</name><typ>comark</typ>"
                     "<offset_from_boss><lane num=\"3\" mp=\"2\">5</lane><lane num=\"1\">0</lane>"
                     "<lane num=\"3\" mp=\"1\">-2</lane></offset_from_boss></module>")
                   .root());
    EXPECT_EQ(ticked_lanes(page), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(tab_texts(page), (std::vector<std::string>{"Lane 1", "Lane 3"}));
    const auto made = panels(page);
    ASSERT_EQ(made.size(), 2u);
    // A panel is named after its page and lane, here receive_1 and 3.
    EXPECT_EQ(made[0]->GetName(), "receive_1_3");
    // The offsets are ordered by mp and not by their place in the file: mp 2 holds 5 and comes
    // first, mp 1 holds -2 and comes last, and the text reads "-2,5".
    EXPECT_EQ(text_of(made[0], consts::X0_OFFSET_FROM_BOSS_V4), "-2,5");
    EXPECT_EQ(text_of(made[1], consts::X0_OFFSET_FROM_BOSS_V4), "0");
    EXPECT_TRUE(made[0]->second_glance.empty());
    const std::string xml = written_xml(page);
    // Writing numbers the offsets from 1 again. Lane 1 had no mp; it was read as position 1 and
    // now carries mp="1".
    EXPECT_NE(xml.find("<offset_from_boss><lane num=\"3\" mp=\"1\">-2</lane>"
                       "<lane num=\"3\" mp=\"2\">5</lane><lane num=\"1\" mp=\"1\">0</lane>"
                       "</offset_from_boss>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("second_glance"), std::string::npos);
}

// A mark belongs to the offsets as a whole. One marked lane marks the other tabs and the page's
// own tab, and on writing the mark moves from the lane to the wrapper.
TEST_F(Receive, OneMarkedLaneMarksEveryTabAndTheMarkSticks) {
    ReceivePanel* page = new_page();
    page->init(parse("<module type=\"rcv\"><name>receive_1</name><typ>comark</typ>"
                     "<offset_from_boss><lane num=\"2\">1</lane>"
                     "<lane num=\"4\" second_glance=\"maybe\">7</lane></offset_from_boss>"
                     "</module>")
                   .root());
    for (ReceiveLanePanel* panel : panels(page)) {
        // The source says "maybe" on one lane, but both panels hold "yes": the presence of the
        // attribute counts, not its value.
        EXPECT_EQ(panel->second_glance.at(consts::X0_OFFSET_FROM_BOSS_V4), "yes");
        EXPECT_EQ(control(panel, "label_offset_from_boss")->GetBackgroundColour(), *wxYELLOW);
        EXPECT_EQ(lanes_of(page)->GetPageImage(*panel->get_page_num(lanes_of(page))),
                  consts::TAB_YELLOW);
    }
    EXPECT_EQ(modules->GetPageImage(*page->get_page_num(modules)), consts::TAB_YELLOW);
    EXPECT_NE(written_xml(page).find("<offset_from_boss second_glance=\"yes\">"),
              std::string::npos);
    // The user closes the marked tabs and opens a new one: the page keeps its mark.
    click_lane(page, 2);
    click_lane(page, 4);
    click_lane(page, 6);
    EXPECT_EQ(tab_texts(page), (std::vector<std::string>{"Lane 6"}));
    const std::string xml = written_xml(page);
    EXPECT_NE(xml.find("<offset_from_boss second_glance=\"yes\"><lane num=\"6\" mp=\"1\">0</lane>"),
              std::string::npos)
        << xml;
}

// The wrapper is marked with "no", which still counts as a mark, and a second wrapper without a
// mark is covered by it too.
TEST_F(Receive, AMarkedWrapperMarksTheTabsAndARepeatedPositionReplaces) {
    ReceivePanel* page = new_page();
    page->init(parse("<module><name>r</name><typ>comark</typ>"
                     "<offset_from_boss second_glance=\"no\"><lane num=\"2\">1</lane>"
                     "<lane num=\"2\" mp=\"1\">4</lane><lane num=\"2\" mp=\"2\"/>"
                     "</offset_from_boss><offset_from_boss><lane num=\"0\">9</lane>"
                     "</offset_from_boss></module>")
                   .root());
    ASSERT_EQ(panels(page).size(), 2u);
    // Lane 2 gets "1" at position 1 by default, then "4" replaces it because mp="1" names the same
    // position. The empty element at position 2 is kept as an empty piece, which gives "4,".
    EXPECT_EQ(text_of(panels(page)[0], consts::X0_OFFSET_FROM_BOSS_V4), "4,");
    EXPECT_EQ(text_of(panels(page)[1], consts::X0_OFFSET_FROM_BOSS_V4), "9");
    for (ReceiveLanePanel* panel : panels(page))
        EXPECT_EQ(panel->second_glance.at(consts::X0_OFFSET_FROM_BOSS_V4), "yes");

    // A form-5 lane is never marked.
    config::zelvo_i_version = 5;
    ReceivePanel* five = new_page("receive_2");
    // The table carries a second_glance key of its own, and the lane panel still ends up without a
    // mark and with a green tab.
    five->init(toml::parse("type = \"comark\"\nsecond_glance = \"yes\"\noffset = {1 = [2]}"), {});
    ASSERT_EQ(panels(five).size(), 1u);
    EXPECT_TRUE(panels(five)[0]->second_glance.empty());
    EXPECT_EQ(lanes_of(five)->GetPageImage(0), consts::TAB_GREEN);
}

// Form 4 leaves out the offsets of the vorpel type when writing, but the page still reads them and
// keeps their tab inside the hidden Lanes box.
TEST_F(Receive, VorpelInFormFourWritesNoOffsets) {
    ReceivePanel* page = new_page();
    page->init(parse("<module type=\"rcv\"><name>receive_1</name><typ>vorpel</typ>"
                     "<offset_from_boss><lane num=\"2\">1</lane></offset_from_boss></module>")
                   .root());
    EXPECT_FALSE(shown(page, consts::X0_LANES));
    EXPECT_EQ(tab_texts(page), (std::vector<std::string>{"Lane 2"}));
    EXPECT_EQ(written_xml(page).find("offset_from_boss"), std::string::npos);
    // Whether offsets are written is decided at the moment of writing, so the same vorpel page
    // gives its lane 2 back once the form changes.
    config::zelvo_i_version = 5;  // the same page written in another form keeps them
    EXPECT_NE(written_xml(page).find("<offset_from_boss><lane num=\"2\" mp=\"1\">1</lane>"),
              std::string::npos);
}

// Reading works in two passes: the lanes are checked and ticked first, and the tabs are opened
// afterwards. A fault in the first pass leaves ticks but no tabs.
TEST_F(Receive, FormFourFaultsStopInitBeforeAnyTabOpens) {
    // Each text begins with a good lane 1 and then breaks a rule: a lane without a number, a lane
    // beyond 8, and a number with a leading space, which is not trimmed.
    const char* lanes[] = {"<lane num=\"1\">0</lane><lane mp=\"1\">3</lane>",
                           "<lane num=\"1\">0</lane><lane num=\"9\">3</lane>",
                           "<lane num=\"1\">0</lane><lane num=\" 1\">3</lane>"};
    int n = 0;
    for (const char* lane : lanes) {
        ReceivePanel* page = new_page("receive_" + std::to_string(++n));
        EXPECT_THROW(page->init(parse(std::string("<module><name>r</name><typ>comark</typ>"
                                                  "<offset_from_boss>") +
                                      lane + "</offset_from_boss></module>")
                                    .root()),
                     std::runtime_error)
            << lane;
        // The tick on lane 1 proves that reading got past the good lane before it failed, so the
        // empty notebook is not merely the result of an early stop.
        EXPECT_TRUE(ticked(page, "1"));
        EXPECT_EQ(lanes_of(page)->GetPageCount(), 0u);
    }
}

// The tick comes from the serve_photos element if there is one, and otherwise from
// desired_cameras. Whether the box can be changed depends on the type alone.
TEST_F(Receive, ServePhotosFollowsDesiredCamerasUnlessTheElementSetsIt) {
    window->desired_cameras = {"receive_2"};
    struct Case {
        const char* name;
        const char* extra;
        const char* typ;
        bool ticked;
        bool enabled;
    };
    // The second and last rows use the same listed name: without the element the box is ticked,
    // and with "0" it is not, although the name is still in the list.
    const Case cases[] = {
        {"receive_1", "", "comark", false, false},
        {"receive_2", "", "comark", true, false},
        {"receive_3", "<serve_photos>1</serve_photos>", "comark", true, false},
        {"receive_4", "<serve_photos>0</serve_photos>", "tecdetect4", false, true},
        {"receive_2", "<serve_photos>0</serve_photos>", "comark", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.extra));
        // The name receive_2 is used twice, so a running number in the label keeps the pages apart
        // in the book.
        ReceivePanel* page = new_page(c.name, "page " + std::to_string(++n));
        page->init(parse(std::string("<module><name>x</name><typ>") + c.typ + "</typ>" + c.extra +
                         "</module>")
                       .root());
        EXPECT_EQ(ticked(page, consts::X0_SERVE_PHOTOS), c.ticked);
        EXPECT_EQ(control(page, consts::X0_SERVE_PHOTOS)->IsEnabled(), c.enabled);
        EXPECT_EQ(shown(page, consts::NAME_REC_TEC4), c.enabled);
        const std::string xml = written_xml(page);
        // The value is written even while the box is disabled, so a tick the user cannot change
        // still reaches the file.
        EXPECT_NE(xml.find(std::string("<serve_photos>") + (c.ticked ? "1" : "0")),
                  std::string::npos)
            << xml;
    }
}

// A receive page hands its label to the aggregation pages that exist at that moment. The later
// aggregation page does not catch up on labels given out earlier.
TEST_F(Receive, ReceivePagesOfferTheirLabelsToExistingAggregationPages) {
    auto* aggregation = add_page<AggregationPanel>("aggregation_1");
    new_page("receive_1", "Main")->init();
    new_page("receive_2", "Main")->init();
    auto* later = add_page<AggregationPanel>("aggregation_2");
    new_page("receive_3", "Side")->init();
    auto items = [&](AggregationPanel* page) {
        std::vector<std::string> out;
        for (const wxString& item :
             control<wxComboBox>(page, consts::X0_BOSS_RECEIVE)->GetStrings())
            out.push_back(from_wx(item));
        return out;
    };
    // Two pages share the label "Main" and it is listed twice: entries are added per page and not
    // merged by text.
    EXPECT_EQ(items(aggregation), (std::vector<std::string>{"Main", "Main", "Side"}));
    EXPECT_EQ(items(later), (std::vector<std::string>{"Side"}));
}

// ---------------------------------------------------------------- form 5

TEST_F(Receive, FormFiveLanesAndOffsets) {
    config::zelvo_i_version = 5;
    struct Case {
        const char* toml;
        std::vector<std::string> ticked;
        std::vector<std::string> made;   // lane panels in creation order
        std::vector<std::string> texts;  // their offsets texts
        const char* lanes_written;       // "" when no lanes key
        const char* offset_written;
    };
    // In the first row the offset of lane 2 is dropped, because zelvo takes its lanes from the
    // list. In the comark row lanes 3 and 1 are opened as 1 and 3, unlike form 4, which keeps the
    // order of the file.
    const Case cases[] = {
        {"type = \"zelvo\"\nlanes = [2, 5]\noffset = {2 = [10]}",
         {"2", "5"},
         {},
         {},
         "[2, 5]",
         "{}"},
        {"type = \"zelvo\"", {}, {}, {}, "[]", "{}"},
        {"type = \"comark\"\noffset = {3 = [-2, 5], 1 = [0]}",
         {"1", "3"},
         {"1", "3"},
         {"0", "-2,5"},
         "",
         "{ 1 = [0], 3 = [-2, 5] }"},
        {"type = \"comark\"\noffset = {4 = []}", {"4"}, {"4"}, {""}, "", "{ 4 = [] }"},
        {"type = \"arh\"\noffset = []", {}, {}, {}, "", "{}"},
        {"type = \"vorpel\"\nlanes = [1]", {}, {}, {}, "[]", "{}"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        ReceivePanel* page = new_page("receive_" + std::to_string(++n));
        page->init(toml::parse(c.toml), {});
        EXPECT_EQ(ticked_lanes(page), c.ticked);
        std::vector<std::string> made, texts;
        for (ReceiveLanePanel* panel : panels(page)) {
            made.push_back(*panel->extract_lane_num(panel));
            texts.push_back(text_of(panel, consts::X0_OFFSET));
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(texts, c.texts);
        const TOMLTable table = page->to_toml();
        // An empty expectation means that the key must be absent, which is not the same as an
        // empty list: zelvo writes "[]" where comark writes no lanes at all.
        if (std::string(c.lanes_written).empty()) {
            EXPECT_FALSE(table.contains(consts::X0_LANES));
        } else {
            EXPECT_EQ(toml::write_value(table.at(consts::X0_LANES)), c.lanes_written);
        }
        EXPECT_EQ(toml::write_value(table.at(consts::X0_OFFSET)), c.offset_written);
        // The old name is accepted on reading, but the last row, read as "vorpel", must not be
        // written under that name again.
        EXPECT_EQ(table.at("type").as_string() == "vorpel", false);
    }
}

// A lane whose value is no list does not stop the reading. The user gets one message, the lane
// opens empty, and the lanes after it are read as usual.
TEST_F(Receive, AnOffsetThatIsNoListIsReportedAndReadEmpty) {
    config::zelvo_i_version = 5;
    for (const char* value : {"7", "\"10\""}) {
        SCOPED_TRACE(value);
        // The recorded messages are shared by both rounds, so they are cleared to let the count of
        // one hold for each value.
        dialogs->messages.clear();
        ReceivePanel* page = new_page(std::string("receive_") + (value[0] == '7' ? "a" : "b"));
        const auto log = std::make_unique<base_test::CapturedLog>(*page->logger);
        page->init(
            toml::parse(std::string("type = \"comark\"\noffset = {1 = ") + value + ", 2 = [3]}"),
            {});
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message,
                  "Configuration file is corrupted: offset.1 must be a list! Value was not read. "
                  "Please set it with OV and upload the conf.");
        EXPECT_EQ(dialogs->messages[0].caption, "Error processing conf for " + page->name);
        EXPECT_TRUE(dialogs->messages[0].style & wxICON_ERROR);
        EXPECT_NE(log->text().find("CRITICAL offset must be a list, but is "), std::string::npos);
        EXPECT_EQ(tab_texts(page), (std::vector<std::string>{"Lane 1", "Lane 2"}));
        EXPECT_EQ(text_of(panels(page)[0], consts::X0_OFFSET), "");
        EXPECT_EQ(text_of(panels(page)[1], consts::X0_OFFSET), "3");
        // The unreadable value is lost for good: lane 1 is written as an empty list and not as the
        // 7 or "10" it was read from.
        EXPECT_EQ(toml::write_value(page->to_toml().at(consts::X0_OFFSET)), "{ 1 = [], 2 = [3] }");
    }
}

// Two kinds of fault: a bad offset is let in, shown and refused on writing, while a table with the
// wrong shape makes init itself fail.
TEST_F(Receive, FormFiveFaults) {
    config::zelvo_i_version = 5;
    // A fractional offset is shown red and fails the next write.
    ReceivePanel* page = new_page("receive_1");
    page->init(toml::parse("type = \"comark\"\noffset = {2 = [1.5]}"), {});
    ASSERT_EQ(panels(page).size(), 1u);
    EXPECT_EQ(text_of(panels(page)[0], consts::X0_OFFSET), "1.5");
    EXPECT_TRUE(is_red(control(panels(page)[0], consts::X0_OFFSET)));
    // Reading accepted 1.5 so that the user can see and correct it. Writing must fail, since a
    // lane's list holds whole numbers.
    EXPECT_THROW(page->to_toml(), std::runtime_error);

    struct Case {
        const char* toml;
        const char* fault;
    };
    const Case faults[] = {
        {"host = \"10.1.1.1\"", "no key \"type\""},
        {"type = \"comark\"\noffset = {1 = [0], 9 = [1]}", "no lane \"9\""},
        {"type = \"zelvo\"\nlanes = 3", "must be a list"},
        {"type = \"comark\"\noffset = 3", "must be a table"},
    };
    // Starts at 1 because receive_1 is already in the book, so the faulty pages are named from
    // receive_2 on.
    int n = 1;
    for (const Case& c : faults) {
        SCOPED_TRACE(c.toml);
        ReceivePanel* bad = new_page("receive_" + std::to_string(++n));
        // Caught by hand and not with EXPECT_THROW, because the message has to name the fault. The
        // failure line covers the case where init returns normally.
        try {
            bad->init(toml::parse(c.toml), {});
            ADD_FAILURE() << "init did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        // In the second case lane 1 is valid and stands before the bad lane 9, yet no tab was
        // opened for it.
        EXPECT_EQ(lanes_of(bad)->GetPageCount(), 0u);
    }
    // No type: nothing of the table was filled.
    EXPECT_EQ(text_of(control(window, "receive_2"), consts::X0_HOST), "");
}

// Follows a table through reading and writing: which keys are renamed, dropped or kept, and which
// values stay text.
TEST_F(Receive, FormFiveTableWritesTypeInPlaceAndCredentialsAsText) {
    config::zelvo_i_version = 5;
    ReceivePanel* page = new_page();
    page->init(toml::parse("label = \"Main\"\ntype = \"vorpel\"\nrequest_type = \"x\"\n"
                           "serve_photos = true\nport = 9092\npassw = \"0123\"\nuname = \"007\""),
               {"output_1"});
    TOMLTable table = page->to_toml();
    // The type takes the place it had in the source, second after the label, and is not added at
    // the end. Its value changes from vorpel to zelvo.
    EXPECT_EQ(table.keys().at(1), "type");
    EXPECT_EQ(table.at("type").as_string(), "zelvo");
    EXPECT_EQ(table.at(consts::X0_TEC4_TYPE).as_string(), "x");
    EXPECT_FALSE(table.contains(consts::X0_SERVE_PHOTOS));
    EXPECT_FALSE(table.contains(consts::X0_TYP));
    // Digits in the credentials must remain text, because as numbers "0123" and "007" would lose
    // their leading zeros. The port, in contrast, is written as an integer.
    EXPECT_EQ(table.at(consts::X0_PASSWORD), toml::Value("0123"));
    EXPECT_EQ(table.at(consts::X0_USERNAME), toml::Value("007"));
    EXPECT_EQ(table.at(consts::X0_PORT), toml::Value(9092));
    // The second argument of init ends up here as the set of modules that take this page's output.
    EXPECT_EQ(page->downstream_modules, (std::set<std::string>{"output_1"}));
}

// ---------------------------------------------------------------- the lane tab

TEST_F(Receive, LaneTextsAreCheckedWrittenAndListed) {
    // The same text is judged three ways: by the field's colour, by the form-4 elements and by the
    // form-5 list. The three need not agree.
    struct Case {
        const char* text;
        bool red;
        std::vector<std::string> pieces;  // the lane elements' texts, mp 1, 2, ...
        const char* list;                 // form 5, or nullptr for a failure
    };
    // "1,,2" keeps its gap as an empty element in form 4 but loses it in the form-5 list. " 3" and
    // "+3" are red and still give 3, while "2.5" and "--3" are red and cannot be listed.
    const Case cases[] = {
        {"-12,0,7", false, {"-12", "0", "7"}, "[-12, 0, 7]"},
        {"", false, {}, "[]"},
        {"1,,2", false, {"1", "", "2"}, "[1, 2]"},
        {"1,", false, {"1", ""}, "[1]"},
        {" 3", true, {" 3"}, "[3]"},
        {"2.5", true, {"2.5"}, nullptr},
        {"--3", true, {"--3"}, nullptr},
        {"+3", true, {"+3"}, "[3]"},
    };
    ReceivePanel* page = new_page();
    page->init(parse("<module><name>r</name><typ>comark</typ></module>").root());
    // The configuration had no lanes, so the tab is opened by a click, which also gives it the
    // starting offset 0.
    click_lane(page, 5);
    ReceiveLanePanel* lane = panels(page).at(0);
    EXPECT_EQ(text_of(lane, consts::X0_OFFSET_FROM_BOSS_V4), "0") << "a new tab shows 0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        control<wxTextCtrl>(lane, consts::X0_OFFSET_FROM_BOSS_V4)->SetValue(c.text);
        EXPECT_EQ(is_red(control(lane, consts::X0_OFFSET_FROM_BOSS_V4)), c.red);
        ElementTree tree(consts::X0_OFFSET_FROM_BOSS_V4);
        lane->to_xml(tree.root());
        const auto elements = tree.root().children();
        // An assertion, because the loop below indexes the expected pieces by the number of
        // elements and would run past the end if there were more.
        ASSERT_EQ(elements.size(), c.pieces.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].attributes(), (std::vector<std::pair<std::string, std::string>>{
                                                    {"num", "5"}, {"mp", std::to_string(i + 1)}}));
            EXPECT_EQ(elements[i].text().value_or(""), c.pieces[i]);
        }
        if (c.list != nullptr) {
            EXPECT_EQ(toml::write_value(lane->lane_to_toml()), c.list);
        } else {
            try {
                lane->lane_to_toml();
                ADD_FAILURE() << "no failure";
            } catch (const std::runtime_error& e) {
                // The error has to name both the tab and the text as typed, so that the user can
                // find the wrong field among several lanes.
                EXPECT_NE(std::string(e.what()).find("Lane 5"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.text + "\""),
                          std::string::npos)
                    << e.what();
            }
        }
    }
    // Written back as form 4 and read again, "1,,2" stays "1,,2".
    control<wxTextCtrl>(lane, consts::X0_OFFSET_FROM_BOSS_V4)->SetValue("1,,2");
    ReceivePanel* again = new_page("receive_2");
    // The second page reads what the first one wrote. The gap survives because it was written as
    // an empty element with its own position, mp 2.
    again->init(parse(written_xml(page)).root());
    EXPECT_EQ(text_of(panels(again).at(0), consts::X0_OFFSET_FROM_BOSS_V4), "1,,2");
}

// With more than nine positions a sort by text would show: it would put 10, 11 and 12 before 2.
// The positions are given shuffled so that the order of the file cannot help either.
TEST_F(Receive, TwelveOffsetsAreRestoredInPositionOrder) {
    std::string lanes;
    for (int mp : {12, 3, 10, 1, 11, 2, 9, 4, 8, 5, 7, 6})
        lanes += "<lane num=\"0\" mp=\"" + std::to_string(mp) + "\">" + std::to_string(mp * 10) +
                 "</lane>";
    ReceivePanel* page = new_page();
    page->init(parse("<module><name>r</name><typ>arh</typ><offset_from_boss>" + lanes +
                     "</offset_from_boss></module>")
                   .root());
    // Each value is ten times its position, so the expected text can be read off directly: mp 12
    // gives 120 at the end.
    EXPECT_EQ(text_of(panels(page).at(0), consts::X0_OFFSET_FROM_BOSS_V4),
              "10,20,30,40,50,60,70,80,90,100,110,120");
    // Positions that are no whole number follow, in document order.
    const TOMLTable odd{{"b", "x"}, {"2", "b2"}, {"a", "y"}, {"1", "b1"}};
    // The numeric keys 1 and 2 come first in numeric order, then b and a as they stand in the
    // table and not sorted, which gives b1, b2, x, y.
    EXPECT_EQ(modules::receive_lane::join_by_mp(odd), "b1,b2,x,y");
}

// The lane's text field is named by the form it was built in. After the form changes, writing must
// still find the field under its form-4 name, or the offsets would be lost.
TEST_F(Receive, ALaneBuiltInFormFourStillListsItsOffsetsInFormFive) {
    ReceivePanel* page = new_page();
    page->init(parse("<module><name>r</name><typ>comark</typ></module>").root());
    click_lane(page, 1);
    config::zelvo_i_version = 5;
    control<wxTextCtrl>(panels(page).at(0), consts::X0_OFFSET_FROM_BOSS_V4)->SetValue("4,-1");
    EXPECT_EQ(toml::write_value(page->to_toml().at(consts::X0_OFFSET)), "{ 1 = [4, -1] }");
}

// Saves what a receive page with two lane tabs looks like, to be looked at.
TEST_F(Receive, Screenshot) {
    ReceivePanel* page = new_page("receive_1", "Main receive");
    page->init(parse("<module><name>receive_1</name><typ>comark</typ><host>10.0.0.7</host>"
                     "<port>9092</port><offset_from_boss><lane num=\"3\" mp=\"1\">-2</lane>"
                     "<lane num=\"3\" mp=\"2\">5</lane><lane num=\"1\">0</lane>"
                     "</offset_from_boss></module>")
                   .root());
    window->SetSize(1250, 950);  // within the virtual screen, so nothing is cut off
    window->Show();
    // Both notebooks must show the right page before the copy, since the picture is taken from the
    // screen and a page behind another tab is not drawn there.
    control<wxNotebook>(window, consts::NOTEBOOK_MAIN)->SetSelection(1);
    window->splitter_horizontal->SetSashPosition(250);  // room for the lane tab below
    modules->SetSelection(modules->FindPage(page));
    window->Layout();
    // The copy takes whatever is on the screen in that area, so the window is brought to the front
    // to keep others from covering it.
    window->Raise();
    ovu_test::pump_events(20);
    // The waiting between the two rounds of events gives the display time to show the window; the
    // second round handles the paint events that arrive meanwhile.
    wxMilliSleep(200);
    ovu_test::pump_events(20);

    const wxRect rect = page->GetScreenRect();
    // A bitmap needs a size above zero, so the test stops here if the page was not laid out.
    ASSERT_GT(rect.GetWidth(), 0);
    ASSERT_GT(rect.GetHeight(), 0);
    wxBitmap shot(rect.GetSize());
    {
        // The inner block ends the life of both device contexts before saving. A bitmap still
        // selected into a memory context must not be used elsewhere.
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
    }
    const std::filesystem::path out = ovu_test::build_dir() / "test_output" / "receive_page.png";
    // Saving does not create missing directories, so the output directory is made first. If it is
    // already there, this call does nothing.
    std::filesystem::create_directories(out.parent_path());
    ASSERT_TRUE(shot.SaveFile(out.string(), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(tab_texts(page), (std::vector<std::string>{"Lane 1", "Lane 3"}));
}

}  // namespace
}  // namespace receive_custom_test
