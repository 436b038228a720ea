// The vehicle stream's parsing cost: a raw libxml2 parse of pre-cut documents against the whole
// path a document takes in the client (framing from 2048-byte reads, parse, flattening and the
// cell texts of the default columns). Reported as documents per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "helpers/communication_stream.h"
#include "helpers/vehicle_tags.h"
#include "vorpel_helpers/xml.h"

namespace {

namespace comm = helpers::communication;

constexpr int VEHICLES = 100000;

std::string document(int n) {
    const std::string ts = "2024-05-06-07-" + std::to_string(10 + n / 60000 % 50) + "-" +
                           std::to_string(10 + n / 1000 % 50) + "-" + std::to_string(n % 1000);
    return "<?xml version=\"1.0\" ?><zld v=\"1\"><site><name>S1</name><vehicles><vehicle><wim>"
           "<ts>" +
           ts + "</ts><lane>" + std::to_string(1 + n % 4) +
           "</lane><v>25.3</v><gvw>402.5</gvw><axconfig>H2S3</axconfig><naxles>5</naxles>"
           "<acws><w>60.1</w><w>100.4</w><w>80.0</w><w>80.0</w><w>82.0</w></acws>"
           "<ads><d>3.5</d><d>6.1</d><d>1.3</d><d>1.3</d></ads><T>21.5</T></wim>"
           "<anpr><lp>AB" +
           std::to_string(n % 10000) +
           "</lp></anpr></vehicle></vehicles>"
           "</site></zld>";
}

const std::vector<std::string>& documents() {
    static const std::vector<std::string> docs = [] {
        std::vector<std::string> out;
        out.reserve(VEHICLES);
        for (int n = 0; n < VEHICLES; ++n) out.push_back(document(n));
        return out;
    }();
    return docs;
}

const std::string& stream() {
    static const std::string text = [] {
        std::string out;
        for (const auto& doc : documents()) out += doc;
        return out;
    }();
    return text;
}

void BM_RawParse(benchmark::State& state) {
    std::vector<std::string> cut;
    for (const auto& doc : documents()) cut.push_back(doc.substr(22));  // without declaration
    for (auto _ : state) {
        for (const auto& doc : cut) {
            auto tree = vorpel_helpers::xml::ElementTree::parse_text(doc, "raw");
            benchmark::DoNotOptimize(tree);
        }
    }
    state.SetItemsProcessed(state.iterations() * VEHICLES);
}

void BM_ClientPath(benchmark::State& state) {
    const auto multi = helpers::vehicle_tags::default_multi_tags();
    std::vector<comm::ColumnPlan> columns;
    for (const auto& title :
         helpers::vehicle_tags::column_titles(helpers::vehicle_tags::default_all_tags(), multi))
        columns.push_back(comm::column_plan(title, helpers::vehicle_tags::tag_names(), multi,
                                            {{"weight", "t"}, {"velocity", "km/h"}}));
    const comm::CellLog quiet = [](int, const std::string&) {};
    const std::string& text = stream();
    for (auto _ : state) {
        comm::StreamFramer framer;
        std::size_t rows = 0;
        for (std::size_t at = 0; at < text.size(); at += 2048) {
            for (const auto& item : framer.feed(std::string_view(text).substr(at, 2048))) {
                for (const auto& vehicle : comm::read_stream_document(item.text).vehicles) {
                    for (const auto& column : columns)
                        benchmark::DoNotOptimize(comm::cell_text(vehicle, column, quiet));
                    ++rows;
                }
            }
        }
        if (rows != VEHICLES) state.SkipWithError("vehicles lost");
    }
    state.SetItemsProcessed(state.iterations() * VEHICLES);
}

// One document that never sends its end marker, `MiB` long, fed as the monitoring thread reads it
// (2,048 bytes a read) until it is dropped as too large or the bytes run out. The framer looks
// at each byte a bounded number of times, so 16 MiB costs about four times 4 MiB.
void BM_UnendedDocument(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    std::string text = "<zld v=\"1\"><site><vehicles>";
    while (text.size() < size) text += "<value>12.5</value>";
    text.resize(size);
    for (auto _ : state) {
        comm::StreamFramer framer;
        std::size_t items = 0;
        for (std::size_t at = 0; at < text.size(); at += 2048)
            items += framer.feed(std::string_view(text).substr(at, 2048)).size();
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// One vehicle of `tags` distinct tags (group-tag pairs of 250 tags a group, so few distinct
// element names), read as the client reads a stream document: parse, flatten, id and the cells
// of the default columns. The record keeps one value per tag, so each tag is looked up once as
// it is set; 100k tags should cost about four times 25k.
void BM_VehicleOfManyTags(benchmark::State& state) {
    constexpr int TAGS_PER_GROUP = 250;
    const int tags = static_cast<int>(state.range(0));
    std::string text =
        "<zld v=\"1\"><site><name>S1</name><vehicles><vehicle>"
        "<wim><ts>2024-05-06-07-08-09-1</ts><lane>1</lane></wim>";
    for (int group = 0; group * TAGS_PER_GROUP < tags; ++group) {
        const std::string name = "g" + std::to_string(group);
        text += "<" + name + ">";
        for (int tag = 0; tag < TAGS_PER_GROUP && group * TAGS_PER_GROUP + tag < tags; ++tag)
            text += "<t" + std::to_string(tag) + ">1</t" + std::to_string(tag) + ">";
        text += "</" + name + ">";
    }
    text += "</vehicle></vehicles></site></zld>";
    const auto multi = helpers::vehicle_tags::default_multi_tags();
    std::vector<comm::ColumnPlan> columns;
    for (const auto& title :
         helpers::vehicle_tags::column_titles(helpers::vehicle_tags::default_all_tags(), multi))
        columns.push_back(comm::column_plan(title, helpers::vehicle_tags::tag_names(), multi,
                                            {{"weight", "t"}, {"velocity", "km/h"}}));
    const comm::CellLog quiet = [](int, const std::string&) {};
    for (auto _ : state) {
        const auto doc = comm::read_stream_document(text);
        if (doc.vehicles.size() != 1 ||
            doc.vehicles[0].size() != static_cast<std::size_t>(tags) + 2)
            state.SkipWithError("tags lost");
        for (const auto& vehicle : doc.vehicles) {
            benchmark::DoNotOptimize(comm::vehicle_id(vehicle));
            for (const auto& column : columns)
                benchmark::DoNotOptimize(comm::cell_text(vehicle, column, quiet));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VehicleOfManyTags)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnendedDocument)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientPath)->Unit(benchmark::kMillisecond);

}  // namespace
