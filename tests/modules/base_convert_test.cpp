// Filling a page from the module element, the module table and the defaults, and writing it
// back into both forms.
#include <wx/dateevt.h>

#include <cmath>

#include "base_test_page.h"

namespace base_test {
namespace {

namespace toml = vorpel_helpers::toml;
namespace xml = vorpel_helpers::xml;

// Fixture for feeding a page from module XML, a module table or its defaults and reading the
// outcome back as text. parse builds the input element, init on the page fills the controls, and
// written and toml_text turn the page's output into strings, so a test can compare order,
// attributes and types in one go.
class BaseConvert : public PageFixture {
  protected:
    // The module element as the configuration documents read it.
    xml::ElementTree parse(const std::string& children) {
        // The wrapper adds the type attribute and the name element around the children. A page
        // neither keeps the name element among its unused tags nor writes it back, so tests that
        // count kept elements see just what they pass in as children.
        return xml::ElementTree::parse_text("<module type=\"rcv\"><name label=\"L\">rcv1</name>" +
                                            children + "</module>");
    }
    // What to_xml appends to a fresh module element, as text.
    static std::string written(Base* page) {
        // Each call starts from an empty module element, so the text holds just what this one
        // to_xml call added. root belongs to doc, which is why the text is made here, before doc
        // goes out of scope, and a string is returned instead of the element.
        xml::ElementTree doc("module");
        xml::Element root = doc.root();
        page->to_xml(root);
        return root.to_string();
    }
    static std::string toml_text(const TOMLTable& table) { return toml::write(table); }
    std::string text_of(wxWindow* page, const std::string& key) {
        return from_wx(control<wxTextCtrl>(page, key)->GetValue());
    }
};

TEST_F(BaseConvert, Form4ReadKeepsWhatHasNoControlAndWritesItBack) {
    TestPage* page = add_page("rcv1");
    // A link that the document doesn't name. It shows further down that links found in the
    // document replace the old set instead of being merged into it.
    page->downstream_modules = {"old"};
    const auto doc = parse(
        "<port>8080</port><log_level lv=\"x\">10<sub/></log_level><host second_glance=\"\">"
        "1.2.3.999</host><save>false</save><start>90</start><mode>3</mode>"
        "<downstream_modules><downstream_module>rcv2</downstream_module>"
        "<downstream_module>rcv1</downstream_module></downstream_modules><outside>o</outside>");
    CapturedLog log(*page->logger);
    page->init(doc.root());

    EXPECT_EQ(text_of(page, "port"), "8080");
    EXPECT_EQ(text_of(page, "outside"), "o");                    // read wherever it sits
    EXPECT_TRUE(is_red(control<>(page, "host")));                // loaded text runs the validator
    EXPECT_TRUE(control<wxCheckBox>(page, "save")->GetValue());  // only "0" or empty unticks
    // The text 3 matches none of the items a, b, c and d, so it counts as a position starting at
    // zero and picks d.
    EXPECT_EQ(control<wxComboBox>(page, "mode")->GetValue(), "d");
    // The element says 10, yet the level isn't taken from it: when reading XML, log_level is kept
    // whole as an unused element, with its attribute and child. Reading a module table does set
    // the level.
    EXPECT_EQ(page->i_log_level, 20);
    EXPECT_EQ(page->downstream_modules, (std::set<std::string>{"rcv1", "rcv2"}));
    ASSERT_EQ(page->unused_tags().size(), 1u);
    EXPECT_NE(log.text().find("DEBUG Adding log_level to unused."), std::string::npos);
    EXPECT_EQ(page->second_glance, (modules::base::GlanceMap{{"host", ""}}));

    // The whole text is compared because order matters: fields first, then links in sorted order,
    // then kept elements. The start value of 90 seconds shows as 00:01:30 and is written without
    // its seconds as 00:01. An empty drop-down still writes an element, while empty text fields
    // such as count write none, and outside is read but not written. The empty second_glance
    // attribute is written too, so a flag counts by being there and not by its text.
    EXPECT_EQ(written(page),
              "<module><host second_glance=\"\">1.2.3.999</host><port>8080</port>"
              "<mode>d</mode><typ/><save>1</save><start>00:01</start>"
              "<downstream_modules><downstream_module>rcv1</downstream_module>"
              "<downstream_module>rcv2</downstream_module></downstream_modules>"
              "<log_level lv=\"x\">10<sub/></log_level></module>");
}

TEST_F(BaseConvert, KeptElementsReachEveryDocumentWrittenAfterTheSourceIsGone) {
    TestPage* page = add_page("rcv1");
    {
        // The inner scope destroys the document right after the read. The page must therefore own
        // a copy of the extra element, since a reference into the tree would dangle by the time it
        // is written.
        const auto doc = parse("<extra a=\"1\">x<y>z</y></extra>");
        page->init(doc.root());
    }
    const std::string first = written(page);
    // Writing a second time shows that to_xml copies the kept elements into the output and doesn't
    // hand them over; otherwise the second document would lack them.
    const std::string second = written(page);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("<extra a=\"1\">x<y>z</y></extra>"), std::string::npos);
    EXPECT_EQ(page->unused_tags().size(), 1u);
}

TEST_F(BaseConvert, Form4ReadWithoutLinksKeepsThemAndRepeatedTagsKeepTheFirstPlace) {
    TestPage* page = add_page("rcv1");
    page->downstream_modules = {"rcv2", "rcv10", "aggr1"};
    // For a repeated tag the last value wins: count ends as 2. The second port is empty, so it
    // clears the 1 set before it and logs a warning. With no downstream_modules element here, the
    // links set above stay.
    const auto doc = parse("<count>1</count><port>1</port><count>2</count><port/>");
    CapturedLog log(*page->logger);
    page->init(doc.root());
    EXPECT_EQ(text_of(page, "count"), "2");
    EXPECT_EQ(text_of(page, "port"), "");
    EXPECT_NE(log.text().find("WARNING Empty value set to window port: None."), std::string::npos);
    const std::string xml_text = written(page);
    EXPECT_EQ(xml_text.find("<port"), std::string::npos);  // an empty field writes nothing
    // Links are ordered as text, not by number, so rcv10 comes before rcv2.
    EXPECT_NE(xml_text.find("<downstream_module>aggr1</downstream_module><downstream_module>"
                            "rcv10</downstream_module><downstream_module>rcv2</downstream_module>"),
              std::string::npos);
}

TEST_F(BaseConvert, Form5ReadKeepsKeysInPlaceAndTypesFieldsBack) {
    TestPage* page = add_page("rcv1");
    page->downstream_modules = {"old"};
    // Three kinds of entries are mixed here. merged_default and label have no control to fill,
    // log_level sets the level and is also kept, and the rest go into controls. The differing
    // value types show which ones survive a trip through a text field.
    TOMLTable data = {{"merged_default", 1.5}, {"label", "Old label"},
                      {"log_level", 30},       {"offsets", toml::Array{1, -2}},
                      {"port", 8080},          {"count", "12"},
                      {"ratio", 1e-05},        {"mode", "B"},
                      {"save", false},         {"start", 90}};
    // The links come as a separate argument in this form, and they replace the old set.
    page->init(data, {"rcv3"});
    EXPECT_EQ(page->i_log_level, 30);
    EXPECT_EQ(page->downstream_modules, (std::set<std::string>{"rcv3"}));
    EXPECT_EQ(text_of(page, "offsets"), "1,-2");
    EXPECT_TRUE(is_white(control<>(page, "offsets")));
    EXPECT_EQ(text_of(page, "ratio"), "1e-05");
    // The capital B finds the item b, so what the box shows, and later writes, is the item's own
    // spelling.
    EXPECT_EQ(control<wxComboBox>(page, "mode")->GetValue(), "b");
    EXPECT_EQ(page->unused_data.keys(),
              (std::vector<std::string>{"merged_default", "label", "log_level"}));

    // For keys in alt_toml the writer uses the other notation: mode gives its position as the text
    // "1" instead of b, and start gives 90 whole seconds instead of 00:01, which would lose the 30
    // seconds.
    page->alt_toml = {"start", "mode"};
    const TOMLTable table = page->to_toml();
    // Kept keys lead in the order they were read, and the fields follow in the page's own order,
    // not that of the table. Text fields get their types back: count came as the text "12" and
    // leaves as a number, and "1,-2" becomes a list again.
    EXPECT_EQ(toml_text(table),
              "merged_default = 1.5\n"
              "label = \"rcv1\"\n"  // the page's own label replaces the stale one
              "log_level = 30\n"
              "port = 8080\n"
              "mode = \"1\"\n"
              "typ = \"\"\n"
              "save = false\n"
              "start = 90\n"
              "count = 12\n"
              "ratio = 1e-05\n"
              "offsets = [1, -2]\n");

    // A second read of the same key takes its new value in the old place.
    page->init(TOMLTable{{"merged_default", "x"}, {"another", true}}, {});
    EXPECT_EQ(page->unused_data.keys(),
              (std::vector<std::string>{"merged_default", "label", "log_level", "another"}));
    EXPECT_TRUE(page->downstream_modules.empty());
}

TEST_F(BaseConvert, TextDefaultsKeepFieldsTextAndKeysWithoutControlAreDropped) {
    TestPage* page = add_page("rcv1", "Renamed");
    CapturedLog log(*page->logger);
    // Without arguments the page fills itself from its defaults. A default with no control is
    // dropped silently, unlike an unknown key in a table, which is kept for writing.
    page->init();
    EXPECT_EQ(text_of(page, "host"), "127.0.0.1");
    EXPECT_EQ(text_of(page, "port"), "9092");
    EXPECT_TRUE(control<wxCheckBox>(page, "save")->GetValue());
    EXPECT_TRUE(page->unused_data.empty());
    EXPECT_EQ(log.text(), "");
    const TOMLTable table = page->to_toml();
    EXPECT_TRUE(table.at("passw") == toml::Value("0123"));  // a password is no number
    EXPECT_TRUE(table.at("port") == toml::Value(9092));
    // The page has a label, but to_toml writes that key only in place of one that was read
    // earlier, and the defaults supply none.
    EXPECT_FALSE(table.contains("label"));
    EXPECT_FALSE(table.contains("no_control"));

    // Defaults written as texts, as page tables and emptied defaults give them: a number or an
    // empty text still leaves the field typed; only a plain text keeps it text.
    page->defaults = {{"port", "9092"}, {"count", ""}, {"passw", "COM5"}};
    page->init();
    control<wxTextCtrl>(page, "count")->SetValue("12");
    // Taken by itself, 3 would become a number. The default COM5 is what marks the field as text,
    // so the type written depends on the default and not just on what was typed.
    control<wxTextCtrl>(page, "passw")->SetValue("3");
    const TOMLTable typed = page->to_toml();
    EXPECT_TRUE(typed.at("port") == toml::Value(9092));
    EXPECT_TRUE(typed.at("count") == toml::Value(12));
    EXPECT_TRUE(typed.at("passw") == toml::Value("3"));
}

TEST_F(BaseConvert, TextKeysAreWrittenAsTypedWhateverTheirDefault) {
    TestPage* page = add_page("rcv1");
    page->defaults = {{"passw", ""}, {"port", "9092"}};
    // An empty default alone would leave the field typed, and 0123 would lose its leading zero as
    // a number. Listing the key in texts overrides that for values that must stay exactly as
    // entered.
    page->texts = {consts::X0_PASSWORD};
    page->init();
    control<wxTextCtrl>(page, "passw")->SetValue("0123");
    const TOMLTable table = page->to_toml();
    EXPECT_TRUE(table.at("passw") == toml::Value("0123"));
    EXPECT_TRUE(table.at("port") == toml::Value(9092));  // not listed: still typed by trial
}

TEST_F(BaseConvert, IgnoredKeysAreNeitherSetNorKeptNorWritten) {
    TestPage* page = add_page("rcv1");
    // One key has a control and the other has none, so the test covers both ways a key could slip
    // through: into a field or among the kept data. The list applies to reads from a table and
    // from XML alike.
    page->ignored_on_init = {"port", "extra"};
    CapturedLog log(*page->logger);
    page->init(TOMLTable{{"port", 1}, {"extra", 2}, {"count", 3}}, {});
    EXPECT_EQ(text_of(page, "port"), "");
    EXPECT_EQ(page->unused_data.keys(), std::vector<std::string>());
    EXPECT_NE(log.text().find("DEBUG Ignoring port."), std::string::npos);
    EXPECT_NE(log.text().find("DEBUG Ignoring extra."), std::string::npos);
    const auto doc = parse("<port>5</port><extra/>");
    page->init(doc.root());
    EXPECT_TRUE(page->unused_tags().empty());
}

TEST_F(BaseConvert, LogLevelIsReadAsAWholeNumber) {
    TestPage* page = add_page("rcv1");
    // Surrounding spaces and a plus sign are accepted in texts. Floating-point values are cut
    // towards zero, so 25.9 gives 25 and -5.5 gives -5, not -6.
    const std::vector<std::pair<toml::Value, int>> cases = {
        {10, 10}, {" 15 ", 15}, {"+5", 5}, {25.9, 25}, {-5.5, -5}};
    for (const auto& [value, level] : cases) {
        page->init(TOMLTable{{"log_level", value}}, {});
        EXPECT_EQ(page->i_log_level, level) << toml::write_value(value);
    }
    // A text with a fraction is refused although a floating-point value with one is accepted. 1e30
    // doesn't fit an int, and NaN and infinity have no whole part to take.
    for (const toml::Value& bad : {toml::Value("abc"), toml::Value("1.5"), toml::Value(1e30),
                                   toml::Value(NAN), toml::Value(-INFINITY)}) {
        page->i_log_level = 20;
        // Entries are applied one after another, so a bad log_level stops the read midway. count,
        // which stands before it, keeps its new value; nothing is rolled back. Callers that catch
        // InitError are left with a partly filled page, whose level is still the previous one.
        EXPECT_THROW(page->init(TOMLTable{{"count", 7}, {"log_level", bad}, {"port", 9}}, {}),
                     modules::base::InitError)
            << toml::write_value(bad);
        EXPECT_EQ(page->i_log_level, 20);
        EXPECT_EQ(text_of(page, "count"), "7") << "set before the failure";
    }
}

TEST_F(BaseConvert, ListFromATableSurvivesARoundTrip) {
    TestPage* page = add_page("rcv1");
    page->init(TOMLTable{{"offsets", toml::Array{3, 4, 5}}}, {});
    TestPage* copy = add_page("rcv2");
    // The copy starts from written data, so the list passes through a text field twice. It must
    // come back as a list of numbers each time, not as the text "3,4,5".
    copy->init(page->to_toml(), {});
    EXPECT_TRUE(copy->to_toml().at("offsets") == toml::Value(toml::Array{3, 4, 5}));
}

TEST_F(BaseConvert, CheckBoxValues) {
    TestPage* page = add_page("rcv1");
    auto* save = control<wxCheckBox>(page, "save");
    // Only "0", the empty text, false and zero untick; every other text ticks, the words of
    // "off" included: stored files and the service rely on it.
    const std::vector<std::pair<toml::Value, bool>> cases = {
        {"0", false},    {"", false},     {false, false}, {0, false},    {0.0, false},
        {"False", true}, {"false", true}, {"no", true},   {"off", true}, {"1", true},
        {"yes", true},   {true, true},    {2, true},      {"x", true},   {" 0", true}};
    for (const auto& [value, ticked] : cases) {
        // The box is first put in the opposite state, so a read that did nothing would fail the
        // check.
        save->SetValue(!ticked);
        page->init(TOMLTable{{"save", value}}, {});
        EXPECT_EQ(save->GetValue(), ticked) << toml::write_value(value);
    }
    const auto doc = parse("<save/>");
    save->SetValue(true);
    page->init(doc.root());
    EXPECT_FALSE(save->GetValue());
}

TEST_F(BaseConvert, TimePickerValues) {
    TestPage* page = add_page("rcv1");
    auto* start = control<wxTimePickerCtrl>(page, "start");
    auto shown = [&] {
        int h = 0, m = 0, s = 0;
        start->GetTime(&h, &m, &s);
        return std::vector<int>{h, m, s};
    };
    page->init(TOMLTable{{"start", "8:5"}}, {});
    EXPECT_EQ(shown(), std::vector<int>({8, 5, 0}));
    // Digits alone count as seconds since midnight, even in a text: 3725 = 1 * 3600 + 2 * 60 + 5,
    // shown as 01:02:05. With a colon, the text is read as hours and minutes, with or without
    // leading zeros.
    page->init(TOMLTable{{"start", "3725"}}, {});
    EXPECT_EQ(shown(), std::vector<int>({1, 2, 5}));
    EXPECT_TRUE(page->to_toml().at("start") == toml::Value("01:02"));
    // The usual notation drops the 5 seconds. Listing the key in alt_xml writes the full count of
    // seconds, so this form is the one that gives the time back exactly. alt_xml and alt_toml are
    // separate, so one output can change without the other.
    page->alt_xml = {"start"};
    EXPECT_NE(written(page).find("<start>3725</start>"), std::string::npos);
}

// A value no picker can show loads all the same: the picker keeps its time (its last second for
// a day or more), one warning names key and value, and both writers give the value back as read
// until the user changes the time.
TEST_F(BaseConvert, TimeValuesAPickerCannotShowAreHeld) {
    // xml serves twice, as the text in the warning and as the element's content. toml differs from
    // value where a held text reads as a number: "8.30" is written to the table as 8.3, while the
    // twenty-digit text exceeds 64 bits and stays text.
    struct Case {
        toml::Value value;
        std::vector<int> shown;
        std::string xml;
        toml::Value toml;
    };
    const std::vector<int> kept{1, 2, 5};
    // A day has 86400 seconds, so the first value is one past 23:59:59 and the picker shows its
    // last second. Too large a count is clamped this way, but "24:00", malformed texts and
    // negative numbers leave the picker's time alone.
    const Case cases[] = {
        {toml::Value(86400), {23, 59, 59}, "86400", toml::Value(86400)},
        {toml::Value("99999999999999999999"),
         {23, 59, 59},
         "99999999999999999999",
         toml::Value("99999999999999999999")},
        {toml::Value("08:30:00"), kept, "08:30:00", toml::Value("08:30:00")},
        {toml::Value("8.30"), kept, "8.30", toml::Value(8.3)},
        {toml::Value("24:00"), kept, "24:00", toml::Value("24:00")},
        {toml::Value(-5), kept, "-5", toml::Value(-5)},
    };
    for (const Case& c : cases) {
        const std::string label = toml::write_value(c.value);
        TestPage* page = add_page("rcv1");
        auto* start = control<wxTimePickerCtrl>(page, "start");
        // A time set beforehand, with seconds, tells "kept" apart from "reset to some default".
        start->SetTime(1, 2, 5);
        std::string text;
        {
            CapturedLog log(*page->logger);
            page->init(TOMLTable{{"start", c.value}}, {});
            text = log.text();
        }
        int h = 0, m = 0, s = 0;
        start->GetTime(&h, &m, &s);
        EXPECT_EQ((std::vector<int>{h, m, s}), c.shown) << label;
        EXPECT_NE(text.find("WARNING The time picker start cannot show " + c.xml),
                  std::string::npos)
            << text;
        // The search resumes one character after the first hit, so any second warning for the same
        // value fails the test.
        EXPECT_EQ(text.find("WARNING", text.find("WARNING") + 1), std::string::npos) << text;
        EXPECT_NE(written(page).find("<start>" + c.xml + "</start>"), std::string::npos) << label;
        page->alt_xml = {"start"};
        EXPECT_NE(written(page).find("<start>" + c.xml + "</start>"), std::string::npos) << label;
        EXPECT_TRUE(page->to_toml().at("start") == c.toml) << label;

        // The user's change replaces the held value.
        start->SetTime(0, 1, 30);
        // Setting the time in code is not a user's action, so the test raises the change event
        // itself. The event is built after SetTime because it carries the picker's current value.
        // Afterwards XML gives 90 through alt_xml, and the table gives 00:01.
        wxDateEvent changed(start, start->GetValue(), wxEVT_TIME_CHANGED);
        start->GetEventHandler()->ProcessEvent(changed);
        EXPECT_NE(written(page).find("<start>90</start>"), std::string::npos) << label;
        EXPECT_TRUE(page->to_toml().at("start") == toml::Value("00:01")) << label;
        // Removing the page destroys its controls, so page and start must not be used after this.
        // The next case then gets a new page with nothing held and no alt_xml.
        modules->DeletePage(0);
    }

    // A form-4 text held as read is typed by trial in the module table; an element without
    // text holds nothing and the picker keeps its time.
    TestPage* page = add_page("rcv1");
    auto* start = control<wxTimePickerCtrl>(page, "start");
    // The temporary tree lives until the end of this full statement, so the element stays valid
    // throughout init.
    page->init(parse("<start>90000</start>").root());
    EXPECT_TRUE(page->to_toml().at("start") == toml::Value(90000));
    start->SetTime(3, 4, 0);
    CapturedLog log(*page->logger);
    page->init(parse("<start/>").root());
    EXPECT_NE(
        log.text().find("WARNING The time picker start was given no time; it keeps 03:04:00."),
        std::string::npos)
        << log.text();
    EXPECT_NE(written(page).find("<start>03:04</start>"), std::string::npos);
    // A later value the picker can show drops the held one.
    page->init(parse("<start>86400</start>").root());
    page->init(parse("<start>60</start>").root());
    EXPECT_NE(written(page).find("<start>00:01</start>"), std::string::npos);
}

// Fields never typed into show their validity once a page rechecks them.
TEST_F(BaseConvert, RecheckRunsEachTextFieldsValidator) {
    // The using-declaration makes recheck_text_fields callable from the test, and the inherited
    // constructors let add_page build this type like any other page.
    struct RecheckingPage : TestPage {
        using Base::recheck_text_fields;
        using TestPage::TestPage;
    };
    auto* page = add_page<RecheckingPage>("rcv1");
    page->init(parse("<port>1</port><count>x</count>").root());
    // The document has no host, so its text never changed and its validator hasn't run yet. The
    // recheck below is what reveals the empty address as invalid, and it leaves the texts
    // themselves as they are.
    EXPECT_FALSE(is_red(control<>(page, "host")));
    page->recheck_text_fields();
    EXPECT_TRUE(is_red(control<>(page, "host")));       // empty address
    EXPECT_TRUE(is_white(control<>(page, "gateway")));  // empty allowed
    EXPECT_TRUE(is_white(control<>(page, "port")));
    EXPECT_TRUE(is_red(control<>(page, "count")));
    EXPECT_EQ(text_of(page, "count"), "x");
}

TEST_F(BaseConvert, ComboBoxValues) {
    TestPage* page = add_page("rcv1");
    auto* mode = control<wxComboBox>(page, "mode");  // read-only: a, b, c, d
    auto* typ = control<wxComboBox>(page, "typ");    // editable, shows any text
    // Items that are numbers themselves make the two readings collide: "2" is the item at position
    // 1, but position 2 holds "5". The item's text is tried first, and the position is used only
    // when no item matches, as with "0" below.
    mode->Set(std::vector<wxString>{"1", "2", "5"});
    page->init(TOMLTable{{"mode", "2"}}, {});
    EXPECT_EQ(mode->GetSelection(), 1);  // a matching item wins over a position
    page->init(TOMLTable{{"mode", "0"}}, {});
    EXPECT_EQ(mode->GetValue(), "1");
    page->init(TOMLTable{{"mode", "7"}}, {});  // no item at that position: the box stays
    EXPECT_EQ(mode->GetValue(), "1");
    page->init(TOMLTable{{"mode", "xyz"}}, {});  // no item: a read-only box stays
    EXPECT_EQ(mode->GetValue(), "1");

    page->init(TOMLTable{{"typ", "rcv1"}}, {});
    EXPECT_EQ(typ->GetValue(), "rcv1");  // exempt from sorting
    page->init(TOMLTable{{"typ", ""}}, {});
    EXPECT_EQ(typ->GetValue(), "");
    // The entry none stands for no value and is written as an empty text.
    typ->ChangeValue("none");
    EXPECT_TRUE(page->to_toml().at("typ") == toml::Value(""));

    page->alt_xml = {"mode"};
    page->init(TOMLTable{{"mode", "5"}}, {});  // a value the box shows: nothing is held
    // With no selection the box reports -1, yet the position written is 0, the same as for the
    // first item.
    mode->SetSelection(wxNOT_FOUND);
    EXPECT_NE(written(page).find("<mode>0</mode>"), std::string::npos);
    mode->SetSelection(2);
    // None of these is bent into a position: true doesn't become 1, 1.5 isn't cut to 1, and a
    // negative number picks nothing.
    for (const toml::Value& unshown : {toml::Value(-5), toml::Value(true), toml::Value(1.5)}) {
        page->init(TOMLTable{{"mode", unshown}}, {});
        EXPECT_EQ(mode->GetValue(), "5") << toml::write_value(unshown);
    }
}

// A value that no item of a drop-down stands for loads all the same: the drop-down keeps what
// it showed, one warning names module, key and value, and both writers give the value back as
// it came until the user picks an entry.
TEST_F(BaseConvert, ComboValuesADropDownCannotShowAreHeld) {
    // The table must return value with its own type, so the text "7" and the number 7 are separate
    // cases. XML has text only, and there true is written as True.
    struct Case {
        toml::Value value;
        std::string xml;
    };
    const Case cases[] = {
        {toml::Value("7"), "7"},
        {toml::Value(7), "7"},
        {toml::Value(1.5), "1.5"},
        {toml::Value(-5), "-5"},
        {toml::Value(true), "True"},
        {toml::Value("xyz"), "xyz"},
        {toml::Value("99999999999999999999"), "99999999999999999999"},
    };
    for (const Case& c : cases) {
        const std::string label = toml::write_value(c.value);
        SCOPED_TRACE(label);
        TestPage* page = add_page("rcv1");
        auto* mode = control<wxComboBox>(page, "mode");  // read-only: a, b, c, d
        // Choosing b, which is not the first item, shows that the box keeps its selection and
        // doesn't fall back to the top of the list.
        mode->SetSelection(1);
        std::string text;
        {
            CapturedLog log(*page->logger);
            page->init(TOMLTable{{"mode", c.value}}, {});
            text = log.text();
        }
        EXPECT_EQ(mode->GetValue(), "b");
        EXPECT_NE(text.find("WARNING Module rcv1: the drop-down mode cannot show " + c.xml +
                            "; it keeps showing \"b\", and the value is written back unchanged "
                            "until an entry is chosen."),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("WARNING", text.find("WARNING") + 1), std::string::npos) << text;
        // A held value wins over both notations. Otherwise the position form would write 1 for the
        // b still on display and lose what was read.
        for (const Keys& alt : {Keys{}, Keys{"mode"}}) {
            page->alt_xml = page->alt_toml = alt;
            EXPECT_NE(written(page).find("<mode>" + c.xml + "</mode>"), std::string::npos);
            EXPECT_TRUE(page->to_toml().at("mode") == c.value);
        }
        // The user's choice replaces the held value.
        page->alt_xml = page->alt_toml = {};
        wxCommandEvent chosen(wxEVT_COMBOBOX, mode->GetId());
        chosen.SetEventObject(mode);
        mode->SetSelection(2);
        // SetSelection sends no event of its own, so the test delivers the one a user's choice
        // would cause. That event is what ends the holding of the old value.
        mode->GetEventHandler()->ProcessEvent(chosen);
        EXPECT_NE(written(page).find("<mode>c</mode>"), std::string::npos);
        EXPECT_TRUE(page->to_toml().at("mode") == toml::Value("c"));
        modules->DeletePage(0);
    }

    // A form-4 text is held as text; a later value the box can show drops the held one.
    TestPage* page = add_page("rcv1");
    page->init(parse("<mode>9</mode>").root());
    EXPECT_TRUE(page->to_toml().at("mode") == toml::Value("9"));
    page->alt_xml = {"mode"};
    EXPECT_NE(written(page).find("<mode>9</mode>"), std::string::npos);
    // 2 is a valid position and selects c, so the held 9 is gone. XML then writes the position
    // because of alt_xml, and the table writes the item's text.
    page->init(parse("<mode>2</mode>").root());
    EXPECT_NE(written(page).find("<mode>2</mode>"), std::string::npos);
    EXPECT_TRUE(page->to_toml().at("mode") == toml::Value("c"));
}

// A boss receive names a module, never a position: a name of digits only that no item shows
// leaves the box as it was, without a warning (the aggregation page shows it once the pages
// exist).
TEST_F(BaseConvert, BossReceiveNameOfDigitsIsNoPosition) {
    TestPage* page = add_page("aggr1");
    auto* combo = new wxComboBox(control<>(page, "mode")->GetParent(), wxID_ANY, "",
                                 wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY,
                                 wxDefaultValidator, consts::X0_BOSS_RECEIVE);
    // With one item at position 0, a "0" taken as a position would select North. The box staying
    // empty shows that this key skips that step, in XML and in a table.
    combo->Append("North");
    CapturedLog log(*page->logger);
    page->init(parse("<boss_receive>0</boss_receive>").root());
    page->init(TOMLTable{{consts::X0_BOSS_RECEIVE, "7"}}, {});
    EXPECT_EQ(combo->GetValue(), "");
    EXPECT_EQ(log.text().find("WARNING"), std::string::npos) << log.text();
}

TEST_F(BaseConvert, EditableComboShowsSortedCharactersOfUnknownValues) {
    TestPage* page = add_page("rcv1");
    auto* editable =
        new wxComboBox(control<>(page, "mode")->GetParent(), wxID_ANY, "", wxDefaultPosition,
                       wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "kind");
    page->init(TOMLTable{{"kind", "rcv1"}}, {});
    EXPECT_EQ(editable->GetValue(), "1crv");
    page->init(TOMLTable{{"kind", toml::Array{"b", "a"}}}, {});
    EXPECT_EQ(editable->GetValue(), "ab");
    // The sorting works on characters, not bytes. In UTF-8 the ž takes two bytes, and sorting
    // those separately would swap them and break the letter.
    page->init(TOMLTable{{"kind", "žab"}}, {});
    EXPECT_EQ(from_wx(editable->GetValue()), "abž");
    const auto doc = parse("<kind/>");
    page->init(doc.root());
    EXPECT_EQ(editable->GetValue(), "none");
}

TEST_F(BaseConvert, BossReceiveIsWrittenAsTheNameOfTheLabelledModule) {
    add_page("rcv4", "Entry scale");
    TestPage* page = add_page("aggr1");
    auto* combo =
        new wxComboBox(control<>(page, "mode")->GetParent(), wxID_ANY, "", wxDefaultPosition,
                       wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, consts::X0_BOSS_RECEIVE);
    // In this notation the label shown in the box is looked up among the open pages and replaced
    // by the module's name. A label that no page carries makes the writer throw, so a caller of
    // to_xml has to expect an exception here.
    page->alt_xml = {consts::X0_BOSS_RECEIVE};
    combo->ChangeValue("Entry scale");
    EXPECT_NE(written(page).find("<boss_receive>rcv4</boss_receive>"), std::string::npos);
    combo->ChangeValue("Gone");
    EXPECT_THROW(written(page), std::runtime_error);
}

TEST_F(BaseConvert, FlaggedFieldsAreMarkedWhenReadAndFlagsAreWrittenBack) {
    // This page takes index 0 and puts the tested page at 1, so the checks on tab images show that
    // only the tab of the flagged page changes.
    add_page("cam1");
    TestPage* page = add_page("rcv1");
    // The second port has no flag: its value 81 wins, but the flag from the first stays. Of the
    // two flag texts, "yes" colours the field's label and "chk" doesn't, though both are
    // remembered for writing.
    const auto doc = parse(
        "<port second_glance=\"yes\">80</port><save second_glance=\"chk\">1</save>"
        "<port>81</port>");
    page->init(doc.root());
    EXPECT_EQ(control<>(page, "label_port")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_NE(control<>(page, "label_save")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_EQ(modules->GetPageImage(1), consts::TAB_YELLOW);
    EXPECT_EQ(modules->GetPageImage(0), consts::TAB_GREEN);

    // Unmarking resets just the colours of label and tab. The flags themselves stay with the page,
    // so the attributes still appear in the XML written below.
    page->unmark_second_glance(modules);
    EXPECT_NE(control<>(page, "label_port")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_EQ(modules->GetPageImage(1), consts::TAB_GREEN);
    const std::string xml_text = written(page);
    EXPECT_NE(xml_text.find("<port second_glance=\"yes\">81</port>"), std::string::npos);
    EXPECT_NE(xml_text.find("<save second_glance=\"chk\">1</save>"), std::string::npos);
    EXPECT_EQ(xml_text.find("<count"), std::string::npos);
}

}  // namespace
}  // namespace base_test
