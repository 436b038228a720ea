// Reading settings texts of growing size: the update reply is read with the settings reader
// before any window exists, so its cost must grow linearly with the text.
#include <benchmark/benchmark.h>

#include <string>

#include "helpers/conf.h"

namespace {

// One section of `keys` entries, about eight bytes a line, as a hostile reply could send.
std::string settings_text(std::int64_t keys) {
    std::string text = "[stable]\n";
    for (std::int64_t i = 0; i < keys; ++i) text += "k" + std::to_string(i) + "=v\n";
    return text;
}

void BM_SettingsRead(benchmark::State& state) {
    const std::string text = settings_text(state.range(0));
    for (auto _ : state) {
        helpers::conf::SettingsDocument doc = helpers::conf::SettingsDocument::case_keeping();
        doc.read_string(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}

}  // namespace

// 118,000 keys is a text of about 1 MiB, the reply size cap.
BENCHMARK(BM_SettingsRead)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(118'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
