// The output page on the real main window: layout, server/client switching, the rule editor,
// and reading and writing both configuration forms.
#include "modules/output.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <cstdlib>

#include "helpers/filter_rules.h"
#include "module_pages_fixture.h"

namespace module_pages_test {
namespace {

using modules::output::OutputPanel;

// One rule exactly as the form 4 list shows it. The same text also appears in the written XML, so
// both kinds of check can be built from it.
const std::string ANPR = "<element not_sibling_of=\"wim\">anpr</element>";
const std::string LWH = "<element not_sibling_of=\"wim\">lwh</element>";
// Text of the rule list: one rule per line, with a line break after the last one too.
// DEFAULT_RULES holds the same two elements with no breaks between them, as they are serialised.
const std::string DEFAULT_LINES = ANPR + "\n" + LWH + "\n";
const std::string DEFAULT_RULES = "<filter_rules>" + ANPR + LWH + "</filter_rules>";

// Tests can stop after construction with make, or go on to init with a module element or a table.
// Input then goes through the controls with their events, because the page's reactions hang on
// those events, and results are read back from the list, the XML or the table.
class Output : public ModulePages {
  protected:
    OutputPanel* make(const std::string& name = "out1") { return add_page<OutputPanel>(name); }
    // init gets the whole module element. The parsed tree is a local of this helper, so what a
    // test later writes has to come from what the page took over during init.
    OutputPanel* read_xml(const std::string& module_text, const std::string& name = "out1") {
        OutputPanel* page = make(name);
        ElementTree tree = ElementTree::parse_text(module_text);
        page->init(tree.root());
        return page;
    }
    // The configuration form is left as the test has set it, so a table can also be read while the
    // form is 4.
    OutputPanel* read_toml(const TOMLTable& data, const std::string& name = "out1") {
        OutputPanel* page = make(name);
        page->init(data, {});
        return page;
    }
    // The kind the document writer gives the page.
    std::string kind(OutputPanel* page) {
        // Follows the Server box as it stands now, not the type in the text that was read: after a
        // click from server to client the answer changes from "out" to "ocli".
        return control<wxCheckBox>(page, consts::X0_OUTPUT_TYPE)->GetValue() ? "out" : "ocli";
    }
    // The `name` element is dropped by written_xml, so expected texts start with the page's first
    // own element.
    std::string xml(OutputPanel* page) { return written_xml(*page, kind(page)); }
    std::string rules(OutputPanel* page) { return from_wx(page->rule_list->GetValue()); }
    wxCheckBox* server(OutputPanel* page) {
        return control<wxCheckBox>(page, consts::X0_OUTPUT_TYPE);
    }
    wxCheckBox* heartbeat(OutputPanel* page) {
        return control<wxCheckBox>(page, consts::X0_HEARTBEAT);
    }
    wxTextCtrl* host(OutputPanel* page) { return control<wxTextCtrl>(page, consts::X0_HOST); }
    // Sets the whole editor, so nothing remains from an earlier rule. The relation must be chosen
    // before the related tag is typed: the field is disabled until then, and choosing the empty
    // relation wipes it. With an empty relation the `related` argument is ignored.
    void fill_editor(OutputPanel* page, const std::string& tag, const wxString& relation,
                     const std::string& related) {
        set_text(page, consts::FILTER_ENTRY, tag);
        choose(control<wxComboBox>(page, consts::FILTER_SIBLING_RELATION), relation);
        if (!relation.empty()) set_text(page, consts::FILTER_SIBLING_OF, related);
    }
    // The search starts at the page and goes down through its children, so it also finds buttons
    // that sit inside the rule editor's static box.
    void add(OutputPanel* page) { press(button(page, "Add rule")); }
    void remove(OutputPanel* page) { press(button(page, "Remove rule")); }
};

// init is not called here: everything checked is what the constructor alone leaves behind,
// including the disabled fields and the defaults.
TEST_F(Output, ConstructionBuildsTheThreeBoxesInOrderWithTheirStates) {
    OutputPanel* page = make();
    EXPECT_EQ(page->GetName(), "out1");
    EXPECT_EQ(page->GetParent(), modules);
    EXPECT_EQ(box_captions(page),
              (std::vector<std::string>{"Connection", "Add/remove rule", "Filter rules"}));
    // Captions and buttons are left out by box_controls, so these are the setting controls only,
    // in the order they were created.
    EXPECT_EQ(box_controls(page, "Connection"),
              (std::vector<std::string>{"host", "port", "heartbeat_interval", "type"}));
    EXPECT_EQ(box_controls(page, "Add/remove rule"),
              (std::vector<std::string>{"entry_tag", "sibling_status", "sibling_of"}));
    // Empty because the list and its button are children of the page and not of this box, as
    // checked further down.
    EXPECT_TRUE(box_controls(page, "Filter rules").empty());

    struct Row {
        std::string key, caption, tip;
    };
    const std::vector<Row> rows = {
        {"host", "Host:", "Host when the output module is client."},
        {"port", "Port:",
         "Port on which we want data to be accessible to external applications (including OV)."},
        {"heartbeat_interval", "Send heartbeat (30s):",
         "Enable/disable heartbeat message. It's sent every 30 seconds if enabled."},
        {"type", "Server:",
         "Checked is old behaviour; uncheck if you want the output module to be client."},
        {"entry_tag", "Tag to remove:",
         "Tag that we want to clear relative to \"vehicle\" tag. Multiple tags are separated "
         "with \"/\"."},
        {"sibling_status",
         "Relation:", "Define if the tag has to/must not be sibling of tag below."},
        {"sibling_of", "Related tag:", "Name of the tag that the above value relates to."},
    };
    // The caption is found through the "label_" control of the key and the tip on the control
    // itself, so each row ties both texts to one key.
    for (const Row& row : rows) {
        EXPECT_EQ(caption(page, row.key), row.caption) << row.key;
        EXPECT_EQ(tip(page, row.key), row.tip) << row.key;
    }

    // Server state: host empty and disabled, heartbeat free and unticked, Server ticked.
    EXPECT_EQ(text(page, "host"), "");
    EXPECT_FALSE(host(page)->IsEnabled());
    EXPECT_TRUE(heartbeat(page)->IsEnabled());
    EXPECT_FALSE(heartbeat(page)->GetValue());
    EXPECT_TRUE(server(page)->GetValue());
    EXPECT_EQ(text(page, "port"), "");

    auto* relation = control<wxComboBox>(page, consts::FILTER_SIBLING_RELATION);
    // The entries are read by index below, so a wrong count has to end the test first.
    ASSERT_EQ(relation->GetCount(), 3u);
    EXPECT_EQ(relation->GetString(0), "");
    EXPECT_EQ(relation->GetString(1), "not_sibling_of");
    EXPECT_EQ(relation->GetString(2), "is_sibling_of");
    EXPECT_EQ(relation->GetSelection(), 0);
    EXPECT_TRUE(relation->HasFlag(wxCB_READONLY));
    // Follows from the empty relation selected at the start: without a relation there is nothing
    // to relate the tag to.
    EXPECT_FALSE(control(page, consts::FILTER_SIBLING_OF)->IsEnabled());

    // The rule list and Clear rules belong to the page itself.
    EXPECT_EQ(page->rule_list->GetParent(), page);
    EXPECT_EQ(page->rule_list->GetName(), "filter_rules");
    EXPECT_TRUE(page->rule_list->IsMultiLine());
    // Not editable yet enabled: the user cannot type rules, but can still click to place the
    // insertion point, which is how a rule is marked for removal.
    EXPECT_FALSE(page->rule_list->IsEditable());
    EXPECT_TRUE(page->rule_list->IsEnabled());
    EXPECT_EQ(page->rule_list->GetToolTipText(), "");
    ASSERT_NE(button(page, "Clear rules"), nullptr);
    EXPECT_EQ(button(page, "Clear rules")->GetParent(), page);
    ASSERT_NE(button(page, "Add rule"), nullptr);
    // The parent decides what disappears with the editor. These two buttons belong to the static
    // box and are hidden with it, while Clear rules belongs to the page and stays visible in form
    // 5.
    EXPECT_EQ(button(page, "Add rule")->GetParent(), page->rule_editor->GetStaticBox());
    EXPECT_EQ(button(page, "Remove rule")->GetParent(), page->rule_editor->GetStaticBox());
    EXPECT_EQ(page->rule_editor->GetStaticBox()->GetLabel(), "Add/remove rule");

    // The quotes show that the defaults are texts, even for the port and the heartbeat. Numbers
    // and booleans appear only once the page writes a table.
    EXPECT_EQ(entries(page->defaults),
              "port=\"8170\" heartbeat_interval=\"0\" filter_rules=\"" + DEFAULT_LINES + "\"");
}

// Each page fixes its defaults when it is constructed. A later change of the port or the form
// reaches only pages made afterwards, so a test must set the form before calling make.
TEST_F(Output, DefaultsFollowThePortSetAndTheFormAtConstruction) {
    OutputPanel* before = make("out1");
    window->shared->update_status([](ovu::StatusDict& s) { s.output = "50001"; });
    OutputPanel* after = make("out2");
    // Checked after the status change, to show that the first page still has 8170 while the second
    // one took 50001.
    EXPECT_EQ(before->defaults.find("port")->as_string(), "8170");
    EXPECT_EQ(after->defaults.find("port")->as_string(), "50001");
    config::zelvo_i_version = 5;
    OutputPanel* form5 = make("out3");
    EXPECT_EQ(form5->defaults.find("filter_rules")->as_string(), "");
}

// The heartbeat is ticked before the switch so that its loss can be seen. Going to client frees
// the host and locks the heartbeat; going back does the reverse, but restores neither the old tick
// nor the typed host.
TEST_F(Output, ServerBoxSwitchesTheConnectionBox) {
    OutputPanel* page = make();
    page->init();
    click(heartbeat(page), true);
    click(server(page), false);
    EXPECT_TRUE(host(page)->IsEnabled());
    EXPECT_FALSE(heartbeat(page)->GetValue());  // unticked even though it was ticked
    EXPECT_FALSE(heartbeat(page)->IsEnabled());
    // SetValue sends a text event as typing does, so the validator runs on both values. The second
    // one lacks the last number of the address and turns the field red.
    set_text(page, "host", "10.0.0.9");
    set_text(page, "host", "10.0.0");
    EXPECT_EQ(host(page)->GetBackgroundColour(), *wxRED);
    click(server(page), true);
    EXPECT_EQ(text(page, "host"), "");  // the typed host is lost
    EXPECT_EQ(host(page)->GetBackgroundColour(),
              *wxWHITE);  // its validator accepted the empty field
    EXPECT_FALSE(host(page)->IsEnabled());
    EXPECT_TRUE(heartbeat(page)->IsEnabled());
    EXPECT_FALSE(heartbeat(page)->GetValue());
    EXPECT_TRUE(dialogs->messages.empty());
}

// Changing from one relation to the other keeps the typed tag; only the empty relation clears and
// locks it. No init is needed, so the reaction is already in place after construction.
TEST_F(Output, RelationFreesAndEmptiesTheRelatedTag) {
    OutputPanel* page = make();
    auto* relation = control<wxComboBox>(page, consts::FILTER_SIBLING_RELATION);
    auto* related = control<wxTextCtrl>(page, consts::FILTER_SIBLING_OF);
    choose(relation, "not_sibling_of");
    EXPECT_TRUE(related->IsEnabled());
    related->SetValue("wim");
    choose(relation, "is_sibling_of");
    EXPECT_EQ(related->GetValue(), "wim");
    choose(relation, "");
    EXPECT_EQ(related->GetValue(), "");
    EXPECT_FALSE(related->IsEnabled());
}

// ---------------------------------------------------------------- form 4

TEST_F(Output, Form4ModuleElementsReadAndWrittenBack) {
    struct Case {
        std::string module, xml;
        std::string kind;
    };
    // In the case with three children of filter_rules, `other` is dropped because only `element`
    // children are rules, and the character reference 233 comes back as the two UTF-8 bytes C3 A9.
    const std::vector<Case> cases = {
        // Heartbeat 30 and 0 keep their value, 60 comes back as 30; an out host is emptied.
        {"<module type=\"out\"><name>out1</name><host>10.0.0.5</host><port>8170</port>"
         "<heartbeat_interval>30</heartbeat_interval></module>",
         "<port>8170</port><heartbeat_interval>30</heartbeat_interval>" + DEFAULT_RULES, "out"},
        {"<module type=\"out\"><name>out1</name><port>8170</port>"
         "<heartbeat_interval>0</heartbeat_interval></module>",
         "<port>8170</port><heartbeat_interval>0</heartbeat_interval>" + DEFAULT_RULES, "out"},
        {"<module type=\"out\"><name>out1</name><port>8170</port>"
         "<heartbeat_interval>60</heartbeat_interval></module>",
         "<port>8170</port><heartbeat_interval>30</heartbeat_interval>" + DEFAULT_RULES, "out"},
        // A client keeps its host and loses its heartbeat.
        {"<module type=\"ocli\"><name>out1</name><host>10.0.0.5</host><port>8176</port>"
         "<heartbeat_interval>30</heartbeat_interval></module>",
         "<host>10.0.0.5</host><port>8176</port><heartbeat_interval>0</heartbeat_interval>" +
             DEFAULT_RULES,
         "ocli"},
        // An empty filter_rules gives no rules, and is written back empty.
        {"<module type=\"out\"><name>out1</name><port>1</port><filter_rules/></module>",
         "<port>1</port><heartbeat_interval>0</heartbeat_interval><filter_rules/>", "out"},
        {"<module type=\"out\"><name>out1</name><port>1</port><filter_rules>"
         "<element is_sibling_of=\"wim\">anpr</element><other>x</other>"
         "<element>l&#233;</element></filter_rules></module>",
         "<port>1</port><heartbeat_interval>0</heartbeat_interval><filter_rules>"
         "<element is_sibling_of=\"wim\">anpr</element><element>l\xC3\xA9</element>"
         "</filter_rules>",
         "out"},
        // Links and kept elements come before the rules.
        {"<module type=\"out\"><name>out1</name><save_data>1</save_data><port>1</port>"
         "<downstream_modules><downstream_module>cam1</downstream_module></downstream_modules>"
         "<filter_rules><element>x</element></filter_rules></module>",
         "<port>1</port><heartbeat_interval>0</heartbeat_interval><downstream_modules>"
         "<downstream_module>cam1</downstream_module></downstream_modules>"
         "<save_data>1</save_data><filter_rules><element>x</element></filter_rules>",
         "out"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Pages share one notebook, so each gets its own name: out1, out2 and so on. The name in
        // the module text stays out1, which does not matter as the compared text leaves the name
        // out.
        OutputPanel* page = read_xml(c.module, "out" + std::to_string(++n));
        EXPECT_EQ(kind(page), c.kind) << c.module;
        EXPECT_EQ(xml(page), c.xml) << c.module;
        // In form 4 the rules can be edited, so list and editor are both available. After reading
        // a table in form 5 both checks turn out the other way.
        EXPECT_TRUE(page->rule_list->IsEnabled());
        EXPECT_TRUE(page->rule_editor->GetStaticBox()->IsShown());
    }
}

// Reading a client has the same effect as unticking Server by hand: the heartbeat of 30 is dropped
// and its box locked. With no filter_rules in the text, the default rules are shown.
TEST_F(Output, Form4ClientStateAfterReading) {
    OutputPanel* page = read_xml(
        "<module type=\"ocli\"><name>out1</name><host>10.0.0.5</host>"
        "<heartbeat_interval>30</heartbeat_interval></module>");
    EXPECT_FALSE(server(page)->GetValue());
    EXPECT_TRUE(host(page)->IsEnabled());
    EXPECT_FALSE(heartbeat(page)->GetValue());
    EXPECT_FALSE(heartbeat(page)->IsEnabled());
    EXPECT_EQ(rules(page), DEFAULT_LINES);
}

// init without data stands for a new module and fills the page from its defaults. Form 4 starts
// with two rules, form 5 with none.
TEST_F(Output, NewModulesPerForm) {
    OutputPanel* page = make("out1");
    page->init();
    EXPECT_EQ(rules(page), DEFAULT_LINES);
    EXPECT_EQ(kind(page), "out");
    EXPECT_EQ(xml(page),
              "<port>8170</port><heartbeat_interval>0</heartbeat_interval>" + DEFAULT_RULES);

    // Has to come before make, because the page picks its default rules while it is constructed.
    config::zelvo_i_version = 5;
    OutputPanel* page5 = make("out2");
    page5->init();
    EXPECT_EQ(rules(page5), "");
    // The editor is hidden by reading a table, not by form 5 as such: a new module in form 5 still
    // shows it.
    EXPECT_TRUE(page5->rule_editor->GetStaticBox()->IsShown());
    EXPECT_TRUE(server(page5)->GetValue());
    // The default texts are turned into typed values: "8170" becomes the integer 8170 and "0"
    // becomes false. An empty rule list adds no key.
    EXPECT_EQ(entries(page5->to_toml()), "port=8170 heartbeat_interval=false type=\"xml_server\"");
}

// ---------------------------------------------------------------- form 5

TEST_F(Output, Form5TablesReadAndWrittenBack) {
    config::zelvo_i_version = 5;
    struct Case {
        TOMLTable data;
        bool server;
        std::string table;
    };
    // The type decides the Server box: "xml_server" or no type gives a server, and other texts
    // give a client. "tcp" is therefore written back as "xml_client", not as it was read.
    const std::vector<Case> cases = {
        {{{"port", 8170}, {"heartbeat_interval", 30}, {"type", "xml_server"}},
         true,
         "port=8170 heartbeat_interval=30 type=\"xml_server\""},
        {{{"port", 8170}, {"heartbeat_interval", false}, {"type", "xml_server"}},
         true,
         "port=8170 heartbeat_interval=false type=\"xml_server\""},
        {{{"heartbeat_interval", 0}}, true, "heartbeat_interval=false type=\"xml_server\""},
        {{{"type", "xml_client"}}, false, "heartbeat_interval=false type=\"xml_client\""},
        {{{"type", "tcp"}}, false, "heartbeat_interval=false type=\"xml_client\""},
        // Rules in a table are neither shown nor kept; other keys are kept first.
        {{{"save_data", true}, {"filter_rules", "anpr"}, {"port", 9}},
         true,
         "save_data=true port=9 heartbeat_interval=false type=\"xml_server\""},
        // The host is a text even where it reads as a number.
        {{{"host", "0123"}, {"type", "xml_client"}},
         false,
         "host=\"0123\" heartbeat_interval=false type=\"xml_client\""},
        {{{"host", "1e3"}, {"type", "xml_client"}},
         false,
         "host=\"1e3\" heartbeat_interval=false type=\"xml_client\""},
        {{{"host", "12,34"}, {"type", "xml_client"}},
         false,
         "host=\"12,34\" heartbeat_interval=false type=\"xml_client\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        OutputPanel* page = read_toml(c.data, "out" + std::to_string(++n));
        EXPECT_EQ(server(page)->GetValue(), c.server) << entries(c.data);
        EXPECT_EQ(entries(page->to_toml()), c.table) << entries(c.data);
        // Also holds for the table with a filter_rules key: its "anpr" does not reach the list,
        // and the form 5 default is empty.
        EXPECT_EQ(rules(page), "");
        EXPECT_FALSE(page->rule_list->IsEnabled());
        EXPECT_FALSE(page->rule_editor->GetStaticBox()->IsShown());
        EXPECT_FALSE(control(page, consts::FILTER_ENTRY)->IsShownOnScreen());
        // Still shown because it is a child of the page, outside the hidden editor box.
        EXPECT_TRUE(button(page, "Clear rules")->IsShown());
    }
}

// Differs from reading a client in form 4, where the heartbeat is unticked and locked. Here only
// the host is freed, so the heartbeat of 30 that was read is not lost.
TEST_F(Output, Form5ClientCanEditItsHostAtOnce) {
    config::zelvo_i_version = 5;
    OutputPanel* page =
        read_toml({{"host", "10.0.0.5"}, {"heartbeat_interval", 30}, {"type", "xml_client"}});
    EXPECT_TRUE(host(page)->IsEnabled());
    EXPECT_EQ(text(page, "host"), "10.0.0.5");
    EXPECT_TRUE(heartbeat(page)->GetValue());  // left as read
    EXPECT_TRUE(heartbeat(page)->IsEnabled());
    // A server read from a table keeps the layout's locked host.
    OutputPanel* server_page = read_toml({{"type", "xml_server"}}, "out2");
    EXPECT_FALSE(host(server_page)->IsEnabled());
}

// Two separate causes meet here. The text follows the form at construction, which gives the
// default rules, while the list is disabled because the data came as a table.
TEST_F(Output, TableReadWhileTheFormIs4GetsTheDefaultRules) {
    OutputPanel* page = read_toml({{"port", 1}});
    EXPECT_EQ(rules(page), DEFAULT_LINES);
    EXPECT_FALSE(page->rule_list->IsEnabled());
}

// A table has no place for rules, so to_toml leaves them out and warns with their number. The page
// starts with the two default rules, hence the 2 in the message.
TEST_F(Output, RulesLeftOutOfATableAreReportedInThePageLog) {
    OutputPanel* page = make();
    page->init();
    // Set up after init, so that the message looked for comes from the call to to_toml.
    base_test::CapturedLog log(*page->logger);
    const TOMLTable table = page->to_toml();
    EXPECT_FALSE(table.contains("filter_rules"));
    EXPECT_NE(log.text().find("WARNING Module out1: 2 filter rule(s) left out"), std::string::npos)
        << log.text();
    clear_rules(*page);
    // A second capture, so the warning from the first call is not counted against the call made
    // with an empty list.
    base_test::CapturedLog quiet(*page->logger);
    page->to_toml();
    EXPECT_EQ(quiet.text().find("WARNING"), std::string::npos);
}

// ---------------------------------------------------------------- rule editor

TEST_F(Output, AddingRulesInForm4) {
    OutputPanel* page = make();
    page->init();
    fill_editor(page, "anpr", "is_sibling_of", "wim");
    add(page);
    fill_editor(page, "anpr", "", "");
    add(page);
    add(page);  // a duplicate is added again
    // Blanks around a tag are the typing's, not the tag's: a read drops them, so the list
    // shows the tags as they will be written and read back.
    fill_editor(page, "  lp  ", "not_sibling_of", " wim ");
    add(page);
    const std::string added =
        "<element is_sibling_of=\"wim\">anpr</element>\n"
        "<element>anpr</element>\n<element>anpr</element>\n"
        "<element not_sibling_of=\"wim\">lp</element>\n";
    EXPECT_EQ(rules(page), DEFAULT_LINES + added);
    EXPECT_EQ(text(page, consts::FILTER_ENTRY), "  lp  ");  // fields keep their text
    EXPECT_TRUE(dialogs->messages.empty());
    // xml leaves out the name, so the module is wrapped again with a name of its own before it is
    // read.
    OutputPanel* again =
        read_xml("<module type=\"out\"><name>out2</name>" + xml(page) + "</module>", "out2");
    EXPECT_EQ(rules(again), rules(page));
}

// In form 5 a rule is one line of tag, related tag and relation joined by commas. Empty parts keep
// their commas, so a plain "anpr" becomes "anpr,,".
TEST_F(Output, AddingRulesInForm5) {
    config::zelvo_i_version = 5;
    OutputPanel* page = make();
    page->init();
    fill_editor(page, "anpr", "is_sibling_of", "wim");
    add(page);
    fill_editor(page, "anpr", "", "");
    add(page);
    EXPECT_EQ(rules(page), "anpr,wim,is_sibling_of\nanpr,,\n");
    // Back in form 4 the lines are read as the rules they describe.
    config::zelvo_i_version = 4;
    EXPECT_EQ(xml(page),
              "<port>8170</port><heartbeat_interval>0</heartbeat_interval><filter_rules>"
              "<element is_sibling_of=\"wim\">anpr</element><element>anpr</element>"
              "</filter_rules>");
    // Adding one rule in form 4 puts the whole list into form 4 notation, so the two older comma
    // lines change as well and the list does not mix notations.
    fill_editor(page, "lwh", "", "");
    add(page);
    EXPECT_EQ(rules(page),
              "<element is_sibling_of=\"wim\">anpr</element>\n<element>anpr</element>\n"
              "<element>lwh</element>\n");
}

// Input is checked one step at a time and each failure shows one box. The first add lacks both
// texts and reports the sibling; once "wim" is set, the second and third report the tag.
TEST_F(Output, MissingEditorInputIsRefused) {
    OutputPanel* page = make();
    page->init();
    // Without a chosen relation an empty related tag is allowed, so this choice is what makes it
    // required.
    choose(control<wxComboBox>(page, consts::FILTER_SIBLING_RELATION), "not_sibling_of");
    add(page);  // both fields empty: the related tag is asked for first
    set_text(page, consts::FILTER_SIBLING_OF, "wim");
    add(page);
    set_text(page, consts::FILTER_ENTRY, "   ");  // blanks alone are no tag
    add(page);
    // Must hold before the entries are read by index.
    ASSERT_EQ(dialogs->messages.size(), 3u);
    EXPECT_EQ(dialogs->messages[0].message, "Sibling must be set.");
    EXPECT_EQ(dialogs->messages[1].message, "Tag that we want to clear must be set.");
    EXPECT_EQ(dialogs->messages[2].message, "Tag that we want to clear must be set.");
    for (const auto& m : dialogs->messages) {
        EXPECT_EQ(m.caption, "Data missing");
        EXPECT_TRUE(m.style & wxICON_WARNING);
    }
    EXPECT_EQ(rules(page), DEFAULT_LINES);
}

// The line holding the insertion point names the rule to remove. After the loop the list has four
// lines, counted from 0: the two default rules, then a and b.
TEST_F(Output, RemovingTheRuleAtTheInsertionPoint) {
    OutputPanel* page = make();
    page->init();
    for (const char* tag : {"a", "b"}) {
        fill_editor(page, tag, "", "");
        add(page);
    }
    // Right after adding the insertion point is past the last rule.
    remove(page);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message,
              "Found no rule to remove. Click somewhere within Filter Rules text box to mark a "
              "rule for removal.");
    EXPECT_EQ(dialogs->messages[0].caption, "Failed to remove rule");
    EXPECT_EQ(rules(page), DEFAULT_LINES + "<element>a</element>\n<element>b</element>\n");

    page->rule_list->SetInsertionPoint(page->rule_list->XYToPosition(7, 2));
    remove(page);
    EXPECT_EQ(rules(page), DEFAULT_LINES + "<element>b</element>\n");
    // Position 0 is on the first line, so the first default rule goes and the second one becomes
    // the top line.
    page->rule_list->SetInsertionPoint(0);
    remove(page);
    EXPECT_EQ(rules(page), LWH + "\n<element>b</element>\n");
    // Still only the earlier message: the two successful removals show no box.
    EXPECT_EQ(dialogs->messages.size(), 1u);

    clear_rules(*page);
    page->rule_list->SetInsertionPoint(0);
    remove(page);
    EXPECT_EQ(dialogs->messages.size(), 2u);  // an empty list has no rule
}

// Both pages have a button with the same label, so the search starts from the first page. The
// second page must keep its rules, as each page has a list of its own.
TEST_F(Output, ClearRulesEmptiesOnlyItsOwnPage) {
    OutputPanel* first = make("out1");
    first->init();
    OutputPanel* second = make("out2");
    second->init();
    press(button(first, "Clear rules"));
    EXPECT_EQ(rules(first), "");
    EXPECT_EQ(rules(second), DEFAULT_LINES);
    // The empty filter_rules element has to be written: if it were absent, the next read would
    // fill in the default rules again.
    EXPECT_EQ(xml(first),
              "<port>8170</port><heartbeat_interval>0</heartbeat_interval><filter_rules/>");
    // Read back, the page stays without rules: the default ones do not return.
    OutputPanel* again =
        read_xml("<module type=\"out\"><name>out3</name>" + xml(first) + "</module>", "out3");
    EXPECT_EQ(rules(again), "");
}

// The tag "a,b" with no relation gives "a,b,,", which splits into a, b and two empty fields, one
// more than a rule has. Form 5 accepts the line; form 4 has to interpret it and cannot.
TEST_F(Output, LinesThatAreNoRuleStopAddingAndWriting) {
    config::zelvo_i_version = 5;
    OutputPanel* page = make();
    page->init();
    fill_editor(page, "a,b", "", "");  // four fields once joined
    add(page);
    EXPECT_EQ(rules(page), "a,b,,\n");
    config::zelvo_i_version = 4;
    // The new tag "c" is fine by itself. The add fails because the existing lines are read as
    // well, and the list is left unchanged.
    fill_editor(page, "c", "", "");
    add(page);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Failed to add rule");
    EXPECT_TRUE(dialogs->messages[0].message.Contains("a,b,,"));
    EXPECT_EQ(rules(page), "a,b,,\n");
    // Writing throws instead of dropping the line, and the text names both the module and the line
    // so the user can find it. Reaching ADD_FAILURE means that nothing was thrown.
    try {
        write_xml(*page, "out");
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("out1"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"a,b,,\""), std::string::npos) << e.what();
    }
}

// A rule whose text sits on a line of its own is read as one rule: the module is written with
// its host, port and rules, and the list still takes new rules.
TEST_F(Output, RulesReadWithLineBreaksAroundTheirTagStayOneRuleEach) {
    // The first tag is surrounded by real line breaks and blanks, the second by breaks given as
    // character references, which the parser turns into the same character. Both are trimmed, so
    // each rule takes one line in the list.
    OutputPanel* page = read_xml(
        "<module type=\"ocli\"><name>out1</name><host>10.0.0.5</host><port>8176</port>"
        "<filter_rules>\n  <element not_sibling_of=\"wim\">\n    anpr\n  </element>\n"
        "  <element>&#10;lwh&#10;</element>\n</filter_rules></module>");
    EXPECT_EQ(rules(page), ANPR + "\n<element>lwh</element>\n");
    EXPECT_EQ(xml(page),
              "<host>10.0.0.5</host><port>8176</port><heartbeat_interval>0</heartbeat_interval>"
              "<filter_rules>" +
                  ANPR + "<element>lwh</element></filter_rules>");
    fill_editor(page, "axles", "", "");
    add(page);
    // The streamed text is evaluated only when the check fails, so the first message is not
    // touched while the list of messages is empty.
    EXPECT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    EXPECT_EQ(rules(page), ANPR + "\n<element>lwh</element>\n<element>axles</element>\n");
}

// A typed tag holding a line break or another control character is refused with a box naming
// it; the list stays as it was and takes the next rule, in both forms.
TEST_F(Output, TypedTagsWithLineBreaksAreRefused) {
    for (const int form : {4, 5}) {
        SCOPED_TRACE(form);
        config::zelvo_i_version = form;
        OutputPanel* page = make("out" + std::to_string(form));
        page->init();
        // Differs by form: the default rules in form 4, an empty text in form 5. The later checks
        // therefore compare with this and not with a fixed text.
        const std::string before = rules(page);
        // Both rounds use the same dialogs object, so the boxes of form 4 would otherwise be
        // counted in form 5.
        dialogs->messages.clear();
        fill_editor(page, "anpr\nlwh", "", "");
        add(page);
        // The tag itself is valid here; the tab sits in the related tag, so the message has to
        // name that field instead.
        fill_editor(page, "anpr", "is_sibling_of", "w\tim");
        add(page);
        ASSERT_EQ(dialogs->messages.size(), 2u);
        EXPECT_EQ(dialogs->messages[0].caption, "Invalid tag");
        // The break is shown as a backslash and n, which keeps the message readable on one line.
        // The tab below is escaped in the same way, with its code point added.
        EXPECT_EQ(dialogs->messages[0].message,
                  "Tag to remove: \"anpr\\nlwh\" holds a line break. A tag cannot hold a line "
                  "break or another control character, so no rule was added.");
        EXPECT_TRUE(dialogs->messages[0].style & wxICON_WARNING);
        EXPECT_EQ(dialogs->messages[1].message,
                  "Related tag: \"w\\tim\" holds a control character (U+0009). A tag cannot "
                  "hold a line break or another control character, so no rule was added.");
        EXPECT_EQ(rules(page), before);
        fill_editor(page, "axles", "", "");
        add(page);
        // Still two, so the valid tag was accepted without a box after the refusals.
        EXPECT_EQ(dialogs->messages.size(), 2u);
        // Rules are counted, as the notation of the new line depends on the form: 2 become 3 in
        // form 4, and 0 become 1 in form 5.
        EXPECT_EQ(helpers::filter_rules::rule_lines(rules(page)).size(),
                  helpers::filter_rules::rule_lines(before).size() + 1);
    }
}

}  // namespace
}  // namespace module_pages_test

namespace module_pages_test {
namespace {

// Not part of the suite: saves a picture of an output page for a check by eye. Run with
// --gtest_also_run_disabled_tests; the file is OVU_SCREENSHOT or output_page.png.
TEST_F(Output, DISABLED_Screenshot) {
    OutputPanel* page = make();
    page->init();
    control<wxTextCtrl>(page, consts::X0_PORT)->SetValue("8170");
    window->SetSize(1100, 768);
    // Tabs count from 0, so this opens the second tab of the main notebook.
    shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).SetSelection(1);
    window->Show();
    window->Layout();
    // Twenty rounds of 50 ms give the window about a second to handle its events and paint;
    // without them the copy could be taken before the page is drawn.
    for (int i = 0; i < 20; ++i) {
        ovu_test::pump_events();
        wxMilliSleep(50);
    }
    // Client size, to match the area that the client device context below can copy.
    const wxSize size = page->GetClientSize();
    wxBitmap shot(size.x, size.y);
    {
        // The block ends both device contexts before the picture is saved, as the bitmap should no
        // longer be selected into a memory context when it is used elsewhere.
        wxClientDC source(page);
        wxMemoryDC target(shot);
        target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    // getenv gives null when the variable is not set, and the default file name is used then.
    const char* path = std::getenv("OVU_SCREENSHOT");
    ASSERT_TRUE(shot.SaveFile(path != nullptr ? path : "output_page.png", wxBITMAP_TYPE_PNG));
}

}  // namespace
}  // namespace module_pages_test
