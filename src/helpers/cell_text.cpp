#include "helpers/cell_text.h"

namespace helpers::cell_text {

std::string cell_text(std::string_view text) {
    // A character starts at every byte that is not a continuation byte (10xxxxxx) and has at
    // most four bytes; bytes that are not UTF-8 stop the walk at that many bytes all the same.
    constexpr std::size_t MAX_BYTES = 4 * CELL_DISPLAY_LENGTH;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 && at < MAX_BYTES) continue;
        if (characters == CELL_DISPLAY_LENGTH || at >= MAX_BYTES)
            return std::string(text.substr(0, at)) + "\u2026";
        ++characters;
    }
    return std::string(text);
}

}  // namespace helpers::cell_text
