// Reading the update server's channel list.
#include "helpers/channel_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace list = helpers::channel_list;
using Names = std::vector<std::string>;

// The order is part of the result, as vectors compare element by element.
TEST(ChannelList, FallbackIsStableSiTesting) {
    EXPECT_EQ(list::fallback(), (Names{"stable", "si", "testing"}));
}

TEST(ChannelList, AcceptsOnlyShortListsOfShortPrintableNames) {
    // A name of 100 characters passes and one of 101 is refused, so the two pin the limit.
    const std::string long_name(101, 'a');
    const std::string max_name(100, 'a');
    // Builds a list of 101 valid one-letter names, so only their number can be the reason for
    // refusal.
    std::string many = "[";
    for (int i = 0; i < 101; ++i) many += std::string(i ? "," : "") + "\"c\"";
    many += "]";
    struct Case {
        std::string body;
        std::optional<Names> expected;
    };
    // An empty array is a valid answer and gives an empty list, while nullopt means the whole body
    // was refused; one bad entry is enough for that. The expected bytes are split into two
    // literals because the e would otherwise be read as another hex digit.
    const Case cases[] = {
        {R"(["testing","stable"])", Names{"testing", "stable"}},
        {R"( [ "a" , "b" ] )", Names{"a", "b"}},
        {"[]", Names{}},
        {R"(["\u017eel"])", Names{"\xc5\xbe"
                                  "el"}},
        {"[\"" + max_name + "\"]", Names{max_name}},
        {"[\"" + long_name + "\"]", std::nullopt},
        {many, std::nullopt},
        {"[1,2]", std::nullopt},
        {R"(["a",null])", std::nullopt},
        {R"([""])", std::nullopt},
        {R"(["a\nb"])", std::nullopt},
        {R"(["a\u0000b"])", std::nullopt},
        {R"({"a":"b"})", std::nullopt},
        {R"("stable")", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
        {R"(["a"] trailing)", std::nullopt},
        {R"([["a"]])", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(list::parse(c.body), c.expected) << c.body;
}

TEST(ChannelList, DeepNestingIsRefusedWithoutCrashing) {
    // A parser that recursed once per bracket without a depth limit could exhaust the stack here.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(list::parse(deep), std::nullopt);
}

}  // namespace
