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

// What a reader or the whole parse makes of some bytes: a document, an error, or neither when
// the bytes stop inside a document.
struct Read {
    std::optional<std::string> document;
    std::optional<std::string> error;
};

// The reader fed `bytes` in pieces of the sizes `next_size` gives, until it has a document.
template <class NextSize>
Read read_in_pieces(std::string_view bytes, NextSize next_size) {
    xml::IncrementalReader reader(comm::MAX_REPLY_BYTES);
    Read out;
    try {
        bool complete = false;
        while (!bytes.empty() && !complete) {
            const std::size_t size = next_size();
            const std::size_t n = size < bytes.size() ? size : bytes.size();
            complete = reader.feed(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
        if (complete || reader.end_of_input()) out.document = reader.take().root().to_string();
    } catch (const xml::ParseError& e) {
        out.error = e.what();
    }
    return out;
}

inline int service_replies_one_input(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    expect_documented([&] { comm::read_alive_reply(bytes.substr(0, 2048)); });

    Read whole;
    expect_documented([&] {
        try {
            whole.document = xml::ElementTree::parse_text(bytes, "reply").root().to_string();
        } catch (const xml::ParseError& e) {
            whole.error = e.what();
        }
    });
    // The bytes fed as one piece, as the client reads them (2,048 bytes a read), and in small
    // pieces of sizes drawn from the input.
    std::uint32_t seed = size > 0 ? data[0] : 0u;
    const auto drawn = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>(1 + (seed >> 16) % 64);
    };
    Read reads[3];
    expect_documented([&] { reads[0] = read_in_pieces(bytes, [] { return std::size_t(-1); }); });
    expect_documented([&] { reads[1] = read_in_pieces(bytes, [] { return std::size_t{2048}; }); });
    expect_documented([&] { reads[2] = read_in_pieces(bytes, drawn); });
    for (const Read& read : reads) {
        // A complete document is the same whichever way its bytes arrived, also when bytes
        // follow it; bytes that parse whole as one document are read as that document.
        if (read.document && reads[0].document && *read.document != *reads[0].document)
            std::abort();
        if (whole.document && read.document != whole.document) std::abort();
        // A fault is told in the whole parse's own words.
        if (read.error && read.error != whole.error) std::abort();
    }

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
