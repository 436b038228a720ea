// The cost of reading a service reply that carries megabytes of attributes, the way the client
// reads one: fed to the incremental reader 2,048 bytes a read (the download, the upload reply and
// the picture reply) and parsed whole (the module log, the statistics and the alive poll).
// "One tag": every attribute on one element, refused past the bound before libxml2 reads them.
// "At the bound": elements of as many attributes as the bound lets through, which libxml2 reads.
// "Distinct names", "Declarations": a name or a DTD declaration of its own for each element,
// refused once past the bound on distinct names. "Contradicted": 16-bit units with a byte order
// mark whose declaration names Latin-1, then one tag of many attributes in single bytes.
// "In scope": as many namespaces in scope as the bound lets through, the first declared looked
// up on every element.
#include <benchmark/benchmark.h>

#include <string>

#include "vorpel_helpers/xml.h"

namespace {

namespace xml = vorpel_helpers::xml;

std::string one_tag(std::size_t size) {
    std::string out = "<reply><status>OK</status><conf";
    for (std::size_t i = 0; out.size() < size; ++i) out += " a" + std::to_string(i) + "=\"x\"";
    return out + "/></reply>";
}

std::string at_the_bound(std::size_t size) {
    std::string element = "<e";
    for (std::size_t i = 0; i < xml::MAX_START_TAG_ATTRIBUTES; ++i)
        element += " a" + std::to_string(i) + "=\"x\"";
    element += "/>";
    std::string out = "<reply><status>OK</status>";
    while (out.size() < size) out += element;
    return out + "</reply>";
}

std::string distinct_names(std::size_t size) {
    std::string out = "<reply>";
    for (std::size_t i = 0; out.size() < size; ++i) out += "<n" + std::to_string(i) + "/>";
    return out + "</reply>";
}

std::string declarations(std::size_t size) {
    std::string out = "<!DOCTYPE reply [";
    for (std::size_t i = 0; out.size() < size; ++i)
        out += "<!ELEMENT e" + std::to_string(i) + " ANY>";
    return out + "]><reply/>";
}

std::string contradicted(std::size_t size) {
    std::string out = "\xFF\xFE";
    // libxml2 switches after the name's closing quote, where its buffers have got to.
    for (const char c : std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"")) {
        out += c;
        out += '\0';
    }
    // libxml2 has read a few bytes past it as 16-bit units: blanks.
    out += "?>" + std::string(200, ' ') + "<r><x";
    for (std::size_t i = 0; out.size() < size; ++i) out += " a" + std::to_string(i) + "=\"1\"";
    return out + "/></r>";
}

std::string in_scope(std::size_t size) {
    std::string out = "<reply";
    for (std::size_t i = 0; i < xml::MAX_NAMESPACES_IN_SCOPE; ++i)
        out += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    out += ">";
    while (out.size() < size) out += "<p0:e p0:a=\"1\"/>";
    return out + "</reply>";
}

void in_pieces(benchmark::State& state, const std::string& reply) {
    for (auto _ : state) {
        xml::IncrementalReader reader;
        try {
            for (std::size_t at = 0; at < reply.size(); at += 2048)
                if (reader.feed(std::string_view(reply).substr(at, 2048))) break;
        } catch (const xml::ParseError&) {
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

void whole(benchmark::State& state, const std::string& reply) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(xml::ElementTree::parse_text(reply, "reply"));
        } catch (const xml::ParseError&) {
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

std::size_t megabytes(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) * 1000 * 1000;
}

void BM_OneTagInPieces(benchmark::State& state) { in_pieces(state, one_tag(megabytes(state))); }
void BM_OneTagWhole(benchmark::State& state) { whole(state, one_tag(megabytes(state))); }
void BM_AtTheBoundInPieces(benchmark::State& state) {
    in_pieces(state, at_the_bound(megabytes(state)));
}
void BM_AtTheBoundWhole(benchmark::State& state) { whole(state, at_the_bound(megabytes(state))); }

void BM_DistinctNamesWhole(benchmark::State& state) {
    whole(state, distinct_names(megabytes(state)));
}
void BM_DistinctNamesInPieces(benchmark::State& state) {
    in_pieces(state, distinct_names(megabytes(state)));
}
void BM_DeclarationsWhole(benchmark::State& state) { whole(state, declarations(megabytes(state))); }
void BM_ContradictedWhole(benchmark::State& state) { whole(state, contradicted(megabytes(state))); }
void BM_ContradictedInPieces(benchmark::State& state) {
    in_pieces(state, contradicted(megabytes(state)));
}
void BM_InScopeWhole(benchmark::State& state) { whole(state, in_scope(megabytes(state))); }
void BM_InScopeInPieces(benchmark::State& state) { in_pieces(state, in_scope(megabytes(state))); }

BENCHMARK(BM_OneTagInPieces)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTagWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtTheBoundInPieces)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtTheBoundWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctNamesWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctNamesInPieces)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeclarationsWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContradictedWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContradictedInPieces)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InScopeWhole)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InScopeInPieces)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
