/*
 * Reads version identifiers, writes them in a normal form and puts them in order. Parsing matches
 * the whole text against one regular expression, then from_match turns its numbered groups into
 * the fields that both str() and the comparison work on. Numbers stay digit strings throughout, so
 * no length of number overflows. Equality is derived from the ordering, so two equal versions can
 * still have different texts.
 */
#include "helpers/update_version.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "helpers/text_forms.h"
#include "vorpel_helpers/exceptions.h"

namespace helpers::update_version {

namespace {

// Longer texts are not version identifiers of ours; the cap also bounds the regex's work.
constexpr std::size_t MAX_VERSION_TEXT = 256;

// Compiled once, on the first call. from_match addresses the groups by number, so a new capturing
// group shifts each index after it; use (?:...) for grouping alone.
const std::regex& version_pattern() {
    static const std::regex pattern(
        R"(^\s*v?)"
        R"((?:([0-9]+)!)?)"                                             // 1 epoch
        R"(([0-9]+(?:\.[0-9]+)*))"                                      // 2 release
        R"(([-_.]?(alpha|a|beta|b|preview|pre|c|rc)[-_.]?([0-9]+)?)?)"  // 3 pre, 4, 5
        R"(((?:-([0-9]+))|(?:[-_.]?(post|rev|r)[-_.]?([0-9]+)?))?)"     // 6 post, 7, 8, 9
        R"(([-_.]?(dev)[-_.]?([0-9]+)?)?)"                              // 10 dev, 11, 12
        R"((?:\+([a-z0-9]+(?:[-_.][a-z0-9]+)*))?)"                      // 13 local
        R"(\s*$)",
        std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

std::string lower(std::string_view text) { return text_forms::ascii_lower(text); }

// A missing number counts as zero: "1.0rc" equals "1.0rc0", and a version without an epoch has
// epoch 0.
Number number_or_zero(const std::ssub_match& m) { return m.matched ? Number(m.str()) : Number(); }

// Works on a copy, so str() still writes the zeros that were given. A release of zeros alone
// becomes an empty list, which sorts below any other.
std::vector<Number> without_trailing_zeros(const std::vector<Number>& release) {
    std::vector<Number> out = release;
    while (!out.empty() && out.back().is_zero()) out.pop_back();
    return out;
}

// Rank of the pre-release key: a development release without pre- or post-release sorts below
// every pre-release, no pre-release above all.
int pre_rank(const Version& v) {
    // 1.0.dev1 has rank 0, 1.0a1.dev1 has rank 1, and both 1.0 and 1.0.post1.dev1 have rank 2.
    if (!v.pre && !v.post && v.dev) return 0;
    return v.pre ? 1 : 2;
}

// A numeric segment sorts above a word, so 1.0+5 is newer than 1.0+abc. Numbers compare by value,
// words byte by byte.
std::strong_ordering compare_local_segment(const std::variant<Number, std::string>& a,
                                           const std::variant<Number, std::string>& b) {
    const bool a_num = std::holds_alternative<Number>(a);
    const bool b_num = std::holds_alternative<Number>(b);
    if (a_num != b_num) return a_num ? std::strong_ordering::greater : std::strong_ordering::less;
    if (a_num) return std::get<Number>(a) <=> std::get<Number>(b);
    return std::get<std::string>(a).compare(std::get<std::string>(b)) <=> 0;
}

}  // namespace

// Expects decimal digits and does not check them. Dropping the leading zeros is what lets the
// comparison rely on length; zeros alone, or an empty text, become "0".
Number::Number(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    digits_ = first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// Without leading zeros the longer number is the larger one: "10" is above "9", although it sorts
// lower as text. At equal length, byte order is numeric order.
std::strong_ordering Number::operator<=>(const Number& other) const {
    if (digits_.size() != other.digits_.size()) return digits_.size() <=> other.digits_.size();
    return digits_.compare(other.digits_) <=> 0;
}

namespace {
Version from_match(const std::smatch& m);
}  // namespace

Version Version::parse(std::string_view text) {
    // The match results hold iterators into this string, so it has to live until from_match is
    // done.
    const std::string input(text);
    // The text may be a server's megabyte reply: the message, which is logged, quotes no more
    // of it than a version can hold.
    const auto invalid = [&input] {
        const std::string quoted =
            input.size() > MAX_VERSION_TEXT ? input.substr(0, MAX_VERSION_TEXT) + "..." : input;
        return vorpel_helpers::exceptions::VersionError("Invalid version: '" + quoted + "'");
    };
    std::smatch m;
    // The length test comes first, so the regex never runs on an overlong text.
    if (input.size() > MAX_VERSION_TEXT || !std::regex_match(input, m, version_pattern())) {
        throw invalid();
    }
    Version v = from_match(m);
    // The normal form can be longer than the text ("1-1" is "1.post1"); holding it to the same
    // cap keeps every accepted version's own text readable again.
    if (v.str().size() > MAX_VERSION_TEXT) throw invalid();
    return v;
}

namespace {

// Needs the groups of a successful match, which is why no digits or words are checked again here.
Version from_match(const std::smatch& m) {
    Version v;
    v.epoch = number_or_zero(m[1]);
    const std::string release = m[2].str();
    // For "1.20" the first pass takes "1" and the second "20". On the last pass dot is npos, and
    // substr cuts the oversized count at the end of the text.
    for (std::size_t start = 0;;) {
        const auto dot = release.find('.', start);
        v.release.emplace_back(std::string_view(release).substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (m[4].matched) {
        const std::string word = lower(m[4].str());
        // The spellings shrink to "a", "b" and "rc", whose byte order is also their release order;
        // the comparison depends on that.
        std::string letter = word;
        if (word == "alpha")
            letter = "a";
        else if (word == "beta")
            letter = "b";
        else if (word == "c" || word == "pre" || word == "preview")
            letter = "rc";
        v.pre = PreRelease{letter, number_or_zero(m[5])};
    }
    // "1-1" fills group 7, while "1.post1" fills groups 8 and 9. A bare "1.post" leaves group 9
    // unmatched and counts as post-release 0.
    if (m[7].matched)
        v.post = Number(m[7].str());
    else if (m[8].matched)
        v.post = number_or_zero(m[9]);
    if (m[11].matched) v.dev = number_or_zero(m[12]);
    if (m[13].matched) {
        const std::string local = lower(m[13].str());
        std::size_t start = 0;
        while (start <= local.size()) {
            const auto sep = local.find_first_of("-_.", start);
            const std::string seg = local.substr(start, sep - start);
            // The pattern allows no empty segment; one would pass this test as a number. "007"
            // becomes the number 7, "abc5" stays a word.
            const bool numeric = std::all_of(seg.begin(), seg.end(),
                                             [](unsigned char c) { return std::isdigit(c); });
            if (numeric)
                v.local.emplace_back(Number(seg));
            else
                v.local.emplace_back(seg);
            if (sep == std::string::npos) break;
            start = sep + 1;
        }
    }
    return v;
}

}  // namespace

// "v1.0-Alpha_2" comes out as "1.0a2" and "1.0RC" as "1.0rc0". Whatever separators the local label
// had, it is written with dots.
std::string Version::str() const {
    std::string out;
    if (!epoch.is_zero()) out += epoch.digits() + "!";
    for (std::size_t i = 0; i < release.size(); ++i) {
        if (i) out += '.';
        out += release[i].digits();
    }
    if (pre) out += pre->letter + pre->number.digits();
    if (post) out += ".post" + post->digits();
    if (dev) out += ".dev" + dev->digits();
    for (std::size_t i = 0; i < local.size(); ++i) {
        out += i ? "." : "+";
        if (const auto* n = std::get_if<Number>(&local[i]))
            out += n->digits();
        else
            out += std::get<std::string>(local[i]);
    }
    return out;
}

// The first field that differs decides, so the order of these steps is the order of versions:
// 1.0.dev1 < 1.0a1 < 1.0rc1 < 1.0 < 1.0.post1. The epoch outweighs everything else, which puts
// 1!1.0 above 2.0.
std::strong_ordering Version::operator<=>(const Version& other) const {
    if (auto c = epoch <=> other.epoch; c != 0) return c;
    if (auto c = without_trailing_zeros(release) <=> without_trailing_zeros(other.release); c != 0)
        return c;
    if (auto c = pre_rank(*this) <=> pre_rank(other); c != 0) return c;
    // Equal ranks do not mean that a pre-release exists, so both sides are tested before being
    // read.
    if (pre && other.pre) {
        if (auto c = pre->letter.compare(other.pre->letter) <=> 0; c != 0) return c;
        if (auto c = pre->number <=> other.pre->number; c != 0) return c;
    }
    // false sorts before true, so a version without a post-release is the older one.
    if (auto c = post.has_value() <=> other.post.has_value(); c != 0) return c;
    if (post && other.post) {
        if (auto c = *post <=> *other.post; c != 0) return c;
    }
    // No development release sorts above any.
    if (auto c = other.dev.has_value() <=> dev.has_value(); c != 0) return c;
    if (dev && other.dev) {
        if (auto c = *dev <=> *other.dev; c != 0) return c;
    }
    // A local label makes a version newer: 1.0 < 1.0+abc.
    if (auto c = !local.empty() <=> !other.local.empty(); c != 0) return c;
    const std::size_t n = std::min(local.size(), other.local.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (auto c = compare_local_segment(local[i], other.local[i]); c != 0) return c;
    }
    // With all shared segments equal, the longer label wins: 1.0+abc < 1.0+abc.1.
    return local.size() <=> other.local.size();
}

bool Version::operator==(const Version& other) const { return (*this <=> other) == 0; }

}  // namespace helpers::update_version
