// The hysteresis page on the real main window: layout, defaults and both forms.
#include "modules/hysteresis.h"

#include "module_pages_fixture.h"

namespace module_pages_test {
namespace {

using modules::hysteresis::HysteresisPanel;

// Checks the hysteresis page at three stages: as constructed, filled with the defaults of a new
// module, and loaded from or written to XML and a module table. A page is first added to the
// notebook and shows empty controls until init runs. Tests that need a filled page get it from
// added(), edit its controls, and compare both written forms. The first test leaves init out on
// purpose, and the loading test calls the init overloads for an element and for a table itself.
class Hysteresis : public ModulePages {
  protected:
    HysteresisPanel* added(const std::string& name = "hist1") {
        HysteresisPanel* page = add_page<HysteresisPanel>(name);
        page->init();
        return page;
    }
    wxComboBox* listeners(HysteresisPanel* page) {
        return control<wxComboBox>(page, consts::X0_RELEVANT_FOR_LISTENERS);
    }
};

TEST_F(Hysteresis, ConstructionBuildsFourBoxes) {
    HysteresisPanel* page = add_page<HysteresisPanel>("hist1");
    EXPECT_EQ(box_captions(page),
              (std::vector<std::string>{"General", "UDP", "Serial", "VPN access"}));
    // Controls are listed by box, which ties each key to its group; the later loop over the rows
    // would not notice a control that moved to another box.
    EXPECT_EQ(box_controls(page, "General"),
              (std::vector<std::string>{"interval", "relevant_for_listeners"}));
    EXPECT_EQ(box_controls(page, "UDP"), (std::vector<std::string>{"udp_ip", "udp_port"}));
    EXPECT_EQ(box_controls(page, "Serial"), (std::vector<std::string>{"serial_port", "baud"}));
    EXPECT_EQ(box_controls(page, "VPN access"), std::vector<std::string>{"vpn_host"});
    // Expected caption and tool tip for one key. The shown value is not part of it, because before
    // init the text fields are all empty.
    struct Row {
        std::string key, caption, tip;
    };
    const std::string leave = "Leave default unless you have a good reason not to.";
    const std::vector<Row> rows = {
        {"interval", "Polling interval (s):", "Indicates how often we request data."},
        {"relevant_for_listeners", "Send the following:", ""},
        {"udp_ip", "Ip:",
         "We're sending data to ZeLVO-E which runs on the same system as ZeLVO-I, so address is "
         "localhost."},
        {"udp_port", "Port:", leave},
        {"serial_port",
         "Port:", "This value can be found in device manager -> look for USB devices."},
        {"baud", "Baud rate:", leave},
        {"vpn_host", "VPN IP:", "IP of the VPN."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(caption(page, row.key), row.caption) << row.key;
        EXPECT_EQ(tip(page, row.key), row.tip) << row.key;
        // The listeners control is a combo box, so it is left out of the text check and examined
        // separately below.
        if (row.key != "relevant_for_listeners") {
            EXPECT_EQ(text(page, row.key), "") << row.key;
        }
    }
    // Four items with "none" at position 3. Nothing is selected before init, and the read-only
    // style limits the user to the listed items.
    ASSERT_EQ(listeners(page)->GetCount(), 4u);
    EXPECT_EQ(listeners(page)->GetString(3), "none");
    EXPECT_EQ(listeners(page)->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(listeners(page)->HasFlag(wxCB_READONLY));
}

TEST_F(Hysteresis, NewModuleInBothForms) {
    HysteresisPanel* page = added();
    EXPECT_EQ(listeners(page)->GetValue(), "iu");
    // The listener choice comes second, right after the interval, because the page writes its
    // settings box by box: General, UDP, Serial, VPN access.
    EXPECT_EQ(written_xml(*page, "hist"),
              "<interval>30</interval><relevant_for_listeners>iu</relevant_for_listeners>"
              "<udp_ip>127.0.0.1</udp_ip><udp_port>9000</udp_port><serial_port>COM5</serial_port>"
              "<baud>9600</baud><vpn_host>10.8.0.1</vpn_host>");
    // Quotes mark text values: the addresses and the serial port are text, while interval, UDP
    // port and baud are numbers.
    EXPECT_EQ(entries(page->to_toml()),
              "interval=30 relevant_for_listeners=\"iu\" udp_ip=\"127.0.0.1\" udp_port=9000 "
              "serial_port=\"COM5\" baud=9600 vpn_host=\"10.8.0.1\"");
}

TEST_F(Hysteresis, NoneIsWrittenEmptyBothWays) {
    HysteresisPanel* page = added();
    // "none" exists only on screen. The XML gets an empty element and the table an empty text, and
    // the key stays present in both, unlike an emptied text field.
    listeners(page)->SetStringSelection("none");
    EXPECT_NE(written_xml(*page, "hist").find("<relevant_for_listeners/>"), std::string::npos);
    EXPECT_EQ(page->to_toml().find("relevant_for_listeners")->as_string(), "");

    // The way back for XML: an element that is present but empty selects "none".
    ElementTree element = ElementTree::parse_text(
        "<module type=\"hist\"><name>hist2</name><relevant_for_listeners/></module>");
    HysteresisPanel* read = add_page<HysteresisPanel>("hist2");
    read->init(element.root());
    EXPECT_EQ(listeners(read)->GetValue(), "none");

    // An empty text in a table leaves nothing selected.
    HysteresisPanel* table = add_page<HysteresisPanel>("hist3");
    table->init(TOMLTable{{"relevant_for_listeners", ""}}, {});
    EXPECT_EQ(listeners(table)->GetSelection(), wxNOT_FOUND);
}

TEST_F(Hysteresis, EmptyFieldsAreNotWritten) {
    HysteresisPanel* page = added();
    set_text(page, "interval", "");
    set_text(page, "udp_port", "");
    // Both fields are blank, yet only the port is required: the interval stays white and the port
    // turns red. The colour makes no difference to the output, since both are left out of the
    // table and of the XML.
    EXPECT_EQ(control(page, "interval")->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(control(page, "udp_port")->GetBackgroundColour(), *wxRED);
    const TOMLTable table = page->to_toml();
    EXPECT_FALSE(table.contains("interval"));
    EXPECT_FALSE(table.contains("udp_port"));
    const std::string xml = written_xml(*page, "hist");
    EXPECT_EQ(xml.find("<interval>"), std::string::npos);
    EXPECT_EQ(xml.find("<udp_port>"), std::string::npos);
}

TEST_F(Hysteresis, AddressesAndSerialPortsStayTexts) {
    HysteresisPanel* page = added();
    // Each text reads as a number: "0123" would lose its zero, "5" would become an integer and
    // "1e3" a float. These three keys must keep the text as typed.
    set_text(page, "udp_ip", "0123");
    set_text(page, "serial_port", "5");
    set_text(page, "vpn_host", "1e3");
    set_text(page, "baud", "12,34");  // not a text key: typed by trial
    EXPECT_EQ(entries(page->to_toml()),
              "interval=30 relevant_for_listeners=\"iu\" udp_ip=\"0123\" udp_port=9000 "
              "serial_port=\"5\" baud=<array> vpn_host=\"1e3\"");
    // The same "12,34" that turned into an array under baud stays text under serial_port, so the
    // key decides and not the form of the value.
    set_text(page, "serial_port", "12,34");
    EXPECT_EQ(page->to_toml().find("serial_port")->as_string(), "12,34");
}

}  // namespace
}  // namespace module_pages_test
