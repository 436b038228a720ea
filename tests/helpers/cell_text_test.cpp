/*
 * Checks that cell_text leaves a text of up to CELL_DISPLAY_LENGTH characters as it is and cuts a
 * longer one to that length with an ellipsis behind it.
 */
#include "helpers/cell_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ct = helpers::cell_text;

TEST(CellText, ALongTextShowsItsDisplayLengthThenAnEllipsis) {
    // The cases are built from the constant, so they stay on the boundary when it changes.
    const std::size_t n = ct::CELL_DISPLAY_LENGTH;
    const std::string ellipsis = "\u2026";
    const std::string e_acute = "\u00e9";
    // The string constructor repeats only a single char, which cannot hold a two-byte character.
    auto times = [](const std::string& piece, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += piece;
        return text;
    };
    // A cut text is one character longer than the limit, since the ellipsis comes on top of the n
    // characters kept.
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"empty", "", ""},
        {"a plate", "LJ 12-ABC", "LJ 12-ABC"},
        {"exactly the display length", std::string(n, 'x'), std::string(n, 'x')},
        {"one character more", std::string(n + 1, 'x'), std::string(n, 'x') + ellipsis},
        {"4 MB", std::string(4u << 20, 'x'), std::string(n, 'x') + ellipsis},
        // Characters are counted, not bytes, and none is cut in two.
        {"two-byte characters that fit", times(e_acute, n), times(e_acute, n)},
        {"two-byte characters beyond", times(e_acute, n + 1), times(e_acute, n) + ellipsis},
        {"a four-byte character at the edge", std::string(n - 1, 'x') + "\U0001F69A" + "y",
         std::string(n - 1, 'x') + "\U0001F69A" + ellipsis},
    };
    for (const auto& c : cases) EXPECT_EQ(ct::cell_text(c.text), c.shown) << c.name;
}
