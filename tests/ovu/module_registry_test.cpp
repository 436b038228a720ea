/*
 * Pins down the tables that lead from module kinds to page classes, configuration names, display
 * names and box colours, and back again. The tests go through the lookup functions, compare whole
 * tables and check that the tables agree with one another; kinds, display names and colours are
 * compared in order, so moving an entry fails as surely as changing it. Each test builds its own
 * registry, which lets the last one replace page factories without disturbing the others.
 */
#include "ovu/module_registry.h"

#include <gtest/gtest.h>

#include "helpers/consts.h"
#include "modules/base.h"

namespace {

using ovu::module_registry::build_registry;
namespace consts = helpers::consts;

TEST(ModuleRegistryTest, KindsClassesAndConfNames) {
    const auto r = build_registry();
    EXPECT_EQ(r.module_map.size(), 14u);
    // The output client shares its page class with the output module, so the way back from the
    // class can give one kind alone, and that is the output module.
    EXPECT_EQ(r.page_class(consts::MOD_OUTPUT_CLIENT).name, "OutputPanel");
    EXPECT_EQ(r.kind_of_class("OutputPanel"), consts::MOD_OUTPUT);
    // A kind that is not in the table gets the custom page instead of an error. "custom" is such a
    // case too: it is the configuration name, while the kind is "cus".
    for (const char* outside : {"custom", "", "radar"})
        EXPECT_EQ(r.page_class(outside).name, "CustomPanel") << outside;
    EXPECT_EQ(r.kind_of_conf_name("acquisition"), consts::MOD_RECEIVE);
    // The full path of a configuration section: "acquisition" leads to the receive kind and that
    // to its page class.
    EXPECT_EQ(r.page_class(*r.kind_of_conf_name("acquisition")).name, "ReceivePanel");
    EXPECT_EQ(r.kind_of_conf_name("output"), consts::MOD_OUTPUT);
    // Unlike page_class, this lookup has no fallback, so the caller has to deal with an unknown
    // name.
    EXPECT_EQ(r.kind_of_conf_name("radar"), std::nullopt);
    // Two of the 14 kinds, QTU and the output client, have no configuration name, which leaves the
    // 12 entries compared in full further down.
    EXPECT_EQ(r.conf_name_of_kind(consts::MOD_QTU), std::nullopt);
    EXPECT_EQ(r.conf_name_of_kind(consts::MOD_OUTPUT_CLIENT), std::nullopt);
    EXPECT_EQ(r.conf_name_of_kind(consts::MOD_RECEIVE), "acquisition");
    EXPECT_EQ(r.kind_of_display_name("Receive"), consts::MOD_RECEIVE);
    EXPECT_EQ(r.kind_of_display_name("Custom"), consts::MOD_CUSTOM);

    // Every class but ocli's shared one maps back to its kind.
    for (const auto& [kind, cls] : r.module_map) {
        if (kind == consts::MOD_OUTPUT_CLIENT) continue;
        EXPECT_EQ(r.kind_of_class(cls.name), kind) << kind;
    }
}

TEST(ModuleRegistryTest, NewBoxChoicesAndBoxColours) {
    const auto r = build_registry();
    // These are 12 names for 14 kinds: the output client has no name of its own, and "Custom" is
    // left out of the choices although kind_of_display_name knows it.
    EXPECT_EQ(r.display_names(),
              (std::vector<std::string>{"Aggregation", "Alarm", "Can", "Camera", "QTU", "Efoy",
                                        "Hysteresis", "Output", "Papago", "Picture", "Receive",
                                        "Status"}));
    // One colour for each of the 12 choices and one for "Custom".
    EXPECT_EQ(r.mod_colours.size(), 13u);
    EXPECT_EQ(r.colour_of_class("CustomPanel")->GetColour(), wxGREY_BRUSH->GetColour());
    EXPECT_EQ(r.colour_of_class("ReceivePanel")->GetColour(), *wxWHITE);
    EXPECT_EQ(r.colour_of_class("CanPanel")->GetColour(), wxLIGHT_GREY_BRUSH->GetColour());
    EXPECT_EQ(r.colour_of_class("QTUPanel")->GetColour(), wxColour(255, 201, 222));
}

TEST(ModuleRegistryTest, TablesHoldTheirValuesAndAgree) {
    const auto r = build_registry();
    std::vector<std::string> kinds;
    for (const auto& [kind, cls] : r.module_map) kinds.push_back(kind);
    // The order matters here, and it is not alphabetical: "lrm" stands second, where its display
    // name "Alarm" would sort.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"aggr", "lrm", "can", "cam", "qtu", "cus", "efoy", "hist",
                                        "out", "ocli", "papago", "pic", "rcv", "stat"}));
    EXPECT_EQ(r.conf_module_map,
              (ovu::module_registry::Ordered<std::string>{{"aggregation", "aggr"},
                                                          {"alarm", "lrm"},
                                                          {"can", "can"},
                                                          {"camera", "cam"},
                                                          {"custom", "cus"},
                                                          {"efoy", "efoy"},
                                                          {"hysteresis", "hist"},
                                                          {"output", "out"},
                                                          {"papago", "papago"},
                                                          {"picture", "pic"},
                                                          {"acquisition", "rcv"},
                                                          {"status", "stat"}}));

    // Listed in the order of the registry's own table, since the loop below compares entry by
    // entry.
    const std::pair<const char*, wxColour> colours[] = {
        {"Aggregation", wxColour(175, 248, 216)}, {"Alarm", wxColour(255, 171, 171)},
        {"Can", wxLIGHT_GREY_BRUSH->GetColour()}, {"Camera", wxColour(110, 181, 255)},
        {"Custom", wxGREY_BRUSH->GetColour()},    {"QTU", wxColour(255, 201, 222)},
        {"Efoy", wxColour(255, 218, 193)},        {"Hysteresis", wxColour(133, 227, 255)},
        {"Output", wxColour(231, 255, 172)},      {"Papago", wxColour(225, 50, 250)},
        {"Picture", wxColour(255, 245, 186)},     {"Receive", *wxWHITE},
        {"Status", wxColour(213, 170, 255)},
    };
    // Must stop the test on a mismatch, because the loop takes its limit from the registry and
    // would read past the end of this array if the registry had more entries.
    ASSERT_EQ(r.mod_colours.size(), std::size(colours));
    for (std::size_t i = 0; i < r.mod_colours.size(); ++i) {
        EXPECT_EQ(r.mod_colours[i].first, colours[i].first);
        EXPECT_EQ(r.mod_colours[i].second.GetColour(), colours[i].second) << colours[i].first;
    }

    // Every page class has its box colour under its name without "Panel", and every display
    // name leads to the class it is taken from.
    for (const auto& [cls, kind] : r.mod_type_map)
        EXPECT_TRUE(r.colour_of_class(cls).has_value()) << cls;
    // Goes round once for each name: "Receive" gives rcv, that gives ReceivePanel, and without
    // "Panel" this is "Receive" again. A page class renamed on its own would break the circle.
    for (const auto& [display, kind] : r.mod_name_map)
        EXPECT_EQ(ovu::module_registry::display_name_of_class(r.page_class(kind).name), display);
}

TEST(ModuleRegistryTest, KindsWithoutTheirPageGetTheCustomPage) {
    // Not const, as the factories are replaced below.
    auto r = build_registry();
    wxWindow* const parent = nullptr;  // the fakes below make no window

    std::vector<std::string> made;
    for (auto& [kind, cls] : r.module_map) {
        // An empty factory is the second way to end up on the custom page; the first is a kind
        // missing from the table, such as "radar".
        if (kind == consts::MOD_RECEIVE) cls.factory = {};  // as if its page were not built
        if (cls.name != "CustomPanel") continue;
        // Notes the requested name and makes nothing, so the test needs neither a parent window
        // nor a display.
        cls.factory = [&made](wxWindow*, const std::string& name) -> modules::base::Base* {
            made.push_back(name);
            return nullptr;
        };
    }
    r.make_page(consts::MOD_RECEIVE, parent, "rcv1");
    r.make_page("radar", parent, "radar1");
    // Both calls reached the custom page's factory, in order, and each name was passed on
    // unchanged.
    EXPECT_EQ(made, (std::vector<std::string>{"rcv1", "radar1"}));
}

}  // namespace
