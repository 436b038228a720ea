// The XML configuration: written from the pages and read back into them.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>

#include "documents_fixture.h"
#include "modules/aggregation.h"
#include "ovu/zelvo_ov_documents.h"
#include "support/shown_text.h"

namespace documents_test {

namespace {

// Names of the direct children in document order, so comparing the result checks the order and the
// absence of extra elements as well as their presence.
std::vector<std::string> tags(const Element& element) {
    std::vector<std::string> out;
    for (const auto& child : element.children()) out.push_back(child.tag());
    return out;
}

}  // namespace

class XmlDocument : public DocumentsFixture {
  protected:
    // Keeps the tree whose root parse() hands out, so that it outlives the call. The next parse()
    // replaces it.
    ElementTree holder;
    Element parse(const std::string& text) {
        holder = ElementTree::parse_text(text);
        return holder.root();
    }
    // Sets the check box that decides whether an output page is written as out (on) or ocli (off).
    // SetValue sends no event, and a page without such a box is passed over silently.
    void set_server(Base& output, bool on) {
        for (wxWindow* child : output.GetChildren())
            if (auto* box = shared_ui::find_typed<wxCheckBox>(child, consts::X0_OUTPUT_TYPE))
                box->SetValue(on);
    }
};

// Global values are written untouched: an empty host still gets its element, and the spaces around
// the sites path stay.
TEST_F(XmlDocument, EmptyNotebookGivesTheFrameWithGlobalValuesAsTheyStand) {
    field(consts::MAIN_UPDATE).SetValue("");
    field(consts::MAIN_SITES).SetValue(" D:/s ");
    field(consts::MAIN_CHANNEL).SetValue("beta");
    const auto tree = window->create_xml();
    ASSERT_TRUE(tree);
    const Element conf = tree.root();
    EXPECT_EQ(conf.tag(), "conf");
    EXPECT_TRUE(conf.attributes().empty());
    EXPECT_EQ(tags(conf),
              (std::vector<std::string>{"update_host", "sites_path", "update_channel", "modules"}));
    // The fallback "x" tells a missing element from an empty one, since a missing one would yield
    // "x" and fail.
    EXPECT_EQ(conf.findtext("update_host").value_or("x"), "");
    EXPECT_EQ(conf.findtext("sites_path"), " D:/s ");
    EXPECT_EQ(conf.findtext("update_channel"), "beta");
    EXPECT_TRUE(conf.find("modules").children().empty());
}

// Checks that modules come out in the order the pages were added, and that a page's state as well
// as its kind decides the type written.
TEST_F(XmlDocument, ModuleElementsInTabOrderWithKindNameAndLabel) {
    add("rcv", "rcv2");
    Base& out = add("out", "out1", "Server out");
    Base& client = add("out", "out2");
    add("cus", "c1");
    add("qwerty", "c2");  // a kind outside the registry: a custom page
    add("lrm", "alarm1");
    set_server(out, true);
    set_server(client, false);
    const auto tree = window->create_xml();
    ASSERT_TRUE(tree);
    const auto modules = tree.root().find("modules").children();
    ASSERT_EQ(modules.size(), 6u);
    // Type, name and label per page. out2 turns into ocli because its box is off, c2 into cus
    // because its kind is unknown, and pages added without a label carry their name as the label.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"rcv", "rcv2", "rcv2"}, {"out", "out1", "Server out"}, {"ocli", "out2", "out2"},
        {"cus", "c1", "c1"},     {"cus", "c2", "c2"},           {"lrm", "alarm1", "alarm1"}};
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const auto& [kind, name, label] = expected[i];
        EXPECT_EQ(modules[i].get("type"), kind) << i;
        EXPECT_EQ(modules[i].children().front().tag(), "name") << i;
        EXPECT_EQ(modules[i].findtext("name"), name) << i;
        EXPECT_EQ(modules[i].find("name").get("label"), label) << i;
    }
    // A custom page with no text yields nothing but its name.
    EXPECT_EQ(modules[3].children().size(), 1u);
}

// A good page stands before and between the two broken ones. That broken2 is reported too shows
// that the writing goes on after the first failure and throws at the end.
TEST_F(XmlDocument, FailingPagesFailTheWholeDocumentAfterEveryPageWasTried) {
    add("rcv", "rcv1");
    add_custom("broken", "<unclosed>");
    add("lrm", "alarm1");
    add_custom("broken2", "<also>");
    // A plain try block instead of EXPECT_THROW, because the failures carried by the exception are
    // looked at too. ADD_FAILURE covers the case that nothing is thrown.
    try {
        window->create_xml();
        ADD_FAILURE() << "a document was built";
    } catch (const ovu::IncompleteDocument& error) {
        std::vector<std::string> modules;
        for (const auto& [module, reason] : error.failures) modules.push_back(module);
        EXPECT_EQ(modules, (std::vector<std::string>{"broken", "broken2"}));
        EXPECT_FALSE(error.failures[0].second.empty());
    }
    // The command that asked shows the one box; building shows none.
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_GE(logged("Failed to write module broken: "), 0);
}

// Elements missing from the file are treated in two ways: the update host keeps beta's neighbour
// "keep-host" as it was, while the channel falls back from beta to stable. Of the four children of
// modules, the one without a name and the one with another tag give no page, and the old page is
// gone.
TEST_F(XmlDocument, ReadingReplacesGlobalBoxAndPagesWhateverTheRootIsCalled) {
    add("rcv", "old");
    field(consts::MAIN_UPDATE).SetValue("keep-host");
    field(consts::MAIN_CHANNEL).SetValue("beta");
    window->parse_xml(
        parse("<configuration><sites_path>S</sites_path><modules>"
              "<module type=\"rcv\"><name label=\"Lane A\">rcv1</name></module>"
              "<module type=\"rcv\"><host>x</host></module>"
              "<other/>"
              "<module type=\"lrm\"><name>alarm1</name></module>"
              "</modules></configuration>"));
    EXPECT_EQ(value(consts::MAIN_SITES), "S");
    EXPECT_EQ(value(consts::MAIN_UPDATE), "keep-host");
    EXPECT_EQ(value(consts::MAIN_CHANNEL), "stable");
    EXPECT_GE(logged("Failed to set Update host"), 0);
    EXPECT_GE(logged("Failed to set Update channels. Fallback to stable"), 0);
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1", "alarm1"}));
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"Lane A", "alarm1"}));
    EXPECT_GE(logged("Module of type rcv has no name! Skipping."), 0);
    // The left-out module is named in one warning box after the reading.
    ASSERT_EQ(boxes("Configuration loaded with errors"), 1u);
    // Reading ends on the second tab of the main notebook, as it does when there is no document.
    EXPECT_EQ(named<wxNotebook>(consts::NOTEBOOK_MAIN).GetSelection(), 1);
}

// Too many left-out modules for the toolkit's box: the long box keeps the sentence that leads
// into them in view above the scrolling list of modules.
TEST_F(XmlDocument, ManyModulesLeftOutKeepTheLeadOfTheirBoxInView) {
    // Thirty modules without a type all fail, which gives the box thirty lines. They do have
    // names, so the box can tell which ones they are.
    std::string modules;
    for (int i = 1; i <= 30; ++i)
        modules += "<module><name>typeless" + std::to_string(i) + "</name></module>";
    window->parse_xml(parse("<conf><modules>" + modules + "</modules></conf>"));
    ASSERT_EQ(boxes(ovu::documents::LOAD_ERRORS_CAPTION), 1u);
    // The recorded message is put through the layout function directly, so the split can be
    // checked without opening a window.
    const shared_ui::MessageLayout layout =
        shared_ui::message_layout(dialogs->messages.back().message);
    EXPECT_TRUE(layout.split);
    EXPECT_EQ(layout.lead, "These modules and documents were left out:");
    EXPECT_TRUE(layout.list.StartsWith("typeless1: ")) << layout.list;
    // The leading line break and the match at the very end show that a module takes one line and
    // that nothing trails the last one, which fits the empty closing part.
    EXPECT_TRUE(layout.list.EndsWith("\ntypeless30: The module element has no type."))
        << layout.list;
    EXPECT_TRUE(layout.closing.empty()) << layout.closing;
}

// The failing module comes first, so rcv1 can only appear if the reading goes on after it.
TEST_F(XmlDocument, AModuleThatFailsIsRemovedAndTheRestRead) {
    window->parse_xml(
        parse("<conf><modules>"
              "<module><name>typeless</name></module>"
              "<module type=\"rcv\"><name>rcv1</name></module>"
              "</modules></conf>"));
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1"}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_NE(dialogs->messages[0].message.find("typeless"), wxString::npos);
}

// The file does hold a new sites path, S, but S0 stays. The modules element therefore has to be
// looked for before the global box or a page is touched.
TEST_F(XmlDocument, NoModulesElementChangesNothing) {
    add("rcv", "old");
    field(consts::MAIN_SITES).SetValue("S0");
    EXPECT_THROW(window->parse_xml(parse("<conf><sites_path>S</sites_path></conf>")),
                 std::runtime_error);
    EXPECT_EQ(page_names(), (std::vector<std::string>{"old"}));
    EXPECT_EQ(value(consts::MAIN_SITES), "S0");
}

// aggr1 names rcv1, which comes last in the file, so the link can be resolved only after the pages
// have been made. The three aggregations cover a link that resolves, none at all, and one to a
// name that no page has.
TEST_F(XmlDocument, BossReceiveShowsTheLabelOfALaterModule) {
    window->parse_xml(
        parse("<conf><modules>"
              "<module type=\"aggr\"><name label=\"Aggr\">aggr1</name>"
              "<boss_receive>rcv1</boss_receive></module>"
              "<module type=\"aggr\"><name label=\"Aggr2\">aggr2</name></module>"
              "<module type=\"aggr\"><name label=\"Aggr3\">aggr3</name>"
              "<boss_receive>ghost</boss_receive></module>"
              "<module type=\"rcv\"><name label=\"Boss\">rcv1</name></module>"
              "</modules></conf>"));
    auto& aggr = dynamic_cast<modules::aggregation::AggregationPanel&>(page("aggr1"));
    EXPECT_EQ(from_wx(aggr.boss_box().GetValue()), "Boss");
    // Once the name has been matched, the pending value is emptied and the drop-down carries the
    // link.
    EXPECT_FALSE(aggr.boss_receive);
    EXPECT_GE(logged("Failed to set boss receive for Aggr2."), 0);
    // A name no page bears is kept; the pass goes on.
    auto& ghost = dynamic_cast<modules::aggregation::AggregationPanel&>(page("aggr3"));
    EXPECT_EQ(ghost.boss_receive, "ghost");
    // The logger is a pointer and is used right below, so a null one has to end the test here.
    ASSERT_NE(ghost.logger, nullptr);
    ghost.logger->set_level(vorpel_helpers::log::DEBUG);
    ghost.logger->add_handler(capture);  // page loggers write to the log file only
    // The pass during parse_xml ran before the capture was attached to this page's logger, so it
    // is run again. That also shows that a second pass leaves an unresolved name in place.
    ovu::set_boss_receive(modules());
    ghost.logger->remove_handler(capture);
    EXPECT_GE(logged("Failed to set boss receive for Aggr3."), 0);
    EXPECT_EQ(ghost.boss_receive, "ghost");
}

// The state is first set to the opposite of what is expected, with the first tab selected and the
// module notebook hidden, so that the checks prove a change and not a default.
TEST_F(XmlDocument, NullDocumentOnlyRunsTheBossPassAndShowsConfigurators) {
    add("rcv", "old");
    field(consts::MAIN_SITES).SetValue("S0");
    named<wxNotebook>(consts::NOTEBOOK_MAIN).SetSelection(0);
    modules().Hide();
    window->parse_xml(std::nullopt);
    EXPECT_EQ(page_names(), (std::vector<std::string>{"old"}));
    EXPECT_EQ(value(consts::MAIN_SITES), "S0");
    EXPECT_TRUE(modules().IsShown());
    EXPECT_EQ(named<wxNotebook>(consts::NOTEBOOK_MAIN).GetSelection(), 1);
}

// The document is read, written, read and written again, and the two written texts must agree. The
// source itself is no yardstick, because the first write may already change it, for instance by
// turning an unknown kind into cus.
TEST_F(XmlDocument, RoundTripKeepsPagesLabelsKindsLanesAndLinks) {
    config::zelvo_i_version = 4;
    ElementTree source = ElementTree::parse_file(ovu_test::data_dir() / "documents" / "small.xml");
    window->parse_xml(source.root());
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const auto first = window->create_xml();
    ASSERT_TRUE(first);
    const std::string text = first.root().to_string({.pretty = true});
    ElementTree again = ElementTree::parse_text(text);
    window->parse_xml(again.root());
    const auto second = window->create_xml();
    // Both texts use the same pretty option, so a difference comes from the content and not from
    // the layout.
    EXPECT_EQ(second.root().to_string({.pretty = true}), text);
    // What the fixture holds survives, with the documented change: an unknown kind is cus.
    const auto modules = second.root().find("modules").children();
    ASSERT_EQ(modules.size(), 5u);
    EXPECT_EQ(modules[0].get("type"), "rcv");
    EXPECT_EQ(modules[0].find("name").get("label"), "Lane A");
    EXPECT_EQ(modules[2].get("type"), "cus");
    EXPECT_EQ(*modules[2].findtext("name"), "weird1");
    EXPECT_EQ(page("rcv1").downstream_modules, (std::set<std::string>{"aggr1"}));
    auto& aggr = dynamic_cast<modules::aggregation::AggregationPanel&>(page("aggr1"));
    EXPECT_EQ(from_wx(aggr.boss_box().GetValue()), "Lane A");
    EXPECT_EQ(modules[3].get("type"), "ocli");
    EXPECT_EQ(modules[4].get("type"), "out");
}

// The progress window of a large configuration names each module as it is read, "&" and all.
TEST_F(XmlDocument, TheProgressWindowShowsModuleNamesAsTyped) {
    std::string modules;
    for (int i = 0; i < 24; ++i) {
        // The first name holds an escaped ampersand, which the parser turns into a&b. wxWidgets
        // reads a single ampersand in a label as a shortcut mark and would hide it, so the name
        // needs treatment before it is shown.
        const std::string name = i == 0 ? "a&amp;b" : "m" + std::to_string(i);
        modules += "<module type=\"cus\"><name>" + name + "</name></module>";
    }
    std::vector<wxString> shown;
    for (auto& [kind, page_class] : window->registry.module_map) {
        if (kind != "cus") continue;
        // The original factory is copied into made before the assignment replaces it. Calling
        // page_class.factory from inside would make the wrapper call itself without end.
        page_class.factory = [&, made = page_class.factory](wxWindow* book,
                                                            const std::string& name) {
            // Runs whenever a cus page is made and collects the static texts of the progress
            // dialogs open at that moment, then makes the page as before.
            for (wxWindow* top : wxTopLevelWindows)
                if (dynamic_cast<wxProgressDialog*>(top) != nullptr)
                    for (wxWindow* child : top->GetChildren())
                        if (dynamic_cast<wxStaticText*>(child) != nullptr)
                            shown.push_back(ovu_test::shown_text(*child));
            return made(book, name);
        };
    }
    window->parse_xml(parse("<conf><modules>" + modules + "</modules></conf>"));
    // The whole text has to equal a&b, so a name with a lost or doubled ampersand does not pass.
    EXPECT_NE(std::find(shown.begin(), shown.end(), wxString("a&b")), shown.end());
}

}  // namespace documents_test
