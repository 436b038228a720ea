// Layout of the module graph, name generation and the list rules of deleting and renaming.
#include "helpers/module_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace helpers::module_graph;
using Rows = std::vector<std::vector<std::string>>;
using Dangling = std::vector<std::pair<std::string, std::string>>;

// One row of the layout table. A dangling pair holds the page and the name it links to that no
// page has.
struct Case {
    const char* what;
    std::vector<PageLinks> pages;
    Rows rows;
    Dangling dangling;
    bool recursion;
};

// Builds a chain in which each page links to the next number, listed from the end: for 3 that is
// m3, then m2 with a link to m3, then m1 with a link to m2. Each page so comes after the one it
// links to, the unfavourable order for a layout that sweeps through the list.
std::vector<PageLinks> chain_backwards(int count) {
    std::vector<PageLinks> pages;
    for (int i = count; i >= 1; --i) {
        PageLinks page{"m" + std::to_string(i), {}};
        if (i < count) page.links.push_back("m" + std::to_string(i + 1));
        pages.push_back(page);
    }
    return pages;
}

// A page that nothing links to starts at the top, except that one with a single link moves down to
// just above its target, as S does beside B. A second link, even to a missing page, keeps S at the
// top. Recursion is reported when the links leave no proper start, and then all pages share one
// row; a cycle that is reached from a source is laid out without it.
TEST(ModuleGraphLayout, RowsDanglingAndRecursionFollowTheLinks) {
    const Case cases[] = {
        {"empty", {}, {}, {}, false},
        {"one page", {{"A", {}}}, {{"A"}}, {}, false},
        {"A to B", {{"A", {"B"}}, {"B", {}}}, {{"A"}, {"B"}}, {}, false},
        {"A, B to C", {{"A", {"C"}}, {"B", {"C"}}, {"C", {}}}, {{"A", "B"}, {"C"}}, {}, false},
        {"single-link source above its target",
         {{"A", {"B"}}, {"B", {"C"}}, {"C", {}}, {"S", {"C"}}},
         {{"A"}, {"B", "S"}, {"C"}},
         {},
         false},
        {"a dangling name still counts as a link this time",
         {{"A", {"B"}}, {"B", {"C"}}, {"C", {}}, {"S", {"C", "X"}}},
         {{"A", "S"}, {"B"}, {"C"}},
         {{"S", "X"}},
         false},
        {"a cycle a source reaches is placed",
         {{"S", {"A"}}, {"A", {"B"}}, {"B", {"A"}}},
         {{"S"}, {"B"}, {"A"}},
         {},
         false},
        {"two pages naming each other", {{"A", {"B"}}, {"B", {"A"}}}, {{"A", "B"}}, {}, true},
        {"a self-link", {{"A", {"A"}}, {"B", {}}}, {{"A", "B"}}, {}, true},
    };
    for (const auto& c : cases) {
        const Layout out = layout(c.pages, 600, 300);
        EXPECT_EQ(out.rows, c.rows) << c.what;
        EXPECT_EQ(out.dangling, c.dangling) << c.what;
        EXPECT_EQ(out.recursion, c.recursion) << c.what;
        // Each name placed in a row must have exactly one box, also in the recursive cases.
        std::size_t boxes = 0;
        for (const auto& row : out.rows) boxes += row.size();
        EXPECT_EQ(out.boxes.size(), boxes) << c.what;
    }
}

// A is fed by S at level 0 and by B at level 2 and ends one past B, at 3. Level 1 is left without
// a page, yet the rows of the same graph in the table above have no gap, so levels are not row
// numbers.
TEST(ModuleGraphLayout, LevelsOfACycleReachedFromASource) {
    const Layout out = layout({{"S", {"A"}}, {"A", {"B"}}, {"B", {"A"}}}, 100, 100);
    const std::vector<std::pair<std::string, int>> levels{{"S", 0}, {"A", 3}, {"B", 2}};
    EXPECT_EQ(out.levels, levels);
}

// The x and y of a box are its centre. With two rows in a height of 240 the boxes are 60 high with
// centres at 70 and 170, which leaves 40 above, between and below. Two boxes in a width of 600 are
// 210 wide, with 60 at the sides and between them.
TEST(ModuleGraphLayout, BoxesFillTheCanvasAsRowsAndGaps) {
    constexpr double W = 600, H = 240;
    struct Expected {
        std::string name;
        double x, y, w, h;
    };
    const struct {
        const char* what;
        std::vector<PageLinks> pages;
        std::vector<Expected> boxes;
    } cases[] = {
        {"one page, centred", {{"A", {}}}, {{"A", W / 2, H / 2, W * 3 / 5, H / 3}}},
        {"A to B",
         {{"A", {"B"}}, {"B", {}}},
         {{"A", W / 2, H * 7 / 24, W * 3 / 5, H / 4}, {"B", W / 2, H * 17 / 24, W * 3 / 5, H / 4}}},
        {"A, B to C: C centred under them",
         {{"A", {"C"}}, {"B", {"C"}}, {"C", {}}},
         {{"A", W / 10 + W * 7 / 40, H * 7 / 24, W * 7 / 20, H / 4},
          {"B", W - W / 10 - W * 7 / 40, H * 7 / 24, W * 7 / 20, H / 4},
          {"C", W / 2, H * 17 / 24, W * 7 / 20, H / 4}}},
    };
    for (const auto& c : cases) {
        const Layout out = layout(c.pages, W, H);
        ASSERT_EQ(out.boxes.size(), c.boxes.size()) << c.what;
        // Boxes are compared by index, so their order, row by row from the left, is part of what
        // is checked.
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            const auto& box = out.boxes[i];
            const auto& want = c.boxes[i];
            EXPECT_EQ(box.name, want.name) << c.what;
            EXPECT_NEAR(box.x, want.x, 1e-9) << c.what << " " << want.name;
            EXPECT_NEAR(box.y, want.y, 1e-9) << c.what << " " << want.name;
            EXPECT_NEAR(box.width, want.w, 1e-9) << c.what << " " << want.name;
            EXPECT_NEAR(box.height, want.h, 1e-9) << c.what << " " << want.name;
        }
    }
}

// The bound is ten sweeps per page, so 100 pages may take up to 1000. The chain must be finished
// within that and must not be mistaken for recursion.
TEST(ModuleGraphLayout, ALongChainListedBackwardsIsPlacedWithinTheSweepBound) {
    const Layout out = layout(chain_backwards(100), 700, 300);
    EXPECT_FALSE(out.recursion);
    ASSERT_EQ(out.rows.size(), 100u);
    EXPECT_EQ(out.rows.front(), std::vector<std::string>{"m1"});
    EXPECT_EQ(out.rows.back(), std::vector<std::string>{"m100"});
    EXPECT_EQ(sweep_bound(100), 1000);
    EXPECT_EQ(sweep_bound(5000), 50000);
}

// All measures scale with the canvas, so they must be exactly 0 here. The check for finite values
// comes first to name a division by zero clearly.
TEST(ModuleGraphLayout, AZeroSizedCanvasGivesFiniteBoxes) {
    const Layout out = layout({{"A", {"B"}}, {"B", {}}, {"C", {}}}, 0, 0);
    ASSERT_EQ(out.boxes.size(), 3u);
    for (const auto& box : out.boxes) {
        for (double v : {box.x, box.y, box.width, box.height}) {
            EXPECT_TRUE(std::isfinite(v)) << box.name;
            EXPECT_EQ(v, 0) << box.name;
        }
    }
}

// Both A and C lead to B, but B must end up one row below them, not pushed down once for each.
TEST(ModuleGraphLayout, AModuleFedByTwoNeedsBothVisitsInOneOrMoreSweeps) {
    // B is listed before its feeders: they are placed in the first sweep, B in the second.
    const Layout out = layout({{"B", {}}, {"A", {"B"}}, {"C", {"B"}}}, 100, 100);
    EXPECT_EQ(out.rows, (Rows{{"A", "C"}, {"B"}}));
}

// Pairs are ordered by level first, and those of equal level keep their order. With levels 0, 2, 2
// the row numbers lag behind the levels, so b and c each open a row; with 0, 1, 1 the second row
// already matches level 1 and c joins b.
TEST(ModuleGraphRows, ASkippedLevelOpensOneRowPerPair) {
    EXPECT_EQ(rows_of({{"a", 0}, {"b", 2}, {"c", 2}}), (Rows{{"a"}, {"b"}, {"c"}}));
    EXPECT_EQ(rows_of({{"b", 1}, {"a", 0}, {"c", 1}}), (Rows{{"a"}, {"b", "c"}}));
    EXPECT_EQ(rows_of({}), Rows{});
}

// Numbers are tried upwards from 1 until the callback answers false. The lowest free number wins,
// so with only receive_2 taken the result is receive_1, and a taken name without a number does not
// matter.
TEST(ModuleNames, TheFirstNumberTheTakenTestRefuses) {
    // The test stands for "a window of that name in the notebook or a page of that label".
    struct Case {
        const char* what;
        std::set<std::string> taken;
        std::string prefix, expected;
    };
    const Case cases[] = {
        {"nothing taken", {}, "receive", "receive_1"},
        {"a freed number is reused", {"receive_2"}, "receive", "receive_1"},
        {"a lane panel receive_1 blocks", {"receive", "receive_1"}, "receive", "receive_2"},
        {"another case does not block", {"Receive_1"}, "receive", "receive_1"},
        {"custom pages count on", {"custom_1", "custom_2"}, "custom", "custom_3"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const auto name = generate_name(c.prefix, [&](const std::string& candidate) {
            asked.push_back(candidate);
            return c.taken.contains(candidate);
        });
        EXPECT_EQ(name, c.expected) << c.what;
        // The last name asked about must be the one returned, which shows that no name is handed
        // out without having been tested.
        EXPECT_EQ(asked.back(), c.expected) << c.what;
    }
}

// Only the first match goes: "C A C" keeps its second C. The rest stays in the order it had, and a
// name that is not in the list changes nothing.
TEST(ServedCameras, DeletingRemovesTheFirstOccurrenceUnsorted) {
    EXPECT_EQ(remove_camera("A C B", "C"), "A B");
    EXPECT_EQ(remove_camera("C A C", "C"), "A C");
    EXPECT_EQ(remove_camera("A B", "C"), "A B");
    EXPECT_EQ(remove_camera("C", "C"), "");
    EXPECT_EQ(remove_camera("", "C"), "");
}

// The result is sorted even if no entry matches, as "B A" shows. Entries that become equal are not
// merged.
TEST(ServedCameras, RenamingReplacesEveryOccurrenceAndSorts) {
    EXPECT_EQ(rename_camera("B A", "X", "Y"), "A B");
    EXPECT_EQ(rename_camera("C A C", "C", "Z"), "A Z Z");
    EXPECT_EQ(rename_camera("b A", "A", "A"), "A b");  // character codes: upper case first
    EXPECT_EQ(rename_camera("", "A", "B"), "");
}

TEST(BossReceive, DeletingRemovesTheFirstEqualItem) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(remove_boss_receive({"R", "S", "R"}, "R"), (Items{"S", "R"}));
    EXPECT_EQ(remove_boss_receive({"S"}, "R"), (Items{"S"}));
}

// The selection is an index, with -1 for none. Renaming replaces every equal item in place and
// neither moves nor removes one, so the index stays valid as it is.
TEST(BossReceive, RenamingKeepsOrderAndSelection) {
    using Items = std::vector<std::string>;
    const Items items{"R", "S", "R"};
    const struct {
        const char* what;
        int selection;
        Items items;
        int selected;
    } cases[] = {
        {"the renamed module stays selected", 0, {"N", "S", "N"}, 0},
        {"another selection is kept", 1, {"N", "S", "N"}, 1},
        {"no selection stays none", -1, {"N", "S", "N"}, -1},
    };
    for (const auto& c : cases) {
        const auto [renamed, selected] = rename_boss_receive(items, c.selection, "R", "N");
        EXPECT_EQ(renamed, c.items) << c.what;
        EXPECT_EQ(selected, c.selected) << c.what;
    }
}

}  // namespace
