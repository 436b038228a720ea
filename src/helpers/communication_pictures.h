#pragma once
// The picture transfer without a window: vehicle time stamps, picture-cache paths built from
// network text, the photo time-stamp marker and distance offsets, reading a picture reply and
// saving its photos. The picture thread of the main window only adds the socket and the viewer.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/tcp_client.h"

namespace vorpel_helpers::xml {
class ElementTree;
}

namespace helpers::communication {

// ------------------------------------------------------------ time stamps
// A "%Y-%m-%d-%H-%M-%S-%f" time (1 to 6 fraction digits) as microseconds since 1970-01-01 of
// the proleptic calendar, without time zone; nothing for any other text or an impossible date.
std::optional<std::int64_t> parse_time_stamp(std::string_view text);

// ------------------------------------------------------------ picture cache
inline constexpr char IMG_CACHE[] = "img_cache";
inline constexpr int MAX_STORY_INDEX = 999;

// The site name as one path component: "/", "\\", NUL and control characters become "_", "",
// "." and ".." become "_", and it is cut to at most 200 bytes (before a UTF-8 character).
std::string safe_site_component(std::string_view site);

// The hour folder of a vehicle relative to the program folder,
// img_cache/<site>/<ts[:10]>-hh-mm-ss/<ts[:13]>-mm-ss; nothing when the time stamp is not in
// its form.
std::optional<std::string> hour_folder(std::string_view site, std::string_view ts);

// The vehicle's photo path without the story part (hour folder, "/", ts, "_", lane); nothing
// when the time stamp is not in its form or the lane is not all decimal digits.
std::optional<std::string> image_path_without_story(std::string_view site, std::string_view ts,
                                                    std::string_view lane);

// ------------------------------------------------------------ photos
inline constexpr std::string_view PHOTO_MARKER = "ZeLVO_PHOTO_TS";

// True for JPEG framing: FF D8 at the start, FF D9 at the end, at least four bytes.
bool is_jpeg(std::string_view bytes);

// The photo time text after the first marker (up to 23 bytes), nothing without a marker.
std::optional<std::string> marker_time(std::string_view photo);

// (photo time - vehicle time) in seconds times `velocity`, rounded to two places, ties to
// even; nothing without a marker or when either time is not in its form.
std::optional<double> distance_offset(std::string_view photo, std::string_view ts, double velocity);

// ------------------------------------------------------------ reply
struct ReplyPicture {
    std::optional<std::string> index;  // the `index` attribute
    std::optional<std::string> text;   // base64 text
};

struct PictureReply {
    std::optional<std::string> status;
    bool has_pictures = false;
    std::vector<ReplyPicture> pictures;
    bool ok() const { return status && *status == "OK"; }
};

PictureReply read_picture_reply(const vorpel_helpers::xml::ElementTree& reply);

// Picture replies carry megabytes of base64; past this the try fails.
inline constexpr std::size_t MAX_PICTURE_REPLY = 64u * 1024u * 1024u;

// Reads one reply from a connected socket: reads of at most BUFFER_SIZE bytes, each bounded by
// `timeout`, until the bytes form one document. Nothing when the peer closes first or sends
// what cannot become a document; NetError for a reset, time-out or abort; TooLargeError past
// `max_bytes`; BoundError for a reply refused by a bound of the reader.
std::optional<PictureReply> receive_picture_reply(tcp_client::TcpClient& client,
                                                  std::chrono::milliseconds timeout,
                                                  std::size_t max_bytes = MAX_PICTURE_REPLY);

// What save_pics reports.
using PhotoLog = std::function<void(int level, const std::string& text)>;

struct SavedPhotos {
    std::string folder;             // hour folder relative to the program folder; "" if none
    std::map<int, double> offsets;  // story index -> distance offset
};

// Saves the photos of one reply under `app_path`. A photo without text, with base64 that does
// not decode, without an integer index within +-MAX_STORY_INDEX, or failing the JPEG test is
// skipped (the last with a warning); the others are written whole through a temporary file.
// `site` is read once per saved photo. Nothing is saved when the time stamp or lane is
// refused for a path (a warning).
SavedPhotos save_pics(const std::vector<ReplyPicture>& pictures, std::string_view ts,
                      std::string_view lane, std::optional<double> velocity,
                      const std::function<std::string()>& site,
                      const std::filesystem::path& app_path, const PhotoLog& log);

// A log text of peer bytes: printable ASCII as is, other bytes escaped, cut to about `limit`.
std::string printable_bytes(std::string_view bytes, std::size_t limit = 200);
// The same for two pieces read as one, without joining them first: the first may be a buffer of
// megabytes, of which only the start is ever shown.
std::string printable_joined(std::string_view first, std::string_view second,
                             std::size_t limit = 200);

}  // namespace helpers::communication
