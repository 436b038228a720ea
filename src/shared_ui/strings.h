#pragma once
// The one place where text changes type: the core speaks UTF-8 std::string, windows wxString.
#include <wx/string.h>

#include <string>
#include <string_view>

namespace shared_ui {

inline wxString to_wx(std::string_view utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

inline std::string from_wx(const wxString& text) {
    const wxScopedCharBuffer buf = text.utf8_str();
    return std::string(buf.data(), buf.length());
}

}  // namespace shared_ui
