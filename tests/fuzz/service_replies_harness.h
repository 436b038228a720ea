#pragma once
// The readers of service replies under hostile bytes: the alive reply, the incremental reader
// of the download fed in pieces, the exchange's whole-reply parse with the module log and
// statistics decoding. Only the documented error types may come out, and a document read in
// pieces must be the document read whole. Used by the libFuzzer harness and by a unit test
// that runs the seeds and a fixed number of derived inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "helpers/communication.h"

namespace ovu_fuzz {

namespace comm = helpers::communication;
namespace xml = vorpel_helpers::xml;

// Runs `step`; any exception but the reader's documented ones is a finding.
template <class Step>
void expect_documented(Step&& step) {
    try {
        step();
    } catch (const std::runtime_error&) {
        // ParseError, TooLargeError and the decoders' runtime errors are the documented ones.
    } catch (...) {
        std::abort();
    }
}

// The document the reader gives for `bytes` fed in pieces whose sizes come from `seed`; nothing
// when they hold no complete document or the reader refuses them.
inline std::optional<std::string> read_in_pieces(std::string_view bytes, std::uint32_t seed) {
    xml::IncrementalReader reader(1 << 20);
    try {
        while (!bytes.empty()) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t size = 1 + (seed >> 16) % 64;
            const std::size_t n = size < bytes.size() ? size : bytes.size();
            if (reader.feed(bytes.substr(0, n))) return reader.take().root().to_string();
            bytes.remove_prefix(n);
        }
    } catch (const xml::ParseError&) {
    }
    return std::nullopt;
}

inline int service_replies_one_input(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    expect_documented([&] { comm::read_alive_reply(bytes.substr(0, 2048)); });

    std::optional<std::string> fed_whole;
    expect_documented([&] {
        xml::IncrementalReader reader(1 << 20);
        try {
            if (reader.feed(bytes)) fed_whole = reader.take().root().to_string();
        } catch (const xml::ParseError&) {
        }
    });
    std::optional<std::string> pieces;
    expect_documented(
        [&] { pieces = read_in_pieces(bytes, size > 0 ? data[0] : 0u); });
    // A complete document is the same whichever way its bytes arrived, also when bytes follow it.
    if (fed_whole && pieces && *fed_whole != *pieces) std::abort();
    // Bytes that parse whole as one document are a reply the reader must read, as that document.
    std::optional<std::string> whole;
    expect_documented([&] {
        try {
            whole = xml::ElementTree::parse_text(bytes, "reply").root().to_string();
        } catch (const xml::ParseError&) {
        }
    });
    if (whole && pieces != whole) std::abort();

    expect_documented([&] {
        const auto reply = comm::parse_reply(bytes);
        const auto root = reply.root();
        comm::child_text(root, comm::R_STATUS);
        if (const auto content = comm::child_text(root, comm::R_CONTENT)) {
            const std::string decoded = comm::decode_base64_relaxed(*content);
            comm::to_valid_utf8(decoded);
            expect_documented([&] { comm::statistics_rows(decoded); });
        }
    });
    expect_documented([&] { comm::statistics_rows(bytes); });
    return 0;
}

}  // namespace ovu_fuzz
