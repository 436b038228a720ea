/*
 * Pins down how version texts are read, written and ordered. Version::parse accepts many
 * spellings, str gives one normal form, and the comparisons work on the parsed parts, not on the
 * text. The tests tie these together: whatever parse accepts must be readable again from str, and
 * anything else must throw VersionError.
 */
#include "helpers/update_version.h"

#include <gtest/gtest.h>

#include "vorpel_helpers/exceptions.h"

namespace {

using helpers::update_version::Version;

Version v(const char* text) { return Version::parse(text); }

TEST(UpdateVersion, LenientReadingNormalises) {
    // Alternative words map to a short one (alpha to a, c and pre to rc, rev to post) and a
    // missing number counts as 0, so 1.0Beta becomes 1.0b0. A bare -5 means post5. Leading zeros
    // are dropped however many there are, so a long run of them is no overflow.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2", "1.2"},
        {" V1.2 ", "1.2"},
        {"1!2.0", "1!2.0"},
        {"1.0-alpha-1", "1.0a1"},
        {"1.0Beta", "1.0b0"},
        {"1.0c2", "1.0rc2"},
        {"1.0.pre3", "1.0rc3"},
        {"1.0preview", "1.0rc0"},
        {"1.0-5", "1.0.post5"},
        {"1.0rev2", "1.0.post2"},
        {"1.0_r", "1.0.post0"},
        {"1.0.DEV", "1.0.dev0"},
        {"2.0.0+HotFix-1_x", "2.0.0+hotfix.1.x"},
        {"01.002", "1.2"},
        {"1.00000000000000000000000000001", "1.1"},
    };
    for (const auto& [text, normal] : cases) {
        EXPECT_EQ(Version::parse(text).str(), normal) << text;
    }
}

TEST(UpdateVersion, TextsThatAreNotVersions) {
    // Every dot needs digits on both sides. Outer blanks are trimmed elsewhere, but the one inside
    // "1.0 beta" is an error.
    for (const char* text : {"latest", "", ".5", "1.", "1..2", "1.0+", "1.0 beta", "v", "1.0-",
                             "1.0+a..b", "2.0rc1x", "1,0"}) {
        EXPECT_THROW(Version::parse(text), vorpel_helpers::exceptions::VersionError) << text;
    }
    try {
        Version::parse(std::string(500'000, 'w'));
        ADD_FAILURE() << "a huge word is no version";
    } catch (const vorpel_helpers::exceptions::VersionError& e) {
        EXPECT_LT(std::string(e.what()).size(), 300u) << "the message quotes only the start";
        EXPECT_TRUE(std::string(e.what()).starts_with("Invalid version: 'www"));
    }
}

TEST(UpdateVersion, EveryAcceptedVersionReadsBackFromItsOwnText) {
    const std::string long_local(250, 'a');
    const std::string cases[] = {
        "1.0",
        "v1.0-1",
        "1!2.3a",
        "1.0.dev",
        "1_post",
        "1.0RC1-2.dev3+Ubuntu-1",
        "1-1+" + long_local,        // "1.post1+aaa...": longer than the cap in normal form
        "1+" + long_local,          // 252 characters in both forms
        "1a+" + std::string(253, 'b'),  // "1a0+bbb...": one past the cap in normal form
        std::string(200, '9') + ".0-1",
    };
    for (const std::string& text : cases) {
        // Within the loop v is this object and hides the helper function of the same name.
        Version v;
        try {
            v = Version::parse(text);
        } catch (const vorpel_helpers::exceptions::VersionError&) {
            // The loop alone would also pass if every text were refused, which is why the checks
            // after it state which texts must be accepted or refused.
            continue;  // refused texts have nothing to read back
        }
        SCOPED_TRACE(text);
        const std::string normal = v.str();
        EXPECT_LE(normal.size(), 256u);
        Version back;
        ASSERT_NO_THROW(back = Version::parse(normal));
        EXPECT_TRUE(back == v);
        // Stricter than the equality above, which ignores trailing zeros: the normal form must be
        // unchanged by a second reading.
        EXPECT_EQ(back.str(), normal);
    }
    // The texts whose normal form grows past the cap are refused, not half read.
    EXPECT_THROW(Version::parse("1-1+" + long_local), vorpel_helpers::exceptions::VersionError);
    EXPECT_THROW(Version::parse("1a+" + std::string(253, 'b')),
                 vorpel_helpers::exceptions::VersionError);
    EXPECT_NO_THROW(Version::parse("1+" + long_local));
}

TEST(UpdateVersion, OrderFollowsTheChain) {
    // For one release, dev comes before pre-releases, then the final, its local builds and the
    // post releases. Within local parts a word ranks below a number, so build5 precedes 5, and a
    // longer part follows its own prefix. The epoch outweighs everything: 1!0.1 is above 1.1.
    const char* chain[] = {"1.0.dev1",  "1.0a1.dev1", "1.0a1",        "1.0b2", "1.0rc1",
                           "1.0",       "1.0+build5", "1.0+build5.1", "1.0+5", "1.0.post1.dev1",
                           "1.0.post1", "1.1.dev0",   "1.1",          "1!0.1"};
    // Only neighbours are compared, in both directions, so a new entry must be inserted at its
    // exact place.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        EXPECT_LT(v(chain[i]), v(chain[i + 1])) << chain[i] << " < " << chain[i + 1];
        EXPECT_GT(v(chain[i + 1]), v(chain[i])) << chain[i + 1] << " > " << chain[i];
    }
}

TEST(UpdateVersion, SameVersionDespiteSpelling) {
    EXPECT_EQ(v("1.2"), v("1.2.0"));
    EXPECT_EQ(v("2.0.0"), v("v2.0"));
    EXPECT_EQ(v("1.0a"), v("1.0alpha0"));
    EXPECT_NE(v("2.0.0+hotfix1"), v("2.0.0"));
    EXPECT_GT(v("2.0.0+hotfix1"), v("2.0.0"));
    EXPECT_GT(v("2.1.dev3"), v("2.0.0"));
    EXPECT_LT(v("2.0.0rc1"), v("2.0.0"));
    // Components compare as numbers; as text, 9.9 would come after 10.0.
    EXPECT_LT(v("9.9"), v("10.0"));
    EXPECT_LT(v("1.0+abc"), v("1.0+abd"));
}

}  // namespace
