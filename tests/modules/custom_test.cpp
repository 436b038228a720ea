// The custom page: its texts in both forms, its conversions, its validation, and the kinds it
// serves.
#include "modules/custom.h"

#include <wx/msgdlg.h>
#include <wx/stc/stc.h>

#include "base_test_page.h"
#include "module_page_fixture.h"
#include "modules/graph_host.h"
#include "modules/receive.h"
#include "vorpel_helpers/toml/document.h"

namespace receive_custom_test {
namespace {

namespace toml = vorpel_helpers::toml;
using modules::custom::CustomPanel;
using vorpel_helpers::xml::ElementTree;

// The main window, counting the redraws of its module graph.
class GraphWindow : public ovu::ZelvoOv {
  public:
    using ZelvoOv::ZelvoOv;
    // Only counts; the base drawing is not called, so a test sees how often a redraw was asked for
    // without needing a drawn graph.
    void draw_modules() override { ++draws; }
    int draws = 0;
};

// Runs custom pages inside a GraphWindow and reads results from four places: the editor text, the
// page's names, the recorded message boxes and the redraw count.
class Custom : public ModulePageFixture {
  protected:
    // draws() casts the window to GraphWindow without a check, so this override must keep
    // returning that class.
    ovu::ZelvoOv* make_window() override {
        return new GraphWindow(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
    }
    int draws() const { return static_cast<GraphWindow*>(window)->draws; }
    // The page is added but not initialised. A test either calls init, to see what the page shows
    // by itself, or type, to supply the text directly.
    CustomPanel* new_page(const std::string& name = "custom_1", const std::string& label = "") {
        return add_page<CustomPanel>(name, label);
    }
    static std::string text(CustomPanel* page) {
        return from_wx(
            shared_ui::require_window<wxStyledTextCtrl>(page, consts::X0_DATA).GetText());
    }
    // Replaces the whole editor text, so nothing from init or from an earlier case is left over.
    static void type(CustomPanel* page, const std::string& text) {
        shared_ui::require_window<wxStyledTextCtrl>(page, consts::X0_DATA).SetText(to_wx(text));
    }
    std::string tab_of(wxWindow* page) {
        return from_wx(modules->GetPageText(modules->FindPage(page)));
    }
    // The page's name, label and tab text.
    std::vector<std::string> names(CustomPanel* page) {
        // GetName and the name member hold the same name in two places and must change together.
        // The label and the tab text are listed apart because a rename can leave them as they are.
        return {from_wx(page->GetName()), page->name, from_wx(page->GetLabel()), tab_of(page)};
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : dialogs->messages) out.push_back(from_wx(m.message));
        return out;
    }
};

// ---------------------------------------------------------------- texts shown

TEST_F(Custom, LayoutIsAnEditorAndTheValidateButton) {
    CustomPanel* page = new_page();
    auto& editor = shared_ui::require_window<wxStyledTextCtrl>(page, consts::X0_DATA);
    EXPECT_EQ(editor.GetParent(), page);
    bool button = false;
    // The button is looked up by its label among the page's direct children, so moving it into a
    // nested panel would fail this test.
    for (wxWindow* child : page->GetChildren())
        button = button || child->GetLabel() == "Confirm and validate";
    EXPECT_TRUE(button);
    EXPECT_EQ(page->class_name(), "CustomPanel");
}

TEST_F(Custom, FormFourInitShowsTheElementOrANewOne) {
    CustomPanel* fresh = new_page("custom_1");
    fresh->init();
    // With no element to show, init builds a new one of kind cus that carries the page's own name.
    EXPECT_EQ(text(fresh), "<module type=\"cus\">\n  <name>custom_1</name>\n</module>\n");

    CustomPanel* read = new_page("qtu_1");
    const ElementTree tree = ElementTree::parse_text(
        "<module type=\"qtu\"><name label=\"T\xc3\xa9l\xc3\xa9\">qtu_1</name><host>h\xc3\xa9</host>"
        "<downstream_modules><downstream_module>out_1</downstream_module>"
        "<downstream_module>out_2</downstream_module></downstream_modules></module>");
    read->init(tree.root());
    // The text is laid out with two spaces per level, though the source had no line breaks.
    // Non-ASCII characters become references: hexadecimal in attributes (&#xE9;) and decimal in
    // element text (&#233;), both standing for the same letter.
    EXPECT_EQ(text(read),
              "<module type=\"qtu\">\n  <name label=\"T&#xE9;l&#xE9;\">qtu_1</name>\n"
              "  <host>h&#233;</host>\n  <downstream_modules>\n"
              "    <downstream_module>out_1</downstream_module>\n"
              "    <downstream_module>out_2</downstream_module>\n  </downstream_modules>\n"
              "</module>\n");
    // The links are read into downstream_modules and also stay visible in the text.
    EXPECT_EQ(read->downstream_modules, (std::set<std::string>{"out_1", "out_2"}));
}

TEST_F(Custom, FormFiveInitShowsTheTableOrTheTemplate) {
    // Set before the pages are made, because a page is tied to the form in force at its creation.
    config::zelvo_i_version = 5;
    CustomPanel* first = new_page("custom_1");
    first->init();
    EXPECT_EQ(text(first), "module_type = \"change_to_module_type\"\nmodule_name = \"custom_1\"");
    CustomPanel* second = new_page("custom_2");
    // An empty table counts as nothing to show, so this gives the same template as init without
    // arguments, even though a link is passed.
    second->init(TOMLTable{}, {"a"});
    EXPECT_EQ(text(second), "module_type = \"change_to_module_type\"\nmodule_name = \"custom_2\"");

    CustomPanel* read = new_page("lrm_1");
    // The table passed to init holds no module_type. The page takes it from this member, which
    // must therefore be set first, and shows it as the first line.
    read->module_type = "alarm";
    read->init(toml::parse("label = \"Alarm\"\nlog_level = 30\nport = 80\n"), {"out_1"});
    EXPECT_EQ(text(read),
              "module_type = \"alarm\"\nlabel = \"Alarm\"\nlog_level = 30\nport = 80\n");
    // log_level is both shown in the text and copied to the page's own level. The link goes only
    // to downstream_modules, and nothing is set aside in unused_data because the text already
    // holds every key.
    EXPECT_EQ(read->i_log_level, 30);
    EXPECT_EQ(read->downstream_modules, (std::set<std::string>{"out_1"}));
    EXPECT_TRUE(read->unused_data.empty());

    // A conf name with a quote or a line break adds no key.
    CustomPanel* odd = new_page("odd_1");
    // Pasted between quotes unescaped, this value would end its string early and add a hacked key.
    // Parsing the shown text must give two keys and the same value back.
    odd->module_type = "x\"\nhacked = \"1";
    odd->init(TOMLTable{{"port", 1}}, {});
    const toml::Document back = toml::parse(text(odd));
    EXPECT_EQ(back.keys(), (std::vector<std::string>{"module_type", "port"}));
    EXPECT_EQ(back.at("module_type").as_string(), "x\"\nhacked = \"1");
}

// ---------------------------------------------------------------- conversions

TEST_F(Custom, ToXmlKeepsCommentsAndTheTextAfterThemAndDropsEveryName) {
    CustomPanel* page = new_page();
    struct Case {
        const char* text;
        const char* written;
    };
    // The root is written as a bare module, whatever its name or attributes were. Each name goes
    // together with the white space after it, and so does the white space at the start, which is
    // why the first result begins directly with the comment. CDATA stays CDATA.
    const Case cases[] = {
        {"<module type=\"x\">\n  <name>a</name>\n  <!-- c -->\n  <host>1</host>\n"
         "  <name>b</name>\n  <?pi x?>\n  <port>2</port>\n</module>",
         "<module><!-- c -->\n  <host>1</host>\n  <?pi x?>\n  <port>2</port>\n</module>"},
        {"<other><name>a</name><host>1</host></other>", "<module><host>1</host></module>"},
        {"<module><host><![CDATA[<x>]]></host></module>",
         "<module><host><![CDATA[<x>]]></host></module>"},
    };
    for (const Case& c : cases) {
        type(page, c.text);
        EXPECT_EQ(written_xml(page), c.written) << c.text;
    }
    type(page, "<module><host>1</port></module>");
    EXPECT_THROW(written_xml(page), vorpel_helpers::xml::ParseError);
    // No entity is ever expanded, nor is its reference dropped from a value: such text fails.
    type(page,
         "<!DOCTYPE m [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><module><a>&e;</a></module>");
    EXPECT_THROW(written_xml(page), vorpel_helpers::xml::ParseError);
}

// The set builder names the module after the text's module_name, and renames the page only once
// the set is written or sent: writing the table renames nothing, a rename the window only.
TEST_F(Custom, ToTomlKeepsTheModuleNameForTheSetAndRenameTheWindowOnly) {
    config::zelvo_i_version = 5;
    CustomPanel* page = new_page("custom_1", "Mine");
    type(page, "module_type = \"alarm\"\nmodule_name = \"x\"\nport = 80");
    const TOMLTable table = page->to_toml();
    // module_name stays in the table, unlike the name element in form 4, because the set builder
    // still needs it.
    EXPECT_EQ(table.keys(), (std::vector<std::string>{"module_type", "module_name", "port"}));
    EXPECT_EQ(names(page), (std::vector<std::string>{"custom_1", "custom_1", "Mine", "Mine"}));
    // Only the two names change. The label "Mine" was given separately, so the label and the tab
    // keep it.
    page->rename("x");
    EXPECT_EQ(names(page), (std::vector<std::string>{"x", "x", "Mine", "Mine"}));

    // A text without module_name is written without one; the page's own name is not filled in.
    type(page, "module_type = \"alarm\"\nport = 80");
    EXPECT_EQ(page->to_toml().keys(), (std::vector<std::string>{"module_type", "port"}));
    EXPECT_EQ(page->GetName(), "x");

    type(page, "port = ");
    EXPECT_THROW(page->to_toml(), toml::ParseError);
}

TEST_F(Custom, BadModuleNamesAreRefusedByToToml) {
    config::zelvo_i_version = 5;
    // Occupies the name that the last case asks for.
    new_page("taken");
    CustomPanel* page = new_page("custom_1");
    struct Case {
        const char* name;
        const char* message;
    };
    // Each name is pasted in as raw TOML, so the quotes belong to the value: "\"\"" is an empty
    // string, while 5 is an integer and fails on its type.
    const Case cases[] = {
        {"\"\"", "The module name is empty."},
        {"5", "The module name must be a text, but is integer."},
        {"\"taken\"", "Another module is already named taken."},
    };
    for (const Case& c : cases) {
        type(page, std::string("module_type = \"alarm\"\nmodule_name = ") + c.name);
        // to_toml has to throw. Reaching the line after it records a failure, which the catch
        // block does not hide, and the loop goes on to the next case.
        try {
            page->to_toml();
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A refused name must leave the page under its old one.
        EXPECT_EQ(page->GetName(), "custom_1");
    }
    type(page, "module_type = \"alarm\"\nmodule_name = \"custom_1\"");
    EXPECT_NO_THROW(page->to_toml()) << "its own name is no other page's";
}

// A text that cannot be written in the form asked for: told as the other form's text only
// when it reads as that form, else with the parser's own message and place, as a page of the
// written form tells it.
TEST_F(Custom, AWriteThatCannotReadTheTextSaysWhy) {
    constexpr char XML_GOOD[] = "<module type=\"radar\">\n  <range>1</range>\n</module>\n";
    constexpr char XML_TYPO[] = "<module type=\"radar\">\n  <range>1\n</module>\n";
    constexpr char TOML_GOOD[] = "module_type = \"radar\"\nrange = 1\n";
    constexpr char TOML_TYPO[] = "module_type = \"radar\"\nrange = \n";
    constexpr char HOLDS_FORM_5[] =
        "Its text is a module table of a configuration set (form 5), which an XML "
        "configuration (form 4) cannot hold.";
    constexpr char HOLDS_FORM_4[] =
        "Its text is a module element of an XML configuration (form 4), which a "
        "configuration set (form 5) cannot hold.";
    // A null pointer marks the cases whose expected message is taken from the parser at run time,
    // so the parser's wording is not repeated here.
    constexpr const char* PARSER = nullptr;
    struct Case {
        const char* text;
        int page_form, written_form;
        const char* message;  // PARSER: the message of the written form's parser
    };
    // The page's form matters as well as the text. TOML_GOOD written as XML gets the HOLDS_FORM_5
    // message from a page made in form 5, but the XML parser's message from a page made in form 4.
    // A text with a typo reads in neither form, so it gets the parser's message everywhere.
    const Case cases[] = {
        {XML_TYPO, 5, 4, PARSER},       {TOML_GOOD, 5, 4, HOLDS_FORM_5}, {TOML_TYPO, 5, 4, PARSER},
        {XML_TYPO, 4, 4, PARSER},       {TOML_GOOD, 4, 4, PARSER},       {TOML_TYPO, 4, 5, PARSER},
        {XML_GOOD, 4, 5, HOLDS_FORM_4}, {XML_TYPO, 4, 5, PARSER},        {XML_GOOD, 5, 5, PARSER},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " page form " + std::to_string(c.page_form) +
                     " written in form " + std::to_string(c.written_form));
        std::string parser;
        // Runs the written form's parser on the text first to obtain the expected message. If the
        // text parses, the case itself is wrong and the test stops.
        try {
            if (c.written_form == 4)
                (void)ElementTree::parse_text_verbatim(c.text);
            else
                (void)toml::parse(c.text);
            FAIL() << "the text reads in the written form";
        } catch (const std::runtime_error& error) {
            parser = error.what();
        }
        ASSERT_NE(parser.find("line "), std::string::npos) << parser;  // it tells the place
        CustomPanel* page = nullptr;
        {
            // Lives only for this block, so just the creation of the page happens under the case's
            // form; typing and writing come after it has ended.
            const modules::base::PageForm made_for(c.page_form);
            page = new_page("c" + std::to_string(++n));
        }
        type(page, c.text);
        try {
            if (c.written_form == 4)
                written_xml(page);
            else
                page->to_toml();
            ADD_FAILURE() << "written";
        } catch (const std::exception& error) {
            // The comparison with PARSER is between pointers, and it also keeps a null message
            // from being turned into a std::string.
            EXPECT_EQ(error.what(), c.message == PARSER ? parser : std::string(c.message));
        }
    }
}

// ---------------------------------------------------------------- validation, form 4

TEST_F(Custom, FormFourValidationRenamesTakesLinksAndRedraws) {
    CustomPanel* page = new_page("custom_1");
    page->init();
    type(page,
         "<module type=\"foo\">\n  <name label=\"Nice\">cus7</name>\n"
         "  <downstream_modules><downstream_module>out_9</downstream_module>"
         "</downstream_modules>\n</module>");
    page->validate_module();
    // All four become "cus7": the new name reaches the label and the tab too, and label="Nice" in
    // the text is not used for either.
    EXPECT_EQ(names(page), (std::vector<std::string>{"cus7", "cus7", "cus7", "cus7"}));
    // The links come from the typed text, and the graph is redrawn once so that it shows the new
    // name and links.
    EXPECT_EQ(page->downstream_modules, (std::set<std::string>{"out_9"}));
    EXPECT_EQ(draws(), 1);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "Module cus7 (foo) is valid.");
    EXPECT_EQ(dialogs->messages[0].caption, wxMessageBoxCaptionStr);
    EXPECT_TRUE(dialogs->messages[0].style & wxICON_INFORMATION);
    // The text is kept as typed; the written element takes no name from it.
    EXPECT_NE(text(page).find("label=\"Nice\""), std::string::npos);
    EXPECT_EQ(written_xml(page).find("cus7"), std::string::npos);
}

TEST_F(Custom, FormFourValidationFaults) {
    new_page("taken");
    struct Case {
        const char* text;
        const char* message;  // after "Could not parse the data:\n"
        bool renamed;         // the page took the name "cus7" before the fault
    };
    // The missing type is noticed only after the name and links have been taken, so that case
    // alone ends renamed. A mismatched tag fails before anything is read. When the first name
    // element is empty the module has no name, even if a second one holds text.
    const Case cases[] = {
        {"<module><name>cus7</name></module>", "The module element has no attribute type.", true},
        {"<module type=\"x\"><name>cus7</pass></module>", "Opening and ending tag mismatch", false},
        {"<module type=\"x\"><name/></module>",
         "The module has no name: its name element holds no text.", false},
        {"<module type=\"x\"><name></name><name>b</name></module>",
         "The module has no name: its name element holds no text.", false},
        {"<module type=\"x\"><name>taken</name></module>", "Another module is already named taken.",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case so that the single message expected below belongs to this
        // validation.
        dialogs->messages.clear();
        CustomPanel* page = new_page("custom_" + std::to_string(++n));
        // A marker link: it survives if the fault came before the links were taken, and is gone if
        // they were replaced by the text's empty set.
        page->downstream_modules = {"kept"};
        // The counter runs on through all cases, so each one compares against its own starting
        // value.
        const int draws_before = draws();
        type(page, c.text);
        // The capture has to be in place before validate_module, which writes the warning.
        base_test::CapturedLog log(*page->logger);
        page->validate_module();
        EXPECT_NE(log.text().find("WARNING Failed to parse custom xml:\n" + std::string(c.text) +
                                  "\n" + c.message),
                  std::string::npos)
            << log.text();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        // Finding the message at position 0 makes this a prefix test, since the parser may add
        // details such as the place of the error.
        EXPECT_EQ(
            dialogs->messages[0].message.rfind("Could not parse the data:\n" + to_wx(c.message), 0),
            0u)
            << dialogs->messages[0].message;
        EXPECT_TRUE(dialogs->messages[0].style & wxICON_WARNING);
        EXPECT_EQ(page->GetName(), c.renamed ? "cus7" : "custom_" + std::to_string(n));
        EXPECT_EQ(tab_of(page), c.renamed ? "cus7" : "custom_" + std::to_string(n));
        // The renamed page asks for a redraw despite the fault, because its name and links have
        // already changed.
        EXPECT_EQ(draws() - draws_before, c.renamed ? 1 : 0);
        EXPECT_EQ(page->downstream_modules.empty(), c.renamed);
    }
}

TEST_F(Custom, TheWarningLogMasksPasswords) {
    CustomPanel* page = new_page();
    // The wrong closing tag makes parsing fail, which is what gets the text logged. Masking
    // therefore has to work on text that is not well-formed XML.
    type(page,
         "<module type=\"x\"><name>a</name><passw>0123</passw><Pass_2 a=\"1\">s3</Pass_2>"
         "<host>h</host></modul>");
    base_test::CapturedLog log(*page->logger);
    page->validate_module();
    const std::string line = log.text();
    EXPECT_EQ(line.find("0123"), std::string::npos);
    EXPECT_EQ(line.find("s3"), std::string::npos);
    // Only the element's content is replaced. The tag, its attribute and the neighbouring host
    // stay readable, and the capital in Pass_2 makes no difference.
    EXPECT_NE(line.find("<passw>***</passw><Pass_2 a=\"1\">***</Pass_2><host>h</host>"),
              std::string::npos)
        << line;
}

// ---------------------------------------------------------------- validation, form 5

TEST_F(Custom, FormFiveValidation) {
    config::zelvo_i_version = 5;
    new_page("taken");
    struct Case {
        const char* text;
        const char* caption;  // "" for the toolkit's default caption
        const char* message;
        const char* name_after;
    };
    // The template's placeholder type passes, as only the characters of module_type are checked
    // and not whether such a kind exists. Without a module_name the page keeps its name. The case
    // with type 5 and name "b" shows that a bad type prevents the rename.
    const Case cases[] = {
        {"module_type = \"change_to_module_type\"\nmodule_name = \"custom_1\"", "",
         "Module custom_1 (change_to_module_type) is valid.", "custom_1"},
        {"module_type = \"alarm\"\nmodule_name = \"al_1\"", "", "Module al_1 (alarm) is valid.",
         "al_1"},
        {"module_type = \"alarm\"", "", "Module custom_1 (alarm) is valid.", "custom_1"},
        {"port = 1", "Invalid module", "Value module_type is missing!", "custom_1"},
        {"module_type = 5\nmodule_name = \"b\"", "Invalid module",
         "The value of module_type must be a text, but is integer.", "custom_1"},
        {"module_type = \"a b\"", "Invalid module",
         "The value of module_type \"a b\" must be made of letters, digits, \"_\" and \"-\" "
         "only.",
         "custom_1"},
        {"module_type = \"alarm\"\nmodule_name = \"taken\"", "Invalid module",
         "Another module is already named taken.", "custom_1"},
        {"module_type = \"alarm\"\nmodule_name = []", "Invalid module",
         "The module name must be a text, but is array.", "custom_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs->messages.clear();
        CustomPanel* page = new_page("custom_1");
        // In form 5 the links are not part of the text, so validation must leave them alone
        // whether it succeeds or fails.
        page->downstream_modules = {"kept"};
        type(page, c.text);
        page->validate_module();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].message, c.message);
        EXPECT_EQ(dialogs->messages[0].caption, std::string(c.caption).empty()
                                                    ? wxString(wxMessageBoxCaptionStr)
                                                    : wxString(c.caption));
        // Four copies of one name: the page name, the name member, the label and the tab must all
        // agree.
        EXPECT_EQ(names(page), (std::vector<std::string>(4, c.name_after)));
        EXPECT_EQ(page->downstream_modules, (std::set<std::string>{"kept"}));
        EXPECT_EQ(text(page), c.text);
        modules->DeletePage(modules->FindPage(page));  // the next page takes the name again
    }
    // Unlike form 4, validating here asks for no redraw, not even in the case that renames the
    // page to al_1.
    EXPECT_EQ(draws(), 0);

    CustomPanel* page = new_page("custom_1");
    type(page, "module_type = ");
    page->validate_module();
    // The last loop case left its message in the list, so the newest one is taken from the end.
    const std::string message = from_wx(dialogs->messages.back().message);
    EXPECT_EQ(message.rfind("Text is not valid TOML: ", 0), 0u) << message;
    EXPECT_EQ(message.back(), '.');
    // With the check above, this means the message ends in exactly one full stop.
    EXPECT_NE(message.substr(message.size() - 2), "..");
}

// ---------------------------------------------------------------- kinds served

TEST_F(Custom, EveryKindWithoutAPageOfItsOwnOpensAsACustomPage) {
    struct Case {
        const char* kind;
        const char* class_name;
    };
    // rcv, cam and out have pages of their own. The custom page serves cus, the empty kind and the
    // unknown zzz, so make_page returns a page for each of them instead of null.
    const Case cases[] = {{"rcv", "ReceivePanel"}, {"cus", "CustomPanel"}, {"", "CustomPanel"},
                          {"zzz", "CustomPanel"},  {"cam", "CameraPanel"}, {"out", "OutputPanel"}};
    int n = 0;
    for (const Case& c : cases) {
        auto* page = window->registry.make_page(c.kind, modules, "m_" + std::to_string(++n));
        ASSERT_NE(page, nullptr) << c.kind;
        EXPECT_EQ(page->class_name(), c.class_name) << c.kind;
        EXPECT_EQ(page->GetName(), "m_" + std::to_string(n));
        EXPECT_EQ(page->GetParent(), modules);
    }
}

TEST_F(Custom, AModuleOfAnUnknownKindIsWrittenBackAsRead) {
    // Form 4: the element's settings come back; the writer gives it the page's kind.
    auto* page = static_cast<CustomPanel*>(window->registry.make_page("radar", modules, "radar_1"));
    place(page);
    page->init(ElementTree::parse_text("<module type=\"radar\"><name>radar_1</name><ip>1.2.3.4</ip>"
                                       "<lanes>1,2</lanes></module>")
                   .root());
    // init laid the children out on separate lines, hence the line break that the source did not
    // have. The name and the type attribute are left out, as in any form 4 write of this page.
    EXPECT_EQ(written_xml(page), "<module><ip>1.2.3.4</ip>\n  <lanes>1,2</lanes>\n</module>");
    // The class maps back to cus, not radar, so the kind that was read cannot be recovered from
    // the class name.
    EXPECT_EQ(window->registry.kind_of_class(page->class_name()), "cus");

    // Form 5: its document stays the one it was read from.
    config::zelvo_i_version = 5;
    auto* five = static_cast<CustomPanel*>(window->registry.make_page("radar", modules, "radar_2"));
    place(five);
    // The table below carries no module_type, so the kind has to be on the page before init puts
    // it into the text.
    five->module_type = "radar";
    five->init(toml::parse("ip = \"1.2.3.4\"\nlanes = [1, 2]"), {});
    const TOMLTable table = five->to_toml();
    EXPECT_EQ(table.at("module_type").as_string(), "radar");
    // module_type comes first, then the keys in the order read, with the string, the list and the
    // integers keeping their types.
    EXPECT_EQ(toml::write(table), "module_type = \"radar\"\nip = \"1.2.3.4\"\nlanes = [1, 2]\n");
}

}  // namespace
}  // namespace receive_custom_test
