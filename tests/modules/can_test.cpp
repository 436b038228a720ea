// The CAN page on the real main window: layout, defaults, board ids in both forms.
#include "modules/can.h"

#include "device_pages_fixture.h"

namespace device_pages_test {
namespace {

using modules::can::CanPanel;

// The page_from overloads choose the configuration form by argument type: a string of child XML
// goes in as a form 4 module element, a TOMLTable as a form 5 table with no links. Both return a
// page that has already been through init.
class CanTest : public DevicePageTest {
  protected:
    CanPanel* page_from(const std::string& children) {
        auto* page = add_page<CanPanel>("can1");
        page->init(element(consts::MOD_CAN, children).root());
        return page;
    }
    CanPanel* page_from(const TOMLTable& data) {
        auto* page = add_page<CanPanel>("can1");
        page->init(data, {});
        return page;
    }
    // Cuts the first board_ids element out of the page's written children, so a test can compare
    // it without the other settings. Returns an empty string when the page wrote none.
    static std::string board_ids_xml(Base* page) {
        const std::string all = children_of(page);
        const std::size_t at = all.find("<board_ids");
        if (at == std::string::npos) return "";
        const std::size_t end = all.find("</board_ids>", at);
        // Without a closing tag the element is taken as self-closed and cut just after its "/>" (2
        // characters). Otherwise the cut ends after "</board_ids>", which is 12 characters long.
        return end == std::string::npos ? all.substr(at, all.find("/>", at) + 2 - at)
                                        : all.substr(at, end + 12 - at);
    }
};

TEST_F(CanTest, NewPageShowsItsTableAndWritesInCreationOrder) {
    auto* page = add_page<CanPanel>("can1");
    // The field exists before init but is empty; the defaults checked below arrive with init.
    EXPECT_EQ(text_of(page, "board_ids"), "");
    page->init();
    // Rows are listed in creation order, which is also the order both writers follow. In
    // "tu|t|tu|u|none" the part before the first bar is the value the page writes below.
    const std::vector<Row> expected = {
        {"udp_rx_ip", "IP:", "IP.", "0.0.0.0"},
        {"udp_rx_port", "Port:", "Port.", "8172"},
        {"udp_tx_ip", "IP:", "IP.", "192.168.1.20"},
        {"udp_tx_port", "Port:", "Port.", "1234"},
        {"udp_e_ip", "IP:", "IP.", "127.0.0.1"},
        {"udp_e_port", "Port:", "Port.", "9000"},
        {"interval", "Polling interval (s):", "Indicates how often we request data.", "30"},
        {"relevant_for_listeners", "Send the following:", "", "tu|t|tu|u|none"},
        {"ap_fwver", "Ap fwver:", "Firmwavre version.", "1"},
        {"board_ids", "Board IDs:", "Board IDs separated by commas.", "1,2"},
    };
    EXPECT_EQ(rows(page), expected);
    // Creation order and display order differ on purpose of the layout: General is created fourth
    // but shown first. Writing follows creation, so interval comes after the UDP settings in both
    // outputs.
    EXPECT_EQ(box_creation(page),
              (std::vector<std::string>{"UDP RX", "UDP TX", "UDP E", "General", "Hardware"}));
    EXPECT_EQ(box_order(page),
              (std::vector<std::string>{"General", "UDP RX", "UDP TX", "UDP E", "Hardware"}));
    for (const Row& row : expected) {
        if (row.key != "relevant_for_listeners") {
            EXPECT_TRUE(is_white(control<>(page, row.key))) << row.key;
        }
    }
    // The single text "1,2" is split into one board_id child per entry.
    EXPECT_EQ(children_of(page),
              "<udp_rx_ip>0.0.0.0</udp_rx_ip><udp_rx_port>8172</udp_rx_port>"
              "<udp_tx_ip>192.168.1.20</udp_tx_ip><udp_tx_port>1234</udp_tx_port>"
              "<udp_e_ip>127.0.0.1</udp_e_ip><udp_e_port>9000</udp_e_port>"
              "<interval>30</interval><relevant_for_listeners>tu</relevant_for_listeners>"
              "<ap_fwver>1</ap_fwver><board_ids><board_id>1</board_id><board_id>2</board_id>"
              "</board_ids>");
    // Ports, interval and ap_fwver are written as bare integers and addresses as quoted strings,
    // while "1,2" becomes an integer list.
    EXPECT_EQ(toml_of(page),
              "udp_rx_ip = \"0.0.0.0\"\nudp_rx_port = 8172\nudp_tx_ip = \"192.168.1.20\"\n"
              "udp_tx_port = 1234\nudp_e_ip = \"127.0.0.1\"\nudp_e_port = 9000\ninterval = 30\n"
              "relevant_for_listeners = \"tu\"\nap_fwver = 1\nboard_ids = [1, 2]\n");
}

// Types each text, checks the colour and both written forms, then loads each written form into a
// new page to see what survives the round trip.
TEST_F(CanTest, BoardIdsInBothForms) {
    struct Case {
        std::string typed;
        bool red;
        std::string xml;   // the board_ids element written; empty: none
        std::string toml;  // the board_ids line written; empty: none
        std::string back;  // the field after reading either form back
    };
    // Red does not stop writing: "3 , 4" is marked, yet its ids are written trimmed and come back
    // as "3,4". A single id becomes a plain integer rather than a one-item list, and an empty
    // field writes nothing. The gap in "1,,2" survives as an empty board_id in XML; in TOML the
    // whole text is kept as a string, since an integer list has no place for an empty entry.
    const Case cases[] = {
        {"1,2", false, "<board_ids><board_id>1</board_id><board_id>2</board_id></board_ids>",
         "board_ids = [1, 2]\n", "1,2"},
        {"3 , 4", true, "<board_ids><board_id>3</board_id><board_id>4</board_id></board_ids>",
         "board_ids = [3, 4]\n", "3,4"},
        {"5", false, "<board_ids><board_id>5</board_id></board_ids>", "board_ids = 5\n", "5"},
        {"", false, "", "", ""},
        {"1,,2", false,
         "<board_ids><board_id>1</board_id><board_id></board_id><board_id>2</board_id>"
         "</board_ids>",
         "board_ids = \"1,,2\"\n", "1,,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* page = add_page<CanPanel>("can1");
        page->init();
        type(page, "board_ids", c.typed);
        EXPECT_EQ(is_red(control<>(page, "board_ids")), c.red);
        EXPECT_EQ(board_ids_xml(page), c.xml);
        const std::string text = toml_of(page);
        // Taking everything from board_ids to the end works because it is the last key this page
        // writes.
        const std::size_t at = text.find("board_ids");
        EXPECT_EQ(at == std::string::npos ? "" : text.substr(at), c.toml);

        // Both copies are made while the typed page is still open under the same name. The
        // notebook is emptied at the end of the case, so the next one starts without pages.
        auto* from4 = page_from(children_of(page));
        auto* from5 = page_from(page->to_toml());
        EXPECT_EQ(text_of(from4, "board_ids"), c.back);
        EXPECT_EQ(text_of(from5, "board_ids"), c.back);
        while (modules->GetPageCount() > 0) modules->DeletePage(0);
    }
}

TEST_F(CanTest, BoardIdsAreReadOnlyFromTheirChildrenOrTheList) {
    // Its own text is not read; only the first board_ids counts; ids are trimmed.
    EXPECT_EQ(text_of(page_from("<board_ids>1,2</board_ids>"), "board_ids"), "");
    // " 7 " is trimmed to "7" and the empty board_id still counts as an entry, which leaves the
    // trailing comma in "7,". The 9 in the second element is ignored.
    EXPECT_EQ(text_of(page_from("<board_ids second_glance=\"x\"><board_id> 7 </board_id>"
                                "<board_id/></board_ids><board_ids><board_id>9</board_id>"
                                "</board_ids>"),
                      "board_ids"),
              "7,");
    CanPanel* marked = page_from(
        "<board_ids second_glance=\"x\"><board_id>7</board_id>"
        "</board_ids>");
    // A second_glance attribute on board_ids neither turns the label yellow nor comes back when
    // the page is written.
    EXPECT_NE(control<>(marked, "label_board_ids")->GetBackgroundColour(), *wxYELLOW);
    EXPECT_EQ(board_ids_xml(marked), "<board_ids><board_id>7</board_id></board_ids>");
    // A document without board ids leaves the field empty in both forms.
    EXPECT_EQ(text_of(page_from("<interval>5</interval>"), "board_ids"), "");
    EXPECT_EQ(text_of(page_from(table("interval = 5\n")), "board_ids"), "");
    // Form 5: a list's items joined, any other value one entry.
    EXPECT_EQ(text_of(page_from(table("board_ids = [3, 4, 5]\n")), "board_ids"), "3,4,5");
    EXPECT_EQ(text_of(page_from(table("board_ids = \"8\"\n")), "board_ids"), "8");
    // A float is shown as its plain text, and the string "8" above loses its quotes.
    EXPECT_EQ(text_of(page_from(table("board_ids = 2.5\n")), "board_ids"), "2.5");
}

TEST_F(CanTest, NoneAndAddressesThatLookLikeNumbers) {
    CanPanel* page = page_from(
        "<relevant_for_listeners/><udp_rx_ip>0123</udp_rx_ip><udp_tx_ip>1</udp_tx_ip>"
        "<udp_e_ip>12</udp_e_ip>");
    // "none" is how the combo box shows an empty value: the empty element reads as "none", and is
    // written back as an empty element in XML and as "" in TOML.
    EXPECT_EQ(from_wx(control<wxComboBox>(page, "relevant_for_listeners")->GetValue()), "none");
    EXPECT_NE(children_of(page).find("<relevant_for_listeners/>"), std::string::npos);
    const TOMLTable written = page->to_toml();
    EXPECT_TRUE(written.at("relevant_for_listeners") == toml::Value(""));
    // Addresses stay strings even when they are all digits. Written as a number, "0123" would lose
    // its leading zero.
    EXPECT_TRUE(written.at("udp_rx_ip") == toml::Value("0123"));
    EXPECT_TRUE(written.at("udp_tx_ip") == toml::Value("1"));
    EXPECT_TRUE(written.at("udp_e_ip") == toml::Value("12"));
    // Empty required fields of a loaded document show red.
    EXPECT_TRUE(is_red(control<>(page, "udp_rx_port")));
    // interval is missing from the loaded element just like udp_rx_port, but it does not turn red.
    EXPECT_TRUE(is_white(control<>(page, "interval")));

    // Kept elements come after the settings and the links.
    page = page_from(
        "<spare>x</spare><downstream_modules><downstream_module>b</downstream_module>"
        "</downstream_modules><board_ids><board_id>1</board_id></board_ids>");
    // The input order is spare, links, board ids; the output reverses it to board ids, links,
    // spare, so the position in the source does not matter.
    EXPECT_NE(children_of(page).find("<board_ids><board_id>1</board_id></board_ids>"
                                     "<downstream_modules><downstream_module>b</downstream_module>"
                                     "</downstream_modules><spare>x</spare>"),
              std::string::npos)
        << children_of(page);
}

}  // namespace
}  // namespace device_pages_test
