// The service-reply fuzz harness run on its seeds and on a fixed set of inputs derived from
// them (cuts, flipped bytes, repeats, splices), so it stays compiled and exercised in every
// test run; `make fuzz` runs the same harness for longer.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fuzz/service_replies_harness.h"
#include "support/test_paths.h"

namespace {

std::vector<std::string> seeds() {
    std::vector<std::string> out;
    for (const auto& entry :
         std::filesystem::directory_iterator(ovu_test::source_dir() / "tests/fuzz/service_replies"))
        out.push_back(ovu_test::read_file(entry.path()));
    return out;
}

void run(const std::string& input) {
    ovu_fuzz::service_replies_one_input(reinterpret_cast<const std::uint8_t*>(input.data()),
                                        input.size());
}

TEST(ServiceRepliesFuzz, SeedsAndDerivedInputsGiveOnlyDocumentedErrors) {
    const auto corpus = seeds();
    ASSERT_GE(corpus.size(), 5u);
    std::mt19937 random(15);  // fixed: the same inputs every run
    for (const auto& seed : corpus) {
        run(seed);
        for (int i = 0; i < 400; ++i) {
            std::string input = seed;
            const auto pick = [&](std::size_t n) { return n == 0 ? 0 : random() % n; };
            switch (random() % 4) {
                case 0:
                    input.resize(pick(input.size() + 1));
                    break;
                case 1:
                    if (!input.empty()) input[pick(input.size())] = static_cast<char>(random());
                    break;
                case 2:
                    input.insert(pick(input.size() + 1), input.substr(pick(input.size())));
                    break;
                default: {
                    const auto& other = corpus[pick(corpus.size())];
                    input = input.substr(0, pick(input.size() + 1)) +
                            other.substr(pick(other.size() + 1));
                }
            }
            run(input);
        }
    }
}

}  // namespace
