// The QTU, fuel cell and Papago pages on the real main window, and the registry's page classes.
#include "device_pages_fixture.h"
#include "modules/alarm.h"
#include "modules/can.h"
#include "modules/efoy.h"
#include "modules/papago.h"
#include "modules/qtu.h"

namespace device_pages_test {
namespace {

using modules::efoy::EfoyPanel;
using modules::papago::PapagoPanel;
using modules::qtu::QTUPanel;

// Checks how the settings pages of several module kinds show their controls, load stored settings
// and write them back as XML children and as a module table. The three page helpers share one
// path: add_page constructs the page on the fixture's notebook and starts recording its logger,
// then init loads a document element, a table or the defaults of a new module. Tests then change
// controls through the fixture's type, click, choose and set_time, and compare the output of
// to_xml and to_toml. The last two tests skip add_page and get their pages from the window's
// registry by kind.
class DevicePages : public DevicePageTest {
  protected:
    // Loads a page from XML. The children are wrapped in a module element of this kind, and that
    // tree is a temporary which ends with the init statement, so whatever the page writes back
    // later must have been copied during init.
    template <class Page>
    Page* page_from(const std::string& kind, const std::string& children) {
        auto* page = add_page<Page>(kind + "1");
        page->init(element(kind, children).root());
        return page;
    }
    // Loads a page from a module table; overload resolution picks this form when the second
    // argument is a TOMLTable and not a string. Pages of one kind made in the same test share the
    // name kind + "1", which is harmless here because controls are looked up inside the given
    // page.
    template <class Page>
    Page* page_from(const std::string& kind, const TOMLTable& data) {
        auto* page = add_page<Page>(kind + "1");
        page->init(data, {});
        return page;
    }
    // Makes the page of a new module: init without arguments, so the controls show the defaults
    // and not stored values.
    template <class Page>
    Page* new_page(const std::string& kind) {
        auto* page = add_page<Page>(kind + "1");
        page->init();
        return page;
    }
    static std::string combo_of(wxWindow* page, const std::string& key) {
        return from_wx(control<wxComboBox>(page, key)->GetValue());
    }
    static bool ticked(wxWindow* page, const std::string& key) {
        return control<wxCheckBox>(page, key)->GetValue();
    }
};

// Tool tips expected on more than one page. Row compares whole strings, so a change of wording on
// a page has to be repeated here exactly.
constexpr char LEAVE_DEFAULT[] = "Leave default unless you have a good reason not to.";
constexpr char LOCALHOST_TIP[] =
    "We're sending data to ZeLVO-E which runs on the same system as ZeLVO-I, so address is "
    "localhost.";

// ---------------------------------------------------------------- QTU

TEST_F(DevicePages, QtuNewPageShowsItsTableAndWritesEightChildren) {
    auto* page = new_page<QTUPanel>(consts::MOD_QTU);
    // Rows come in creation order. For a combo box the shown value is the current text followed by
    // the items, so "tu|t|tu|u|none" means that "tu" is selected out of t, tu, u and none.
    EXPECT_EQ(
        rows(page),
        (std::vector<Row>{
            {"interval", "Polling interval (s):", "Indicates how often we request data.", "30"},
            {"udp_ip", "Ip:", LOCALHOST_TIP, "127.0.0.1"},
            {"udp_port", "Port:", LEAVE_DEFAULT, "9000"},
            {"vpn_host", "Host ip:",
             "Used to ensure that the LED light indicating that system is in VPN reflects "
             "actual state.",
             "10.8.0.1"},
            {"vpn_port", "Host port:", LEAVE_DEFAULT, "80"},
            {"serial_port", "Port:", LEAVE_DEFAULT, "COM1"},
            {"baud", "Baud rate:", LEAVE_DEFAULT, "115200"},
            {"relevant_for_listeners", "Send the following:", "", "tu|t|tu|u|none"},
        }));
    // box_order follows the sizer of the page's first row, while rows() follows the creation order
    // of the windows, so this catches a box laid out in the wrong place even when the rows match.
    EXPECT_EQ(box_order(page),
              (std::vector<std::string>{"General", "UDP", "VPN", "Serial", "Send"}));
    EXPECT_EQ(children_of(page),
              "<interval>30</interval><udp_ip>127.0.0.1</udp_ip><udp_port>9000</udp_port>"
              "<vpn_host>10.8.0.1</vpn_host><vpn_port>80</vpn_port>"
              "<serial_port>COM1</serial_port><baud>115200</baud>"
              "<relevant_for_listeners>tu</relevant_for_listeners>");
    // The table carries types that the XML text cannot: interval, both ports and baud are written
    // as numbers, addresses and the serial port as quoted text.
    EXPECT_EQ(toml_of(page),
              "interval = 30\nudp_ip = \"127.0.0.1\"\nudp_port = 9000\nvpn_host = \"10.8.0.1\"\n"
              "vpn_port = 80\nserial_port = \"COM1\"\nbaud = 115200\n"
              "relevant_for_listeners = \"tu\"\n");
}

TEST_F(DevicePages, QtuReadsItsCombosFieldsAndKeptChildren) {
    // Stored text on the left, selected item on the right. Empty means "none"; a digit is a
    // position in t, tu, u, none, so 0 gives "t" and 3 gives "none"; letters match in another
    // order ("ut") or case ("U").
    const std::pair<std::string, std::string> combos[] = {
        {"<relevant_for_listeners/>", "none"},
        {"<relevant_for_listeners>0</relevant_for_listeners>", "t"},
        {"<relevant_for_listeners>3</relevant_for_listeners>", "none"},
        {"<relevant_for_listeners>ut</relevant_for_listeners>", "tu"},
        {"<relevant_for_listeners>U</relevant_for_listeners>", "u"},
    };
    for (const auto& [xml, shown] : combos) {
        auto* page = page_from<QTUPanel>(consts::MOD_QTU, xml);
        EXPECT_EQ(combo_of(page, "relevant_for_listeners"), shown) << xml;
    }
    // "none" is a word for the user only: it is written as an empty element, and loading that
    // element must select "none" again.
    auto* page = new_page<QTUPanel>(consts::MOD_QTU);
    choose(page, "relevant_for_listeners", "none");
    EXPECT_NE(children_of(page).find("<relevant_for_listeners/>"), std::string::npos);
    EXPECT_EQ(
        combo_of(page_from<QTUPanel>(consts::MOD_QTU, children_of(page)), "relevant_for_listeners"),
        "none");

    // A mixed document: empty elements, a child the page has no control for (vpn_ping_num), links
    // to downstream modules, and values that look like numbers. It leaves out vpn_port and
    // relevant_for_listeners on purpose.
    page = page_from<QTUPanel>(consts::MOD_QTU,
                               "<baud/><udp_ip/><vpn_ping_num>3</vpn_ping_num><serial_port>1"
                               "</serial_port><vpn_host>0123</vpn_host><udp_port>9000</udp_port>"
                               "<downstream_modules><downstream_module>x</downstream_module>"
                               "</downstream_modules>");
    EXPECT_EQ(text_of(page, "baud"), "");
    // Baud may be blank, so it stays white. The UDP address is required, so its empty element
    // turns the field red.
    EXPECT_TRUE(is_white(control<>(page, "baud")));
    EXPECT_TRUE(is_red(control<>(page, "udp_ip")));
    EXPECT_TRUE(is_red(control<>(page, "vpn_port")));  // absent from the document
    const std::string xml = children_of(page);
    // An empty field is left out entirely and not written as an empty element; the missing "/" or
    // ">" in the search text makes it cover both spellings.
    EXPECT_EQ(xml.find("<baud"), std::string::npos);
    // Fixes the order of the output: settings first, then the downstream links, then children
    // without a control, although vpn_ping_num stood before the links in the input. The combo is
    // written as an empty element even though the document had none.
    EXPECT_NE(xml.find("<relevant_for_listeners/><downstream_modules><downstream_module>x"
                       "</downstream_module></downstream_modules><vpn_ping_num>3</vpn_ping_num>"),
              std::string::npos)
        << xml;
    const TOMLTable written = page->to_toml();
    // Both values would pass as numbers. As text, the port stays "1" and the host keeps its
    // leading zero.
    EXPECT_TRUE(written.at("serial_port") == toml::Value("1"));
    EXPECT_TRUE(written.at("vpn_host") == toml::Value("0123"));
}

// ---------------------------------------------------------------- fuel cell

TEST_F(DevicePages, EfoyNewPageShowsItsTableAndWritesInOrder) {
    auto* page = new_page<EfoyPanel>(consts::MOD_EFOY);
    EXPECT_EQ(rows(page),
              (std::vector<Row>{
                  {"host", "Host:", "IP of the device we're getting data from.", "192.168.1.30"},
                  {"port", "Port:", "Port on which data is accessible.", "10001"},
                  {"save_to_disk", "Save to disk:",
                   "If checked, data will be saved to "
                   "ext/fuel/efoy.",
                   "ticked"},
              }));
    EXPECT_EQ(box_order(page), (std::vector<std::string>{"Connection", "Saving"}));
    // The switch has a different form in each output: 1 in the XML, the boolean true in the table.
    EXPECT_EQ(children_of(page),
              "<host>192.168.1.30</host><port>10001</port><save_to_disk>1</save_to_disk>");
    EXPECT_EQ(toml_of(page), "host = \"192.168.1.30\"\nport = 10001\nsave_to_disk = true\n");
}

TEST_F(DevicePages, EfoyChecksAddressAndPortAndReadsTheSwitch) {
    auto* page = new_page<EfoyPanel>(consts::MOD_EFOY);
    // Each pair holds the typed text and whether the field must turn red: 300 is above 255,
    // "1.2.3" has only three parts, and an empty host is refused. The valid address stands last
    // because it stays in the field for the XML check below.
    const std::pair<std::string, bool> hosts[] = {
        {"1.2.3.300", true}, {"1.2.3", true}, {"", true}, {"10.0.0.1", false}};
    for (const auto& [text, red] : hosts) {
        type(page, "host", text);
        EXPECT_EQ(is_red(control<>(page, "host")), red) << text;
    }
    // Both ends of the range, 0 and 65535, are accepted; 70000 is too large and "80a" is not a
    // number. The empty text stands last so that the port is blank when the XML is read.
    const std::pair<std::string, bool> ports[] = {
        {"70000", true}, {"80a", true}, {"0", false}, {"65535", false}, {"", true}};
    for (const auto& [text, red] : ports) {
        type(page, "port", text);
        EXPECT_EQ(is_red(control<>(page, "port")), red) << text;
    }
    EXPECT_EQ(children_of(page), "<host>10.0.0.1</host><save_to_disk>1</save_to_disk>");

    const std::pair<std::string, bool> switches[] = {
        {"<save_to_disk>0</save_to_disk>", false},
        {"<save_to_disk/>", false},
        {"<save_to_disk>yes</save_to_disk>", true},
    };
    for (const auto& [xml, on] : switches) {
        EXPECT_EQ(ticked(page_from<EfoyPanel>(consts::MOD_EFOY, xml), "save_to_disk"), on) << xml;
    }
    // The table has no port and a host that is not a valid address. The host is still written back
    // as the same text, so loading and saving does not alter a value the check refuses.
    auto* loaded = page_from<EfoyPanel>(consts::MOD_EFOY, table("save_to_disk = false\n"
                                                                "host = \"0123\"\n"));
    EXPECT_FALSE(ticked(loaded, "save_to_disk"));
    EXPECT_TRUE(is_red(control<>(loaded, "port")));  // absent: red from the start
    EXPECT_EQ(toml_of(loaded), "host = \"0123\"\nsave_to_disk = false\n");

    // A host element without text empties the field with the warning; a child without a
    // control survives after the links.
    loaded = page_from<EfoyPanel>(consts::MOD_EFOY,
                                  "<host second_glance=\"y\"/><other>1</other><downstream_modules>"
                                  "<downstream_module>a</downstream_module></downstream_modules>");
    EXPECT_EQ(text_of(loaded, "host"), "");
    // The warning is logged during init. It can be found here because add_page attaches the
    // capture to the page's logger before init runs.
    EXPECT_GE(logged("Empty value set to window host: None."), 0);
    // A document without save_to_disk loads as off and is written as 0, while a new page starts
    // ticked. The empty host and the absent port are not written.
    EXPECT_EQ(children_of(loaded),
              "<save_to_disk>0</save_to_disk><downstream_modules><downstream_module>a"
              "</downstream_module></downstream_modules><other>1</other>");
}

// A stored switch is off only for "0", an empty text, false or zero. Every other text turns it
// on, the words "false", "no" and "off" included, and it is written back as on: files the
// service wrote rely on that reading.
TEST_F(DevicePages, SwitchesAreOffOnlyForZeroOrEmpty) {
    struct Case {
        std::string stored;
        bool on;
    };
    // Words such as "false", "no" and "off" are here to keep anyone from adding a friendlier
    // parser: they must load as on.
    const Case cases[] = {{"0", false}, {"", false},   {"false", true}, {"False", true},
                          {"no", true}, {"off", true}, {"1", true},     {"t", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto* efoy =
            page_from<EfoyPanel>(consts::MOD_EFOY, "<save_to_disk>" + c.stored + "</save_to_disk>");
        EXPECT_EQ(ticked(efoy, "save_to_disk"), c.on);
        // The stored word is not preserved. "off" loads as on and comes back as 1, and an empty
        // text comes back as 0.
        EXPECT_NE(children_of(efoy).find(std::string("<save_to_disk>") + (c.on ? "1" : "0") +
                                         "</save_to_disk>"),
                  std::string::npos);
        // Here the table holds the switch as text, and to_toml must answer with a boolean: "0" in,
        // false out; "t" in, true out.
        efoy = page_from<EfoyPanel>(consts::MOD_EFOY, TOMLTable{{"save_to_disk", c.stored}});
        EXPECT_TRUE(efoy->to_toml().at("save_to_disk") == toml::Value(c.on));

        // Papago's listener switch follows the same reading but has its own written form: "t" when
        // on, empty when off.
        auto* papago =
            page_from<PapagoPanel>(consts::MOD_PAPAGO, "<relevant_for_listeners>" + c.stored +
                                                           "</relevant_for_listeners>");
        EXPECT_EQ(ticked(papago, "relevant_for_listeners"), c.on);
        // The "<" after the t closes the match, so a longer text that merely begins with t would
        // not pass.
        EXPECT_NE(children_of(papago).find(c.on ? "<relevant_for_listeners>t<"
                                                : "<relevant_for_listeners/>"),
                  std::string::npos);
        papago = page_from<PapagoPanel>(consts::MOD_PAPAGO,
                                        TOMLTable{{"relevant_for_listeners", c.stored}});
        // When off, the key stays in the table with an empty text; at() relies on the key being
        // there.
        EXPECT_TRUE(papago->to_toml().at("relevant_for_listeners") == toml::Value(c.on ? "t" : ""));
    }
    // The boolean false of a module table is off.
    EXPECT_FALSE(ticked(page_from<EfoyPanel>(consts::MOD_EFOY, TOMLTable{{"save_to_disk", false}}),
                        "save_to_disk"));
}

// ---------------------------------------------------------------- Papago

TEST_F(DevicePages, PapagoNewPageShowsItsTableAndWritesInOrder) {
    // Uses add_page and not new_page, because the picker has to be read before init: its 30
    // seconds come from construction.
    auto* page = add_page<PapagoPanel>("papago1");
    EXPECT_EQ(time_of(page, "interval"), "00:00:30");  // built at its default
    page->init();
    EXPECT_EQ(
        rows(page),
        (std::vector<Row>{
            {"interval", "Polling interval:", "Indicates how often we request data.", "00:00:30"},
            {"indexing_start", "Start index:", LEAVE_DEFAULT, ""},
            {"udp_ip", "IP:", LOCALHOST_TIP, "127.0.0.1"},
            {"udp_port", "Port:", LEAVE_DEFAULT, "9000"},
            {"device_ip", "IP:", "IP address of the papago device.", ""},
            {"relevant_for_listeners", "Send temperature:", "", "ticked"},
        }));
    EXPECT_EQ(box_order(page), (std::vector<std::string>{"Common", "UDP", "Device"}));
    // Both fields are empty, but only the device address is required, so it alone is red.
    EXPECT_TRUE(is_red(control<>(page, "device_ip")));  // empty: the upload must not pass
    EXPECT_TRUE(is_white(control<>(page, "indexing_start")));
    // The picker shows 00:00:30 but the interval is stored as plain seconds, 30. The two blank
    // fields, indexing_start and device_ip, are missing from both forms.
    EXPECT_EQ(children_of(page),
              "<interval>30</interval><udp_ip>127.0.0.1</udp_ip><udp_port>9000</udp_port>"
              "<relevant_for_listeners>t</relevant_for_listeners>");
    EXPECT_EQ(toml_of(page),
              "interval = 30\nudp_ip = \"127.0.0.1\"\nudp_port = 9000\n"
              "relevant_for_listeners = \"t\"\n");
}

TEST_F(DevicePages, PapagoSwitchAndIntervalInBothForms) {
    auto* page = new_page<PapagoPanel>(consts::MOD_PAPAGO);
    // A new page starts ticked, so one click switches it off. The off state must then survive a
    // round trip through the XML and through the table.
    click(page, "relevant_for_listeners");
    EXPECT_NE(children_of(page).find("<relevant_for_listeners/>"), std::string::npos);
    EXPECT_TRUE(page->to_toml().at("relevant_for_listeners") == toml::Value(""));
    EXPECT_FALSE(ticked(page_from<PapagoPanel>(consts::MOD_PAPAGO, children_of(page)),
                        "relevant_for_listeners"));
    EXPECT_FALSE(ticked(page_from<PapagoPanel>(consts::MOD_PAPAGO, page->to_toml()),
                        "relevant_for_listeners"));

    // "none" has no special meaning for this check box, unlike the item in the QTU combo: it is a
    // text other than "0", so the switch is on and is saved as "t".
    for (const char* stored : {"t", "none", "1"}) {
        const std::string xml =
            std::string("<relevant_for_listeners>") + stored + "</relevant_for_listeners>";
        auto* loaded = page_from<PapagoPanel>(consts::MOD_PAPAGO, xml);
        EXPECT_TRUE(ticked(loaded, "relevant_for_listeners")) << stored;
        EXPECT_NE(children_of(loaded).find("<relevant_for_listeners>t</relevant_for_listeners>"),
                  std::string::npos);
        auto* from5 = page_from<PapagoPanel>(consts::MOD_PAPAGO,
                                             TOMLTable{{"relevant_for_listeners", stored}});
        EXPECT_TRUE(from5->to_toml().at("relevant_for_listeners") == toml::Value("t")) << stored;
    }

    // 0 h 2 min 5 s is 2 * 60 + 5 = 125 seconds, written as a number in both forms.
    set_time(page, "interval", 0, 2, 5);
    EXPECT_NE(children_of(page).find("<interval>125</interval>"), std::string::npos);
    EXPECT_TRUE(page->to_toml().at("interval") == toml::Value(125));
    // A stored interval may also be a clock time. Two parts are hours and minutes, so "00:02" is
    // two minutes and is written back as 120.
    auto* loaded = page_from<PapagoPanel>(consts::MOD_PAPAGO, "<interval>00:02</interval>");
    EXPECT_EQ(time_of(loaded, "interval"), "00:02:00");
    EXPECT_NE(children_of(loaded).find("<interval>120</interval>"), std::string::npos);
    // A document without an interval keeps the picker's default.
    loaded = page_from<PapagoPanel>(consts::MOD_PAPAGO, "<udp_port>1</udp_port>");
    EXPECT_NE(children_of(loaded).find("<interval>30</interval>"), std::string::npos);
    // The switch is written last of the settings in form 5 too, even if the table lacked it.
    EXPECT_EQ(page->to_toml().keys().back(), "relevant_for_listeners");
}

TEST_F(DevicePages, PapagoAddressesStayTextAndEmptyDeviceIsRed) {
    // The same digits go into an address and into the start index, to show that the key and not
    // the text decides the type.
    auto* page = page_from<PapagoPanel>(consts::MOD_PAPAGO,
                                        "<device_ip/><udp_ip>0123</udp_ip><indexing_start>0123"
                                        "</indexing_start>");
    EXPECT_TRUE(is_red(control<>(page, "device_ip")));
    EXPECT_EQ(children_of(page).find("<device_ip"), std::string::npos);
    const TOMLTable written = page->to_toml();
    EXPECT_TRUE(written.at("udp_ip") == toml::Value("0123"));
    EXPECT_TRUE(written.at("indexing_start") == toml::Value(123));  // a number by its nature
    // Typing a valid address runs the field's check again and must clear the red left by loading
    // the empty element.
    type(page, "device_ip", "10.1.1.1");
    EXPECT_TRUE(is_white(control<>(page, "device_ip")));
    EXPECT_TRUE(page->to_toml().at("device_ip") == toml::Value("10.1.1.1"));
}

// ---------------------------------------------------------------- text keys

// Addresses, paths and serial ports that look like numbers are written as typed.
TEST_F(DevicePages, TextKeysStayTextInTheModuleTable) {
    // The keys of each kind whose values must stay text. A key that is missing from a page's own
    // set of text keys would have its value typed by its looks.
    const std::pair<const char*, std::vector<const char*>> pages[] = {
        {consts::MOD_ALARM, {"host", "url"}},
        {consts::MOD_CAN, {"udp_rx_ip", "udp_tx_ip", "udp_e_ip"}},
        {consts::MOD_QTU, {"udp_ip", "vpn_host", "serial_port"}},
        {consts::MOD_EFOY, {"host"}},
        {consts::MOD_PAPAGO, {"udp_ip", "device_ip"}},
    };
    for (const auto& [kind, keys] : pages) {
        for (const char* key : keys) {
            // Three traps for typing by looks: "0123" could lose its zero, "1" could become an
            // integer and "12,34" an array.
            for (const char* typed : {"0123", "1", "12,34"}) {
                SCOPED_TRACE(std::string(kind) + " " + key + " " + typed);
                // Made straight from the registry, so one loop covers all kinds without naming
                // their classes. The assertion must come before init, since the pointer is used
                // right after it.
                Base* page = window->registry.make_page(kind, modules, std::string(kind) + "1");
                ASSERT_NE(page, nullptr);
                page->init();
                type(page, key, typed);
                EXPECT_TRUE(page->to_toml().at(key) == toml::Value(typed));
                // The ">" before and the closing tag after the typed text pin the element's whole
                // content, so added or dropped characters fail.
                EXPECT_NE(children_of(page).find(">" + std::string(typed) + "</" + key + ">"),
                          std::string::npos);
                // The eleven keys with three texts each make 33 pages; destroying each one keeps
                // them from piling up as children of the notebook.
                page->Destroy();
            }
        }
    }
}

// ---------------------------------------------------------------- registry

TEST_F(DevicePages, RegistryMakesThePagesOfTheseKinds) {
    // Kind and the class name its page must report. The table is used in both directions:
    // make_page goes from kind to class, kind_of_class goes back.
    const std::pair<const char*, const char*> kinds[] = {
        {consts::MOD_ALARM, "AlarmPanel"},   {consts::MOD_CAN, "CanPanel"},
        {consts::MOD_QTU, "QTUPanel"},       {consts::MOD_EFOY, "EfoyPanel"},
        {consts::MOD_PAPAGO, "PapagoPanel"},
    };
    for (const auto& [kind, cls] : kinds) {
        // The suffix 7 shows that the page takes its name from the argument and does not build one
        // of its own.
        Base* page = window->registry.make_page(kind, modules, std::string(kind) + "7");
        ASSERT_NE(page, nullptr) << kind;
        EXPECT_EQ(page->class_name(), cls);
        EXPECT_EQ(page->GetParent(), modules);
        EXPECT_EQ(page->GetName(), std::string(kind) + "7");
        // The way back from class to kind must give the kind the page was made with, so two kinds
        // here cannot share one class name.
        EXPECT_EQ(window->registry.kind_of_class(page->class_name()), kind);
        page->Destroy();
    }
}

}  // namespace
}  // namespace device_pages_test
