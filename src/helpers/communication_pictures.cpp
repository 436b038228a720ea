/*
 * Turns the reply to a picture request into JPEG files in a cache tree, and works out how far each
 * photo lies from its vehicle. receive_picture_reply collects socket reads until one XML document
 * is complete, read_picture_reply reduces it to a status and a list of base64 texts, and save_pics
 * decodes, checks and writes them. Text from the network becomes part of paths, so the strict time
 * stamp parser, the digit test for lanes and the replacement of separators in site names all run
 * before a path is built. The same parser gives distance_offset its two times. No state is kept
 * between calls.
 */
#include "helpers/communication_pictures.h"

#include <cmath>
#include <system_error>

#include "helpers/atomic_file.h"
#include "helpers/communication.h"
#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "vehicle_photos/vehicle_image_logic.h"
#include "vorpel_helpers/log.h"
#include "vorpel_helpers/xml.h"

namespace helpers::communication {

namespace xml = vorpel_helpers::xml;
namespace log = vorpel_helpers::log;

namespace {

// Reads exactly `width` decimal digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    // The bounds test comes first so the loop can index freely. Signs and spaces fail like any
    // other non-digit.
    if (pos + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. For 2024-02-29, y becomes 2023 and doy is (153 * 11 + 2) / 5 + 28 = 365.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to
    // 1970-01-01. 2024-02-29 gives 5 * 146097 + 8765 - 719468 = 19782.
    return era * 146097 + doe - 719468;
}

int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // `m` indexes the table unchecked, so callers must have confirmed 1 to 12 first.
    return m == 2 && leap ? 29 : days[m - 1];
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<std::int64_t> parse_time_stamp(std::string_view text) {
    // YYYY-mm-dd-HH-MM-SS-f (f: 1 to 6 digits)
    static constexpr std::size_t dashes[] = {4, 7, 10, 13, 16, 19};
    // Twenty fixed characters plus one to six fraction digits. Passing this test is what makes the
    // fixed positions below, up to text[19] and substr(20), valid.
    if (text.size() < 21 || text.size() > 26) return std::nullopt;
    for (const std::size_t d : dashes)
        if (text[d] != '-') return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2),
               hour = digits(text, 11, 2), minute = digits(text, 14, 2),
               second = digits(text, 17, 2);
    const std::string_view fraction = text.substr(20);
    if (!year || !month || !day || !hour || !minute || !second || !all_digits(fraction))
        return std::nullopt;
    // The month range has to be tested before days_in_month is called, which the short-circuit
    // order guarantees.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    std::int64_t micros = 0;
    // Missing places are filled with zeros on the right, as in a decimal fraction: "5" gives
    // 500000 and "000123" gives 123.
    for (std::size_t i = 0; i < 6; ++i)
        micros = micros * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    const std::int64_t seconds =
        days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
    return seconds * 1000000 + micros;
}

std::string safe_site_component(std::string_view site) {
    std::string out;
    for (const char c : site) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up stay, so UTF-8 names survive. Names that differ only in replaced
        // characters share a folder: "a/b" and "a_b" both give "a_b".
        out += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
    }
    if (out.size() > 200) {
        // out[cut] is the first byte to be dropped. If a three-byte character fills bytes 199 to
        // 201, out[200] is a continuation byte, so cut moves to 199 and the whole character goes.
        std::size_t cut = 200;
        // Never end inside a UTF-8 character: back off over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    // Tested last because the cut can also leave nothing, when the text begins with a long run of
    // continuation bytes.
    if (out.empty() || out == "." || out == "..") out = "_";
    return out;
}

std::optional<std::string> hour_folder(std::string_view site, std::string_view ts) {
    // A time stamp that parses has its dashes at known places, so the prefixes of 10 and 13
    // characters are exactly the date and the date with hour.
    if (!parse_time_stamp(ts)) return std::nullopt;
    return std::string(IMG_CACHE) + "/" + safe_site_component(site) + "/" +
           std::string(ts.substr(0, 10)) + "-hh-mm-ss/" + std::string(ts.substr(0, 13)) + "-mm-ss";
}

std::optional<std::string> image_path_without_story(std::string_view site, std::string_view ts,
                                                    std::string_view lane) {
    if (!all_digits(lane)) return std::nullopt;
    const auto folder = hour_folder(site, ts);
    if (!folder) return std::nullopt;
    return *folder + "/" + std::string(ts) + "_" + std::string(lane);
}

bool is_jpeg(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.starts_with("\xFF\xD8") && bytes.ends_with("\xFF\xD9");
}

std::optional<std::string> marker_time(std::string_view photo) {
    const std::size_t at = photo.find(PHOTO_MARKER);
    if (at == std::string_view::npos) return std::nullopt;
    // The extra 1 skips one byte between marker and time, whatever it is. The 23 bytes taken fit a
    // time stamp with three fraction digits.
    const std::size_t begin = at + PHOTO_MARKER.size() + 1;
    if (begin >= photo.size()) return std::string();
    return std::string(photo.substr(begin, 23));
}

std::optional<double> distance_offset(std::string_view photo, std::string_view ts,
                                      double velocity) {
    const auto time = marker_time(photo);
    if (!time) return std::nullopt;
    const auto photo_us = parse_time_stamp(*time);
    const auto vehicle_us = parse_time_stamp(ts);
    if (!photo_us || !vehicle_us) return std::nullopt;
    // The subtraction is done on integers, so it is exact before the change to double. A photo
    // half a second after the vehicle at velocity 20 gives 10.0; one taken earlier gives a
    // negative offset.
    const double seconds = static_cast<double>(*photo_us - *vehicle_us) / 1e6;
    const double offset = text_forms::round_half_even(seconds * velocity, 2);
    if (!std::isfinite(offset)) return std::nullopt;
    return offset;
}

PictureReply read_picture_reply(const xml::ElementTree& reply) {
    PictureReply out;
    const xml::Element root = reply.root();
    if (!root) return out;
    // An empty status element gives "", a missing one leaves no value; ok() is false for both.
    if (const xml::Element status = root.find("status")) out.status = status.text().value_or("");
    const xml::Element pictures = root.find("pictures");
    out.has_pictures = static_cast<bool>(pictures);
    if (!pictures) return out;
    for (const xml::Element& picture : pictures.findall("picture"))
        out.pictures.push_back({picture.get("index"), picture.text()});
    return out;
}

std::optional<PictureReply> receive_picture_reply(tcp_client::TcpClient& client,
                                                  std::chrono::milliseconds timeout,
                                                  std::size_t max_bytes) {
    xml::IncrementalReader reader(max_bytes);
    while (true) {
        // The time-out applies to each read, so a slow peer that keeps sending can take longer in
        // total.
        const std::string bytes = client.receive(consts::BUFFER_SIZE, timeout);
        if (bytes.empty()) return std::nullopt;
        try {
            if (reader.feed(bytes)) return read_picture_reply(reader.take());
        } catch (const xml::TooLargeError&) {
            // Handlers are tried in order, so these two must stay ahead of the ParseError one,
            // which would also catch any type derived from it.
            throw;
        } catch (const xml::BoundError&) {
            // More bytes cannot make it readable.
            throw;
        } catch (const xml::ParseError&) {
            return std::nullopt;
        }
    }
}

std::string printable_bytes(std::string_view bytes, std::size_t limit) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // The limit is tested before each byte, so an escape may overshoot it by three characters
        // before "..." is added.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a literal "\x41" sent by the peer cannot be mistaken
        // for an escaped byte.
        if (u >= 0x20 && u < 0x7f && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string printable_joined(std::string_view first, std::string_view second, std::size_t limit) {
    // Every byte shows as at least one character, so no more than `limit` bytes are shown, and
    // one byte more tells whether the text was cut.
    const std::size_t wanted = limit + 1;
    std::string head(first.substr(0, wanted));
    head.append(second.substr(0, wanted - head.size()));
    return printable_bytes(head, limit);
}

SavedPhotos save_pics(const std::vector<ReplyPicture>& pictures, std::string_view ts,
                      std::string_view lane, std::optional<double> velocity,
                      const std::function<std::string()>& site,
                      const std::filesystem::path& app_path, const PhotoLog& log) {
    SavedPhotos saved;
    // "_" fills the site's place because only the time stamp and lane are tested here. This check
    // is what allows hour_folder to be dereferenced further down.
    if (!image_path_without_story("_", ts, lane)) {
        log(log::WARNING, "Refused to store photos of vehicle " + printable_bytes(ts) +
                              " on lane " + printable_bytes(lane) +
                              ": its time stamp or lane cannot name a cache file.");
        return saved;
    }
    for (const ReplyPicture& picture : pictures) {
        if (!picture.text) continue;
        std::string bytes;
        try {
            bytes = decode_base64_relaxed(*picture.text);
        } catch (const std::exception& e) {
            log(log::WARNING, std::string("Received image string is not base64: ") + e.what());
            continue;
        }
        if (!is_jpeg(bytes)) {
            log(log::WARNING,
                "Received image string not in correct format: " + printable_bytes(bytes));
            continue;
        }
        const auto index = picture.index ? text_forms::parse_int(*picture.index) : std::nullopt;
        if (!index || *index < -MAX_STORY_INDEX || *index > MAX_STORY_INDEX) {
            log(log::WARNING, "Received image without a usable index: " +
                                  printable_bytes(picture.index.value_or("")));
            continue;
        }
        const int story = static_cast<int>(*index);
        // Without a velocity, or at zero, the photo is still saved but gets no offset.
        if (velocity && *velocity != 0.0)
            if (const auto offset = distance_offset(bytes, ts, *velocity))
                saved.offsets[story] = *offset;
        // The site is asked for again here, so photos of one reply can land in different folders
        // if it changes; the last one written is reported.
        const std::string folder = *hour_folder(site(), ts);
        std::filesystem::create_directories(app_path / folder);
        atomic_file::replace_file(app_path / folder /
                                      (std::string(ts) + "_" + std::string(lane) + "_" +
                                       vehicle_photos::vehicle_image::format_num(story) + ".jpeg"),
                                  bytes);
        saved.folder = folder;
    }
    return saved;
}

}  // namespace helpers::communication
