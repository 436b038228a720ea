#pragma once
// What a cell of a list (the vehicle list, the statistics table) shows of its text. A value of
// megabytes is kept whole where the program keeps it, but drawing it would hold the window for
// seconds and take gigabytes in the toolkit's text layout, for a cell a few hundred pixels wide.
#include <cstddef>
#include <string>
#include <string_view>

namespace helpers::cell_text {

// Characters a cell shows at most. Far above any real value: a time stamp has 26 characters, a
// licence plate about ten, a statistics item with a dozen attributes a few hundred; a column
// 500 pixels wide shows about 80.
inline constexpr std::size_t CELL_DISPLAY_LENGTH = 1000;

// `text` when it has at most CELL_DISPLAY_LENGTH characters (UTF-8), else its first
// CELL_DISPLAY_LENGTH characters followed by "…". Looks at no more than 4 bytes a character
// shown, however long `text` is.
std::string cell_text(std::string_view text);

}  // namespace helpers::cell_text
