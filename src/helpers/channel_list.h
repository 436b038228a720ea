#pragma once
// The update server's list of the service's update channels: a JSON array of names. The reply
// comes from outside, so only a short list of short, printable names is taken.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helpers::channel_list {

inline constexpr std::size_t MAX_CHANNELS = 100;
inline constexpr std::size_t MAX_NAME_BYTES = 100;

// The list used when the server cannot be asked.
std::vector<std::string> fallback();

// The channel names of `body`, in order; nothing when it is not a JSON array of at most
// MAX_CHANNELS non-empty texts of at most MAX_NAME_BYTES bytes without control characters.
std::optional<std::vector<std::string>> parse(std::string_view body);

}  // namespace helpers::channel_list
