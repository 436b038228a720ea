// The vehicle stream's framing and the picture reply reader with the cache-path rules. The
// first byte picks the target; for the stream, the second byte seeds where the bytes are cut.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "helpers/communication.h"
#include "helpers/communication_pictures.h"
#include "helpers/communication_stream.h"
#include "helpers/vehicle_tags.h"
#include "vorpel_helpers/xml.h"

namespace {

namespace comm = helpers::communication;
namespace xml = vorpel_helpers::xml;

// Feeds the text to one framer in pieces and collects only the complete documents. Without cuts
// the whole text goes in at once.
std::vector<std::string> documents(std::string_view text, const std::vector<std::size_t>& cuts) {
    comm::StreamFramer framer;
    std::vector<std::string> docs;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        // Keeps each cut between the previous one and the end of the text. For 70 bytes and cuts
        // at 64 and 75, the pieces are 0 to 64 and 64 to 70, and the last feed is empty.
        cut = std::min(std::max(cut, from), text.size());
        for (auto& item : framer.feed(text.substr(from, cut - from)))
            if (item.kind == comm::StreamItem::Kind::document) docs.push_back(std::move(item.text));
        from = cut;
    }
    for (auto& item : framer.feed(text.substr(from)))
        if (item.kind == comm::StreamItem::Kind::document) docs.push_back(std::move(item.text));
    return docs;
}

// Cuts lie 1 to 64 bytes apart. The generator is seeded from the input, so a finding repeats with
// the same bytes.
void stream(std::string_view text, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size();) {
        at += 1 + random() % 64;
        cuts.push_back(at);
    }
    const auto whole = documents(text, {});
    const auto pieces = documents(text, cuts);
    // A declaration can join the halves of a marker once removed, which a cut cannot foresee;
    // without one, how the bytes were cut must not matter.
    if (text.find("<?x") == std::string_view::npos && whole != pieces)
        fuzz::finding("documents depend on how the stream was cut");
    // Static, because the harness runs many times in one process and the plans do not depend on
    // the input.
    static const auto columns = [] {
        std::vector<comm::ColumnPlan> plans;
        const auto multi = helpers::vehicle_tags::default_multi_tags();
        for (const auto& title :
             helpers::vehicle_tags::column_titles(helpers::vehicle_tags::default_all_tags(), multi))
            plans.push_back(comm::column_plan(title, helpers::vehicle_tags::tag_names(), multi,
                                              {{"weight", "t"}, {"velocity", "km/h"}}));
        return plans;
    }();
    // The try is inside the loop, so one malformed document does not keep the later ones from
    // being read.
    for (const auto& doc : whole) {
        try {
            for (const auto& vehicle : comm::read_stream_document(doc).vehicles)
                for (const auto& column : columns)
                    comm::cell_text(vehicle, column, [](int, const std::string&) {});
        } catch (const xml::ParseError&) {
        }
    }
}

void check_component(const std::string& component) {
    if (component.empty() || component.size() > 200 || component == "." || component == "..")
        fuzz::finding("site component empty, dot or too long");
    // The cast matters where char is signed: a byte such as 0xC3 would be negative and wrongly
    // count as a control character.
    for (const char c : component)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            fuzz::finding("site component holds a separator or control character");
}

void pictures(std::string_view text) {
    std::optional<comm::PictureReply> reply;
    try {
        reply = comm::read_picture_reply(xml::ElementTree::parse_text(text));
    } catch (const xml::ParseError&) {
        return;
    }
    const std::string ts = "2024-05-06-07-08-09-123456";
    for (const auto& picture : reply->pictures) {
        const std::string index = picture.index.value_or("");
        check_component(comm::safe_site_component(index));
        // The same untrusted index fills all three arguments, so each part of the path is tried
        // with it. No path at all is a valid answer.
        if (const auto path = comm::image_path_without_story(index, index, index)) {
            if (path->find("..") != std::string::npos)
                fuzz::finding("a refused value named a path");
        }
        if (!picture.text) continue;
        // A decoding error ends the work on this picture only.
        try {
            const std::string bytes = comm::decode_base64_relaxed(*picture.text);
            (void)comm::is_jpeg(bytes);
            (void)comm::distance_offset(bytes, ts, 25.0);
            (void)comm::printable_bytes(bytes);
        } catch (const std::runtime_error&) {
        }
    }
}

}  // namespace

// Two bytes are taken off as control bytes, so shorter inputs are ignored. An odd first byte, such
// as 3, selects the pictures and leaves the second byte unused; an even one selects the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view text = fuzz::text_of(data + 2, size - 2);
    if (data[0] & 1)
        pictures(text);
    else
        stream(text, data[1]);
    return 0;
}
