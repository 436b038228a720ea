// The real pages with stored values their drop-downs cannot show, loaded, saved and loaded
// again in both forms; and the box a form-5 save shows for filter rules a set cannot hold.
#include <wx/combobox.h>

#include "documents_fixture.h"
#include "helpers/conf_archive.h"
#include "modules/output.h"

namespace documents_test {
namespace {

namespace ca = helpers::conf_archive;

// Takes stored values that a page's drop-down has no entry for through a load, a save and a second
// load, and checks the value in the saved file and again on the reloaded pages. Real pages are
// kept because the value has to survive inside the page itself. Files are written to and read from
// the temporary folder held by the fixture, and the form under test comes from the global version
// number, which each test sets before its first load or save.
class UnshownValues : public DocumentsFixture {
  protected:
    void SetUp() override {
        // Has to stand before the base SetUp runs, which would otherwise work with the value the
        // member had until then.
        keep_real_pages = true;
        DocumentsFixture::SetUp();
    }
    // Entries go into the archive in the order given, which is why they come as a vector of pairs
    // and not as a map.
    std::filesystem::path archive(const std::string& name,
                                  const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<ca::Entry> list;
        for (const auto& [entry, bytes] : entries) list.push_back({entry, bytes});
        const auto path = dir / name;
        ovu_test::write_file(path, ca::archive_bytes(list, 1'700'000'000));
        return path;
    }
    // Gives the text the user sees, not the value the page holds. The key doubles as the window's
    // name below the page.
    std::string shown(const std::string& module, const std::string& key) {
        return from_wx(shared_ui::require_window<wxComboBox>(&page(module), key).GetValue());
    }
    ovu_test::TempDir dir;
};

// One stored value per page: module, key, the value as stored. The aggregation names modules
// whose names are digits only: one that exists (the receive module "7", labelled Seven) and one
// that does not.
struct Stored {
    // The key is used both as the element's name in the file and, for the aggregations, as the
    // drop-down's window name, so it has to match both.
    std::string module, key, value;
};

TEST_F(UnshownValues, FormFourValuesComeBackAsTheyWereStored) {
    config::zelvo_i_version = 4;
    const std::vector<Stored> stored = {
        {"alarm1", "reset_engine_on_traffic_timeout", "3"},
        {"alarm2", "protocol", "5"},
        {"can1", "relevant_for_listeners", "9"},
        {"qtu1", "relevant_for_listeners", "4"},
        {"aggr1", "boss_receive", "7"},
        {"aggr2", "boss_receive", "8"},
    };
    // Looked up with at(), which throws for a missing name: a new row in the table above needs its
    // kind here too.
    const std::map<std::string, std::string> kinds = {{"alarm1", "lrm"}, {"alarm2", "lrm"},
                                                      {"can1", "can"},   {"qtu1", "qtu"},
                                                      {"aggr1", "aggr"}, {"aggr2", "aggr"}};
    std::string modules_text =
        "<module type=\"rcv\"><name label=\"Seven\">7</name><typ>comark</typ></module>";
    // The first row becomes a module of type lrm named alarm1 whose
    // reset_engine_on_traffic_timeout element holds 3. Values are pasted in unescaped, so a row
    // must not hold characters that XML reserves.
    for (const Stored& s : stored)
        modules_text += "<module type=\"" + kinds.at(s.module) + "\"><name>" + s.module +
                        "</name><" + s.key + ">" + s.value + "</" + s.key + "></module>";
    ovu_test::write_file(dir / "stored.xml", "<conf><sites_path>S</sites_path><modules>" +
                                                 modules_text + "</modules></conf>");

    load(dir / "stored.xml");
    // The streamed text is evaluated only when the assertion fails, that is when there is a
    // message, so index 0 exists whenever it is read.
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const std::vector<std::string> names = {"7",    "alarm1", "alarm2", "can1",
                                            "qtu1", "aggr1",  "aggr2"};
    ASSERT_EQ(page_names(), names);
    // The drop-down shows the label of module 7. No page is called 8, so aggr2 shows nothing, yet
    // its 8 must still be in the saved file.
    EXPECT_EQ(shown("aggr1", "boss_receive"), "Seven");
    EXPECT_EQ(shown("aggr2", "boss_receive"), "");

    save(dir / "saved.xml");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const auto saved = ElementTree::parse_file((dir / "saved.xml").string());
    // Keyed by module name so that the check does not depend on the order of the saved modules.
    // One without a name would land under the empty key.
    std::map<std::string, Element> written;
    for (const Element& module : saved.root().find(consts::X_MODULES).children())
        written[module.findtext(consts::X0_NAME).value_or("")] = module;
    for (const Stored& s : stored) {
        // Asked first because operator[] would insert an empty element for a missing module and
        // blur the reason for the failure.
        ASSERT_TRUE(written.contains(s.module)) << s.module;
        // findtext gives an optional, and an empty one equals no string, so a dropped element
        // fails here just as a changed value does.
        EXPECT_EQ(written[s.module].findtext(s.key), s.value) << s.module;
    }

    load(dir / "saved.xml");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    ASSERT_EQ(page_names(), names);
    for (const Stored& s : stored) {
        // A fresh tree for each row, so a key written by an earlier page cannot answer for this
        // one.
        ElementTree tree(consts::X_MODULE);
        page(s.module).to_xml(tree.root());
        EXPECT_EQ(tree.root().findtext(s.key), s.value) << s.module;
    }

    // The user's choice is written from then on.
    auto& reset =
        shared_ui::require_window<wxComboBox>(&page("alarm1"), "reset_engine_on_traffic_timeout");
    // SetSelection sends no event in wxWidgets, so the combobox event is built and processed by
    // hand, as if the user had picked the entry. The page must now write 2 in place of the stored
    // 3.
    reset.SetSelection(2);
    wxCommandEvent chosen(wxEVT_COMBOBOX, reset.GetId());
    chosen.SetEventObject(&reset);
    reset.GetEventHandler()->ProcessEvent(chosen);
    ElementTree tree(consts::X_MODULE);
    page("alarm1").to_xml(tree.root());
    EXPECT_EQ(tree.root().findtext("reset_engine_on_traffic_timeout"), "2");
}

TEST_F(UnshownValues, FormFiveValuesComeBackAsTheyWereStored) {
    config::zelvo_i_version = 5;
    // The stored numbers are of two types: 7 is an integer, 1.5 a float. The aggregation and
    // output documents add pages to the set but have no row in the table of checked values.
    const auto path =
        archive("stored.zip",
                {{"global.toml", "[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\nsites_path = \"S\"\n"},
                 {"acquisition.toml", "[7]\ntype = \"comark\"\nlabel = \"Seven\"\n"},
                 {"alarm.toml",
                  "[alarm1]\nreset_engine_on_traffic_timeout = 7\n"
                  "[alarm2]\nreset_engine_on_traffic_timeout = 1.5\n[alarm3]\nprotocol = 5\n"},
                 {"can.toml", "[can1]\nrelevant_for_listeners = 9\n"},
                 {"aggregation.toml", "[aggr1]\nboss_receive = \"7\"\n"},
                 {"output.toml", "[out1]\nport = 8170\n"}});
    // conf is the document's name without the .toml ending. The value keeps its TOML type, so an
    // integer that came back as a string would be noticed.
    struct Value {
        std::string conf, module, key;
        toml::Value value;
    };
    const std::vector<Value> stored = {
        {"alarm", "alarm1", "reset_engine_on_traffic_timeout", toml::Value(7)},
        {"alarm", "alarm2", "reset_engine_on_traffic_timeout", toml::Value(1.5)},
        {"alarm", "alarm3", "protocol", toml::Value(5)},
        {"can", "can1", "relevant_for_listeners", toml::Value(9)},
    };
    const std::vector<std::string> names = {"7",    "alarm1", "alarm2", "alarm3",
                                            "can1", "aggr1",  "out1"};

    load(path);
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    ASSERT_EQ(page_names(), names);

    save(dir / "saved.zip");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const auto saved = ca::read_archive((dir / "saved.zip").string()).documents;
    for (const Value& s : stored) {
        SCOPED_TRACE(s.module);
        // Points into saved, which lives to the end of the test. It stays null when the set lacks
        // the document, and the assertion below then stops the test before it is used.
        const icm::TOMLDocument* document = nullptr;
        for (const auto& [conf, d] : saved)
            if (conf == s.conf) document = &d;
        ASSERT_NE(document, nullptr);
        const toml::Value* written = document->at(s.module).as_table().find(s.key);
        ASSERT_NE(written, nullptr);
        // Both sides are compared as they would be written to a file.
        EXPECT_EQ(toml::write_value(*written), toml::write_value(s.value));
    }

    load(dir / "saved.zip");
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    ASSERT_EQ(page_names(), names);
    for (const Value& s : stored) {
        // The table is kept in a variable because find returns a pointer into it, which would
        // dangle if the table were a temporary.
        const TOMLTable table = page(s.module).to_toml();
        const toml::Value* written = table.find(s.key);
        ASSERT_NE(written, nullptr) << s.module;
        EXPECT_EQ(toml::write_value(*written), toml::write_value(s.value)) << s.module;
    }
}

// A configuration set holds no filter rules: a form-5 save says once, before anything is
// written, which output modules have rules that stay out, and saves all the same.
TEST_F(UnshownValues, FormFiveSaveNamesTheOutputModulesWhoseRulesStayOut) {
    config::zelvo_i_version = 5;
    add("out", "out1", "Main_out");
    add("out", "out2");
    add("out", "out3");
    // out2 gets no rule, so its absence from the box shows that output modules are picked by their
    // rules and not merely by their kind.
    for (const char* name : {"out1", "out3"}) {
        auto& output = dynamic_cast<modules::output::OutputPanel&>(page(name));
        shared_ui::require_window<wxTextCtrl>(&output, consts::FILTER_ENTRY).SetValue("anpr");
        output.add_rule();
    }
    // Adding rules must not have shown a box of its own, or index 0 below would be the wrong one.
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);

    save(dir / "set.zip");
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages[0].caption, "Filter rules left out");
    // A page whose label differs from its name appears as label and name in brackets, one without
    // a label of its own by name alone.
    EXPECT_EQ(dialogs->messages[0].message,
              "A configuration set holds no filter rules, so the filter rules of these output "
              "modules are left out of the saved file:\n\nMain_out (out1)\nout3");
    EXPECT_TRUE(dialogs->messages[0].style & wxICON_WARNING);
    EXPECT_EQ(boxes("Filter rules left out"), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "set.zip"));  // the save goes on

    // Without rules, and in form 4, there is nothing to tell.
    for (const char* name : {"out1", "out3"})
        modules::output::clear_rules(dynamic_cast<modules::output::OutputPanel&>(page(name)));
    // Recorded boxes pile up, so the one from the first save has to go before counting again.
    dialogs->messages.clear();
    save(dir / "again.zip");
    EXPECT_EQ(boxes("Filter rules left out"), 0u);
    // The form is switched with the same pages open. out2 now has a rule, so the missing box is
    // owed to form 4 and not to a lack of rules.
    config::zelvo_i_version = 4;
    auto& output = dynamic_cast<modules::output::OutputPanel&>(page("out2"));
    shared_ui::require_window<wxTextCtrl>(&output, consts::FILTER_ENTRY).SetValue("anpr");
    output.add_rule();
    save(dir / "conf.xml");
    EXPECT_EQ(boxes("Filter rules left out"), 0u);
}

}  // namespace
}  // namespace documents_test
