// The fake service's output port (the vehicle stream) and pictures port.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "fakes/fake_service.h"
#include "helpers/communication_pictures.h"
#include "support/test_paths.h"

namespace ovu_test {

namespace {

// Takes the first match only and looks for `close` after `open`. A missing tag and an empty
// element both give an empty string, so callers cannot tell them apart.
std::string text_between(const std::string& text, const std::string& open,
                         const std::string& close) {
    const auto begin = text.find(open);
    if (begin == std::string::npos) return {};
    const auto from = begin + open.size();
    const auto end = text.find(close, from);
    return end == std::string::npos ? std::string() : text.substr(from, end - from);
}

// A file that cannot be opened gives an empty string, not an error; photo() and photo_of_size()
// then pass the empty string on.
std::string read_photo_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Civil date of a day count since 1970-01-01.
void civil_from_days(long long z, int& y, int& m, int& d) {
    // Shifts the count so that it starts on 1 March of year 0, which puts the leap day at the end
    // of each counted year. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10,
    // which gives 1970-01-01.
    z += 719468;
    // C++ division truncates towards zero, so negative counts are moved down first to get the
    // floor.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next civil year.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

// Clears the generator because serve_output() plays the steps and then any generator; each of the
// two setters removes what the other one left.
void FakeService::set_output_script(std::vector<StreamStep> steps, bool close_after) {
    std::lock_guard lock(mutex_);
    output_steps_ = std::move(steps);
    output_generator_ = nullptr;
    output_close_after_ = close_after;
}

void FakeService::set_output_generator(StreamGenerator next, std::chrono::milliseconds pause,
                                       bool close_after) {
    std::lock_guard lock(mutex_);
    output_steps_.clear();
    output_generator_ = std::move(next);
    output_pause_ = pause;
    output_close_after_ = close_after;
}

FakeService::StreamGenerator FakeService::endless_document(std::size_t chunk) {
    // The filler is captured by value, so the returned function owns it. It always gives a value,
    // so only a failed write or the fake's stop ends the loop in serve_output().
    return [filler = std::string(chunk, 'x')](std::size_t n) -> std::optional<std::string> {
        if (n == 0)
            return std::string("<zld v=\"1\"><site><name>S1</name><vehicles><vehicle><wim><ts>");
        return filler;
    };
}

std::string FakeService::vehicle_document(const std::string& ts, const std::string& lane,
                                          const std::string& site, const std::string& extra_wim) {
    return "<zld v=\"1\"><site><name>" + site + "</name><vehicles><vehicle><wim><ts>" + ts +
           "</ts><lane>" + lane + "</lane>" + extra_wim +
           "</wim></vehicle></vehicles></site></zld>";
}

void FakeService::set_picture_replier(PictureReplier replier) {
    std::lock_guard lock(mutex_);
    picture_replier_ = std::move(replier);
}

// Sleeps in slices of at most 20 ms so that a long pause does not hold up the destructor. False
// means the fake is stopping and the caller must send nothing more.
bool FakeService::pause_for(std::chrono::milliseconds pause) {
    const auto until = Clock::now() + pause;
    while (Clock::now() < until) {
        if (stopping_) return false;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
    }
    return !stopping_;
}

void FakeService::serve_output(int fd, Connection record) {
    std::vector<StreamStep> steps;
    StreamGenerator generator;
    std::chrono::milliseconds pause{0};
    bool close_after = false;
    {
        // The script is copied under the lock and played without it: a later setter affects new
        // connections only, and a slow client does not block the other users of the mutex.
        std::lock_guard lock(mutex_);
        steps = output_steps_;
        generator = output_generator_;
        pause = output_pause_;
        close_after = output_close_after_;
    }
    bool going = true;
    for (const auto& step : steps) {
        if (!send_bytes(fd, step.bytes) || !pause_for(step.pause)) {
            going = false;
            break;
        }
    }
    if (generator) {
        for (std::size_t n = 0; going; ++n) {
            const auto doc = generator(n);
            if (!doc) break;
            going = send_bytes(fd, *doc) && pause_for(pause);
        }
    }
    // A generator that runs out leaves `going` true, so `close_after` decides here; after a failed
    // write or a stop the socket is closed at once.
    if (going && !close_after) hold_open(fd, false);
    ::close(fd);
    finish(std::move(record));
}

void FakeService::serve_pictures(int fd, Connection record) {
    PictureReplier replier;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the test's replier runs without mutex_ held and may itself call methods
        // that lock it.
        replier = picture_replier_;
    }
    const std::string reply = replier ? replier(record.raw) : default_picture_reply(record.raw);
    send_bytes(fd, reply);
    ::close(fd);
    finish(std::move(record));
}

std::string FakeService::shifted_time(const std::string& ts, long long micros, int digits) {
    const auto base = helpers::communication::parse_time_stamp(ts);
    if (!base) return {};
    const long long total = *base + micros;
    long long seconds = total / 1000000;
    long long fraction = total % 1000000;
    // Brings the remainder into 0..999999, as the day split below does for seconds. A total of
    // -100000 becomes second -1 with fraction 900000, then day -1 with rest 86399:
    // 1969-12-31-23-59-59-900000.
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int y = 0, m = 0, d = 0;
    civil_from_days(days, y, m, d);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02lld-%02lld-%02lld-%06lld", y, m, d,
                  rest / 3600, rest / 60 % 60, rest % 60, fraction);
    std::string out = text;
    // Cuts digits without rounding: with `digits` 3, a fraction of 123999 ends as 123. `digits`
    // must lie within 0..6.
    out.resize(out.size() - static_cast<std::size_t>(6 - digits));
    return out;
}

std::string FakeService::photo(const std::optional<std::string>& photo_time, int variant) {
    std::string jpeg =
        read_photo_file(data_dir() / "photos" / (variant % 2 == 0 ? "photo_a.jpg" : "photo_b.jpg"));
    if (!photo_time || jpeg.size() < 2) return jpeg;
    // A comment segment right after the start of image holds the marker.
    const std::string comment = "ZeLVO_PHOTO_TS:" + *photo_time;
    // The segment length counts its own two bytes but not the marker, and is written high byte
    // first. A 23-character time stamp makes a 38-byte comment and length 40, stored as 00 28.
    const std::size_t length = comment.size() + 2;
    std::string segment = "\xFF\xFE";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment += comment;
    jpeg.insert(2, segment);
    return jpeg;
}

std::string FakeService::photo_of_size(int width, int height,
                                       const std::optional<std::string>& photo_time) {
    std::string jpeg = photo(photo_time);
    // The first start-of-frame marker (C0-CF less the table markers C4, C8, CC): its height
    // and width follow the segment length and the sample precision.
    for (std::size_t at = 2; at + 9 <= jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Counted from the marker's FF: two marker bytes, two length bytes and one precision
            // byte, so height is at 5 and width at 7. Both are 16-bit, high byte first: 4000 is
            // stored as 0F A0.
            jpeg[at + 5] = static_cast<char>(height >> 8 & 0xFF);
            jpeg[at + 6] = static_cast<char>(height & 0xFF);
            jpeg[at + 7] = static_cast<char>(width >> 8 & 0xFF);
            jpeg[at + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
        // The stored length leaves out the two marker bytes, hence the extra 2; a length of 16
        // moves on by 18.
        at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 |
                   static_cast<unsigned char>(jpeg[at + 3]));
    }
    return jpeg;
}

std::string FakeService::default_picture_reply(const std::string& request) {
    const std::string ts = text_between(request, "<ts>", "</ts>");
    int story = 0;
    try {
        // std::stoi throws for a missing or non-numeric element, which then counts as story 0.
        story = std::stoi(text_between(request, "<max_story>", "</max_story>"));
    } catch (...) {
        story = 0;
    }
    // Bounds the reply to 41 photos, whatever the request asks for.
    story = std::clamp(story, 0, 20);
    std::string reply = "<reply><status>OK</status><pictures>";
    for (int index = -story; index <= story; ++index) {
        // The index is scaled to microseconds: a max_story of 2 gives five photos, from -200 ms to
        // +200 ms.
        const std::string time = shifted_time(ts, index * 100000LL);
        reply += "<picture index=\"" + std::to_string(index) + "\">" +
                 encode_base64(photo(time.empty() ? std::nullopt : std::optional(time), index)) +
                 "</picture>";
    }
    return reply + "</pictures></reply>";
}

}  // namespace ovu_test
