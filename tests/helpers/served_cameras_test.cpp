/*
 * Checks the editing of a camera list that is held as one string with blanks between the names.
 * Each helper takes the string and returns a new string or a list, so no state is shared between
 * calls. The helpers that work by type ask a callback for the type of each name.
 */
#include "helpers/served_cameras.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace sc = helpers::served_cameras;

namespace {

using List = std::vector<std::string>;

// Extra blanks yield no empty entries. A name that is empty or contains a blank is refused because
// it would not come back as one entry after splitting.
TEST(ServedCameras, EntriesAndJoin) {
    EXPECT_EQ(sc::entries(""), List{});
    EXPECT_EQ(sc::entries("A B"), (List{"A", "B"}));
    EXPECT_EQ(sc::entries(" A  B "), (List{"A", "B"}));
    EXPECT_EQ(sc::join({"A", "B", "C"}), "A B C");
    EXPECT_EQ(sc::join({}), "");
    EXPECT_TRUE(sc::can_be_entry("cam1"));
    EXPECT_FALSE(sc::can_be_entry("cam 1"));
    EXPECT_FALSE(sc::can_be_entry(""));
}

// Removing and replacing act on every occurrence, and the order of the other names is kept.
TEST(ServedCameras, AddRemoveReplace) {
    EXPECT_EQ(sc::append("", "A"), "A");  // no leading blank
    EXPECT_EQ(sc::append("A", "B"), "A B");
    EXPECT_EQ(sc::remove_all("A B A C", "A"), "B C");
    EXPECT_EQ(sc::remove_all("A B", "X"), "A B");
    EXPECT_EQ(sc::replace("cam1 cam2 cam1", "cam1", "CamA"), "CamA cam2 CamA");
}

// A and C have no known type. Such names survive drop_type and are left out by of_type, which
// returns its matches in list order.
TEST(ServedCameras, TypedEntries) {
    const std::map<std::string, std::string> types{{"B", "axis"}, {"D", "axis"}, {"E", "arh"}};
    const sc::TypeOf type_of = [&](const std::string& entry) -> std::optional<std::string> {
        auto it = types.find(entry);
        if (it == types.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(sc::drop_type("A B C", "axis", type_of), "A C");
    EXPECT_EQ(sc::drop_type("A B C D E", "axis", type_of), "A C E");
    EXPECT_EQ(sc::of_type("D A B E", "axis", type_of), (List{"D", "B"}));
    EXPECT_EQ(sc::of_type("A C", "axis", type_of), List{});
}

// Only the leading "type_" is cut off; later underscores and the case of the letters stay.
TEST(ServedCameras, BoxTypeIsTheNameWithoutItsPrefix) {
    EXPECT_EQ(sc::box_type("type_axis"), "axis");
    EXPECT_EQ(sc::box_type("type_my_cam"), "my_cam");
    EXPECT_EQ(sc::box_type("type_AXIS"), "AXIS");
}

}  // namespace
