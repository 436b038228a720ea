// The aggregation page on the real main window: its layout, the list of boss receive candidates
// and the boss receive written by module name in form 4 and never in form 5.
#include "modules/aggregation.h"

#include "module_pages_fixture.h"
#include "modules/output.h"

namespace module_pages_test {

// A receive page as far as the aggregation page meets one: told by its class name, and on
// init it offers its label to the aggregation pages.
namespace receive_stand_in {
class ReceivePanel : public modules::base::Base {
  public:
    ReceivePanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
        create_window(notebook);
    }

  protected:
    void do_init(const modules::base::InitArgs& args) override {
        Base::do_init(args);
        // The label is read at this moment, so it must be set before init is called; a page added
        // but not yet initialised has announced nothing.
        modules::aggregation::add_boss_receive_label(GetParent(), GetLabel());
    }
};
}  // namespace receive_stand_in

namespace {

using modules::aggregation::AggregationPanel;
using receive_stand_in::ReceivePanel;

// Pages are made in the order a test calls for them, which matters here: what a box lists depends
// on which pages existed before it and which were initialised after it.
class Aggregation : public ModulePages {
  protected:
    // The element holds nothing but the name. Init on it makes the page announce its label to the
    // aggregation pages that already exist.
    ReceivePanel* receive(const std::string& name, const std::string& label = "") {
        ReceivePanel* page = add_page<ReceivePanel>(name, label);
        ElementTree tree =
            ElementTree::parse_text("<module type=\"rcv\"><name>" + name + "</name></module>");
        page->init(tree.root());
        return page;
    }
    // The children are placed after the name element as given, so their order can be compared with
    // the written text. A boss receive named there stays held in page->boss_receive until
    // set_boss_receive runs.
    AggregationPanel* read_xml(const std::string& name, const std::string& children,
                               const std::string& label = "") {
        AggregationPanel* page = add_page<AggregationPanel>(name, label);
        ElementTree tree = ElementTree::parse_text("<module type=\"aggr\"><name>" + name +
                                                   "</name>" + children + "</module>");
        page->init(tree.root());
        return page;
    }
    static std::vector<std::string> listed(AggregationPanel* page) {
        std::vector<std::string> items;
        for (const wxString& item : page->boss_box().GetStrings()) items.push_back(from_wx(item));
        return items;
    }
    // What the reading of a whole XML configuration does last for one aggregation page.
    void set_boss_receive(AggregationPanel* page) {
        // Looks the held name up among the pages, shows that page's label and drops the name.
        // Returning at once matters, because the comparison in the loop dereferences the optional
        // that was just emptied. When no page has the name, it stays held and the box is
        // unchanged.
        if (!page->boss_receive) return;
        for (size_t i = 0; i < modules->GetPageCount(); ++i) {
            if (from_wx(modules->GetPage(i)->GetName()) == *page->boss_receive) {
                page->boss_box().SetValue(modules->GetPage(i)->GetLabel());
                page->boss_receive.reset();
                return;
            }
        }
    }
    std::string xml(AggregationPanel* page) { return written_xml(*page, "aggr"); }
};

TEST_F(Aggregation, ConstructionBuildsBothBoxes) {
    AggregationPanel* page = add_page<AggregationPanel>("aggr1");
    EXPECT_EQ(page->GetName(), "aggr1");
    EXPECT_EQ(box_captions(page), (std::vector<std::string>{"Matching", "Main receive module"}));
    EXPECT_EQ(box_controls(page, "Matching"),
              (std::vector<std::string>{"matching_timeout", "fuzziness"}));
    EXPECT_EQ(box_controls(page, "Main receive module"), std::vector<std::string>{"boss_receive"});
    EXPECT_EQ(caption(page, "matching_timeout"), "Timeout (s):");
    EXPECT_EQ(caption(page, "fuzziness"), "Fuzziness (s):");
    EXPECT_EQ(caption(page, "boss_receive"), "Boss receive:");
    EXPECT_EQ(tip(page, "matching_timeout"),
              "Indicates how long the module waits before deciding data was lost.");
    EXPECT_EQ(tip(page, "fuzziness"),
              "Indicates maximum time difference between two timestamps to still be considered "
              "a match.");
    EXPECT_EQ(tip(page, "boss_receive"), "");
    EXPECT_TRUE(page->boss_box().HasFlag(wxCB_READONLY));
    EXPECT_EQ(page->boss_box().GetCount(), 0u);
    EXPECT_TRUE(page->boss_box().IsEnabled());
    EXPECT_FALSE(page->boss_receive);
    // The defaults are texts, hence the quotes; to_toml later gives the same values as numbers.
    EXPECT_EQ(entries(page->defaults), "matching_timeout=\"1\" fuzziness=\"0\"");
}

TEST_F(Aggregation, ListsReceivePagesBeforeItAndThoseInitialisedLater) {
    receive("rcv1", "R1");
    add_page<modules::output::OutputPanel>("out1")->init();  // other kinds are skipped
    receive("rcv2", "R2");
    // R1 and R2 are found by looking over the pages present at this init, while R3 arrives through
    // the call its own init makes.
    AggregationPanel* a = read_xml("aggr1", "", "A");
    receive("rcv3", "R3");
    EXPECT_EQ(listed(a), (std::vector<std::string>{"R1", "R2", "R3"}));
}

TEST_F(Aggregation, OtherAggregationPagesAreOfferedButNeverItself) {
    AggregationPanel* a1 = read_xml("aggr1", "", "A1");
    AggregationPanel* a2 = read_xml("aggr2", "", "A2");
    // A1 was read before A2 existed, and an aggregation page read later is not added to it, so the
    // list stays empty.
    EXPECT_TRUE(listed(a1).empty());
    EXPECT_EQ(listed(a2), std::vector<std::string>{"A1"});
}

TEST_F(Aggregation, NewPageListsTheExistingPagesAndKeepsTheErrorLine) {
    receive("rcv1", "R1");
    AggregationPanel* page = add_page<AggregationPanel>("aggr1");
    base_test::CapturedLog log(*page->logger);
    // Init without data takes the defaults and fills the list from the pages present, yet leaves
    // the box unchosen.
    page->init();
    EXPECT_EQ(listed(page), std::vector<std::string>{"R1"});
    EXPECT_EQ(page->boss_box().GetValue(), "");
    EXPECT_NE(log.text().find("ERROR Could not fully parse aggr1. Forward this to application "
                              "maintainer alongside ZeLVO-I configuration file(s)."),
              std::string::npos)
        << log.text();
    EXPECT_EQ(text(page, "matching_timeout"), "1");
    EXPECT_EQ(text(page, "fuzziness"), "0");
    // Nothing chosen and no name held: no boss_receive element, and a warning says so.
    EXPECT_EQ(xml(page), "<matching_timeout>1</matching_timeout><fuzziness>0</fuzziness>");
    EXPECT_NE(log.text().find("WARNING Module aggr1 has no boss receive module chosen"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(entries(page->to_toml()), "matching_timeout=1 fuzziness=0");
    page->boss_box().SetSelection(0);
    // The chosen label R1 is turned into the module name rcv1 on writing.
    EXPECT_EQ(xml(page),
              "<matching_timeout>1</matching_timeout><fuzziness>0</fuzziness>"
              "<boss_receive>rcv1</boss_receive>");
}

TEST_F(Aggregation, BossReceiveIsShownByLabelAndWrittenByName) {
    receive("rcv1", "North");
    // The text leaves out matching_timeout and adds two elements with no control of their own. The
    // missing setting is not filled with its default, and the other two come back in place.
    AggregationPanel* page = read_xml("aggr1",
                                      "<fuzziness>0.5</fuzziness><boss_receive>rcv1</boss_receive>"
                                      "<downstream_modules><downstream_module>out1"
                                      "</downstream_module></downstream_modules><x>1</x>");
    EXPECT_EQ(page->boss_receive, "rcv1");
    EXPECT_EQ(page->boss_box().GetValue(), "");  // the list is still empty when read
    set_boss_receive(page);
    EXPECT_EQ(page->boss_box().GetValue(), "North");
    EXPECT_FALSE(page->boss_receive);
    const std::string written =
        "<fuzziness>0.5</fuzziness><boss_receive>rcv1</boss_receive><downstream_modules>"
        "<downstream_module>out1</downstream_module></downstream_modules><x>1</x>";
    EXPECT_EQ(xml(page), written);

    // The label changes as the rename command changes it: page, tab and the box's entry.
    wxWindow* rcv = modules->GetPage(0);
    // The copies of the label have to change together, since writing finds the module by the label
    // shown in the box.
    rcv->SetLabel("South");
    modules->SetPageText(0, "South");
    const int at = page->boss_box().FindString("North");
    page->boss_box().SetString(at, "South");
    page->boss_box().SetSelection(wxNOT_FOUND);  // shown again under its new label
    page->boss_box().SetSelection(at);
    EXPECT_EQ(page->boss_box().GetValue(), "South");
    // The rename leaves the output as it was, because the module name rcv1 is written and not the
    // label.
    EXPECT_EQ(xml(page), written);
}

TEST_F(Aggregation, UnshownNameIsWrittenAsHeldWithItsFlag) {
    receive("rcv1", "North");
    AggregationPanel* page =
        read_xml("aggr1",
                 "<matching_timeout>2</matching_timeout>"
                 "<boss_receive second_glance=\"1\">rcv9</boss_receive>"
                 "<downstream_modules><downstream_module>out1</downstream_module>"
                 "</downstream_modules>");
    set_boss_receive(page);  // no page rcv9: the box stays empty, the name stays held
    EXPECT_EQ(page->boss_box().GetValue(), "");
    EXPECT_EQ(page->boss_receive, "rcv9");
    // The flag is stored by element name apart from the held value, which is why it outlives the
    // change from rcv9 to rcv1 below.
    EXPECT_EQ(page->second_glance.count("boss_receive"), 1u);
    EXPECT_EQ(xml(page),
              "<matching_timeout>2</matching_timeout>"
              "<boss_receive second_glance=\"1\">rcv9</boss_receive>"
              "<downstream_modules><downstream_module>out1</downstream_module>"
              "</downstream_modules>");
    // Once chosen, the box writes its module and keeps the flag.
    page->boss_box().SetValue("North");
    EXPECT_EQ(xml(page),
              "<matching_timeout>2</matching_timeout>"
              "<boss_receive second_glance=\"1\">rcv1</boss_receive>"
              "<downstream_modules><downstream_module>out1</downstream_module>"
              "</downstream_modules>");
}

TEST_F(Aggregation, ElementWithoutBossReceiveIsLoggedAtDebug) {
    AggregationPanel* page = add_page<AggregationPanel>("aggr1");
    base_test::CapturedLog log(*page->logger);
    ElementTree tree =
        ElementTree::parse_text("<module type=\"aggr\"><name>aggr1</name><boss_receive/></module>");
    page->init(tree.root());
    EXPECT_FALSE(page->boss_receive);  // a child without text holds no name
    // Here the child is missing altogether, and that is the case whose debug message is checked.
    ElementTree none = ElementTree::parse_text("<module type=\"aggr\"><name>aggr2</name></module>");
    AggregationPanel* other = add_page<AggregationPanel>("aggr2");
    base_test::CapturedLog other_log(*other->logger);
    other->init(none.root());
    EXPECT_NE(other_log.text().find("DEBUG No boss receive in provided xml."), std::string::npos);
}

TEST_F(Aggregation, LabelOfAVanishedPageIsAClearError) {
    receive("rcv1", "North");
    AggregationPanel* page = read_xml("aggr1", "");
    // The box keeps its value when the page goes, so the label North then leads to no module.
    page->boss_box().SetValue("North");
    modules->DeletePage(0);
    try {
        // Writing must throw, since no module name can be found for the label, and the message has
        // to quote that label.
        xml(page);
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("North"), std::string::npos) << e.what();
    }
}

TEST_F(Aggregation, Form5DisablesTheBoxAndNeverWritesIt) {
    // The version is set before either page is built, so both are made and read under form 5.
    config::zelvo_i_version = 5;
    receive("rcv1", "North");
    AggregationPanel* page = add_page<AggregationPanel>("aggr1");
    // The table names rcv1, but the name is neither shown nor written back. The key extra has no
    // control and is kept; fuzziness is missing from the table and stays missing from the output.
    page->init(TOMLTable{{"matching_timeout", 1.5}, {"boss_receive", "rcv1"}, {"extra", 3}}, {});
    EXPECT_FALSE(page->boss_box().IsEnabled());
    EXPECT_EQ(page->boss_box().GetValue(), "");
    EXPECT_TRUE(listed(page).empty());
    EXPECT_EQ(entries(page->to_toml()), "extra=3 matching_timeout=<float>");
    // The entries text shows a float only as a placeholder, so the number is compared on its own.
    EXPECT_EQ(page->to_toml().find("matching_timeout")->as_float(), 1.5);
}

TEST_F(Aggregation, EmptiedTimeoutIsValidAndLeftOut) {
    AggregationPanel* page = add_page<AggregationPanel>("aggr1");
    page->init();
    // An empty number field counts as valid, so it stays white, and its setting vanishes from both
    // forms and does not fall back to the default 1.
    set_text(page, "matching_timeout", "");
    EXPECT_EQ(control(page, "matching_timeout")->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(entries(page->to_toml()), "fuzziness=0");
    EXPECT_EQ(xml(page), "<fuzziness>0</fuzziness>");
}

}  // namespace
}  // namespace module_pages_test
