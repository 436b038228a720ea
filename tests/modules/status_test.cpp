// The status page on the real main window: layout per form, the one-page-saves-to-disk rule and
// the interval key of the module table.
#include "modules/status.h"

#include "module_pages_fixture.h"

namespace module_pages_test {
namespace {

using modules::status::StatusPanel;

// Drives real StatusPanel pages in the main window and checks their widgets, message dialogs and
// written XML or TOML. Helpers add a page and fill it from defaults or from XML; tests then click
// or type and compare the result. Pages stay in the shared modules notebook and affect one
// another, so the order in which they are added and clicked matters. The global
// config::zelvo_i_version selects the form; tests that leave it alone expect form 4.
class Status : public ModulePages {
  protected:
    // Init without arguments fills in defaults. It looks at the pages already present to decide
    // Save to disk, so calling this helper earlier or later can change the box.
    StatusPanel* added(const std::string& name) {
        StatusPanel* page = add_page<StatusPanel>(name);
        page->init();
        return page;
    }
    // The children string is pasted in unescaped, so it must already be well-formed XML. The tree
    // is local and is gone once the helper returns.
    StatusPanel* read_xml(const std::string& name, const std::string& children) {
        StatusPanel* page = add_page<StatusPanel>(name);
        ElementTree tree = ElementTree::parse_text("<module type=\"stat\"><name>" + name +
                                                   "</name>" + children + "</module>");
        page->init(tree.root());
        return page;
    }
    wxCheckBox* save(StatusPanel* page) {
        return control<wxCheckBox>(page, consts::X0_SAVE_CURR_TO_DISK);
    }
};

TEST_F(Status, ConstructionPerForm) {
    for (int form : {4, 5}) {
        // Set before the page is built, because the interval key is checked straight after
        // construction: form 4 gives time_interval, form 5 gives interval.
        config::zelvo_i_version = form;
        const std::string key = form == 4 ? "time_interval" : "interval";
        StatusPanel* page = add_page<StatusPanel>("stat" + std::to_string(form));
        EXPECT_EQ(page->interval_key(), key);
        EXPECT_EQ(box_captions(page),
                  (std::vector<std::string>{"Connection", "Storing", "Interval"}));
        EXPECT_EQ(box_controls(page, "Connection"),
                  (std::vector<std::string>{"host", "url", "protocol"}));
        EXPECT_EQ(box_controls(page, "Storing"),
                  (std::vector<std::string>{"ntp_conf_path", "ovpn_path", "save_curr_to_disk"}));
        EXPECT_EQ(box_controls(page, "Interval"), std::vector<std::string>{key});
        EXPECT_EQ(caption(page, key), "Time interval (s):");
        // Before init: empty boxes, no protocol, Save to disk unticked.
        for (const char* k : {"host", "url", "ntp_conf_path", "ovpn_path"}) {
            EXPECT_EQ(text(page, k), "") << k;
        }
        EXPECT_EQ(text(page, key), "");
        EXPECT_EQ(control<wxComboBox>(page, "protocol")->GetSelection(), wxNOT_FOUND);
        EXPECT_FALSE(save(page)->GetValue());
    }
    // Page 0 is stat4, the first one the loop added. It keeps its time_interval control although
    // the global form is 5 by now, which is why the table below uses that key.
    StatusPanel* page =
        modules->GetPageCount() > 0 ? static_cast<StatusPanel*>(modules->GetPage(0)) : nullptr;
    ASSERT_NE(page, nullptr);
    struct Row {
        std::string key, caption, tip;
    };
    const std::vector<Row> rows = {
        {"host", "Host:",
         "Host to which status information is being sent. If the default value isn't "
         "working,please consult documentation."},
        {"url", "URL:",
         "Url on the host. Corresponds to older software and should be changed if using newer "
         "one."},
        {"protocol", "Protocol:", ""},
        {"ntp_conf_path", "NTP conf path:", "Path where NTP config is stored."},
        {"ovpn_path", "OVPN path:", "Path to Open VPN exe. Leave it empty to use system default."},
        {"save_curr_to_disk", "Save to disk:", ""},
        {"time_interval", "Time interval (s):", "Interval at which to send out status reports."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(caption(page, row.key), row.caption) << row.key;
        EXPECT_EQ(tip(page, row.key), row.tip) << row.key;
    }
    auto* protocol = control<wxComboBox>(page, "protocol");
    EXPECT_TRUE(protocol->HasFlag(wxCB_READONLY));
    // The count is asserted first because GetString needs a valid index.
    ASSERT_EQ(protocol->GetCount(), 2u);
    EXPECT_EQ(protocol->GetString(0), "http");
    EXPECT_EQ(protocol->GetString(1), "https");
    // The defaults hold both interval keys whatever the form. The empty paths are listed here too,
    // though written output leaves them out.
    EXPECT_EQ(entries(page->defaults),
              "host=\"10.8.0.1\" url=\"/v1/agent/systems/register\" protocol=\"http\" "
              "time_interval=\"600\" interval=\"600\" ntp_conf_path=\"\" ovpn_path=\"\" "
              "save_curr_to_disk=\"1\"");
}

TEST_F(Status, SaveToDiskDefaultLooksAtTheOtherPages) {
    // With no other page saving, the first page starts ticked; the second finds it ticked and
    // starts unticked.
    StatusPanel* first = added("status_1");
    StatusPanel* second = added("status_2");
    EXPECT_TRUE(save(first)->GetValue());
    EXPECT_FALSE(save(second)->GetValue());
    // Frees the setting before the third page is added, so that page defaults to ticked. The
    // second stays unticked: defaults are worked out at init and not revisited.
    click(save(first), false);
    StatusPanel* third = added("status_3");
    EXPECT_TRUE(save(third)->GetValue());
    EXPECT_FALSE(save(second)->GetValue());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Status, OnlyOnePageMaySaveToDisk) {
    StatusPanel* first = added("status_1");
    StatusPanel* second = added("status_2");
    // The click is refused: the box goes back to unticked and the message names the page that
    // holds the setting.
    click(save(second), true);
    EXPECT_FALSE(save(second)->GetValue());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "Saving to disk is already enabled in status_1!");
    EXPECT_EQ(dialogs->messages[0].caption, "Can't set saving to disk");
    EXPECT_EQ(dialogs->messages[0].style, wxICON_ERROR);

    click(save(first), false);
    click(save(second), true);  // nobody else saves now
    EXPECT_TRUE(save(second)->GetValue());
    // Messages accumulate over the test, so a count still at 1 means the second attempt raised
    // none.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(Status, LoadedPagesKeepTheirOwnBoxAndUntickingStillChecks) {
    // A value read from XML is taken as it stands, so three pages can be ticked at once without a
    // message.
    StatusPanel* a = read_xml("stat1", "<save_curr_to_disk>1</save_curr_to_disk>");
    StatusPanel* b = read_xml("stat2", "<save_curr_to_disk>1</save_curr_to_disk>");
    StatusPanel* c = read_xml("stat3", "<save_curr_to_disk>1</save_curr_to_disk>");
    EXPECT_TRUE(save(a)->GetValue());
    EXPECT_TRUE(save(b)->GetValue());
    EXPECT_TRUE(save(c)->GetValue());
    EXPECT_TRUE(dialogs->messages.empty());
    click(save(c), false);  // unticking while stat1 saves: the message names it
    EXPECT_FALSE(save(c)->GetValue());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // Both stat1 and stat2 are still ticked; the message names the earlier page.
    EXPECT_EQ(dialogs->messages[0].message, "Saving to disk is already enabled in stat1!");
}

TEST_F(Status, Form4ElementInLayoutOrder) {
    StatusPanel* page = added("stat1");
    // Empty paths produce no element. The order follows the layout, not the defaults table, where
    // the interval comes before the paths.
    EXPECT_EQ(written_xml(*page, "stat"),
              "<host>10.8.0.1</host><url>/v1/agent/systems/register</url>"
              "<protocol>http</protocol><save_curr_to_disk>1</save_curr_to_disk>"
              "<time_interval>600</time_interval>");
    set_text(page, "ntp_conf_path", "/etc/ntp.conf");
    click(save(page), false);
    // The typed path appears between protocol and the check box, ovpn_path is still absent, and an
    // unticked box is written as 0 rather than dropped.
    EXPECT_EQ(written_xml(*page, "stat"),
              "<host>10.8.0.1</host><url>/v1/agent/systems/register</url>"
              "<protocol>http</protocol><ntp_conf_path>/etc/ntp.conf</ntp_conf_path>"
              "<save_curr_to_disk>0</save_curr_to_disk><time_interval>600</time_interval>");
}

TEST_F(Status, IntervalKeyOfTheModuleTable) {
    // Built in form 4, written as a set: interval, never time_interval.
    StatusPanel* v4 = added("stat1");
    EXPECT_EQ(entries(v4->to_toml()),
              "host=\"10.8.0.1\" url=\"/v1/agent/systems/register\" protocol=\"http\" "
              "save_curr_to_disk=true interval=600");
    // ... and a kept interval takes the box's value in its place.
    StatusPanel* kept_interval = add_page<StatusPanel>("stat2");
    // The form 4 box shows time_interval, 300, which replaces the 5 under interval while
    // time_interval itself is dropped. Defaults are not merged in, hence the empty protocol and
    // the missing host and url.
    kept_interval->init(TOMLTable{{"interval", 5}, {"time_interval", 300}}, {});
    EXPECT_EQ(entries(kept_interval->to_toml()),
              "interval=300 protocol=\"\" save_curr_to_disk=false");

    config::zelvo_i_version = 5;
    // The default table of a lone new form-5 page.
    modules->DeleteAllPages();
    // Deleting the pages removed the ticked stat1, so this one defaults to saving. The earlier
    // page pointers must not be used from here on.
    StatusPanel* v5 = added("stat3");
    EXPECT_EQ(entries(v5->to_toml()),
              "host=\"10.8.0.1\" url=\"/v1/agent/systems/register\" protocol=\"http\" "
              "save_curr_to_disk=true interval=600");
    // A kept time_interval never overrides a typed interval, and fills an empty one.
    StatusPanel* read = add_page<StatusPanel>("stat4");
    read->init(TOMLTable{{"time_interval", 900}, {"interval", 60}, {"protocol", "https"}}, {});
    EXPECT_EQ(entries(read->to_toml()), "protocol=\"https\" save_curr_to_disk=false interval=60");
    // The loaded time_interval survives in the page, so emptying the box makes 900 the written
    // value instead of 60.
    set_text(read, "interval", "");
    EXPECT_EQ(entries(read->to_toml()), "protocol=\"https\" save_curr_to_disk=false interval=900");
}

TEST_F(Status, TextKeysAreWrittenAsTyped) {
    config::zelvo_i_version = 5;
    StatusPanel* page = added("stat1");
    // These values look like numbers but must stay quoted strings; converting them would turn 0123
    // into 123 or 1e3 into 1000.
    set_text(page, "host", "0123");
    set_text(page, "url", "1e3");
    set_text(page, "ntp_conf_path", "12,34");
    set_text(page, "ovpn_path", "5");
    // The interval is the exception: it is written as a decimal integer, so the leading zero
    // disappears and 0123 becomes 123, not octal 83.
    set_text(page, "interval", "0123");
    EXPECT_EQ(entries(page->to_toml()),
              "host=\"0123\" url=\"1e3\" protocol=\"http\" ntp_conf_path=\"12,34\" "
              "ovpn_path=\"5\" save_curr_to_disk=true interval=123");
}

TEST_F(Status, ValidatorsColourOnly) {
    StatusPanel* page = added("stat1");
    // An empty host is marked red, whereas an empty interval below is accepted.
    set_text(page, "host", "");
    EXPECT_EQ(control(page, "host")->GetBackgroundColour(), *wxRED);
    set_text(page, "time_interval", "");
    EXPECT_EQ(control(page, "time_interval")->GetBackgroundColour(), *wxWHITE);
    // The interval takes whole numbers, so a fraction turns the box red.
    set_text(page, "time_interval", "1.5");
    EXPECT_EQ(control(page, "time_interval")->GetBackgroundColour(), *wxRED);
    set_text(page, "url", "anything at all");
    EXPECT_EQ(control(page, "url")->GetBackgroundColour(), *wxWHITE);
}

}  // namespace
}  // namespace module_pages_test
