#pragma once
// Version identifiers of the update server (epoch, release, pre/post/dev releases, local
// label) and their order. Our own small parser: no C++ library reads this identifier form.
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace helpers::update_version {

// A whole number of any length, kept as its decimal digits without leading zeros, so that
// "1.0000000000000000000001" neither overflows nor wraps.
class Number {
  public:
    Number() = default;
    explicit Number(std::string_view digits);
    const std::string& digits() const { return digits_; }
    bool is_zero() const { return digits_ == "0"; }
    std::strong_ordering operator<=>(const Number& other) const;
    bool operator==(const Number& other) const = default;

  private:
    std::string digits_ = "0";
};

struct PreRelease {
    std::string letter;  // "a", "b" or "rc"
    Number number;
};

class Version {
  public:
    // Reads `text` leniently (blanks around it, a leading v, any letter case, optional
    // separators, alternative spellings). Throws vorpel_helpers::exceptions::VersionError when
    // the text is not a version identifier.
    static Version parse(std::string_view text);

    Number epoch;
    std::vector<Number> release;
    std::optional<PreRelease> pre;
    std::optional<Number> post;
    std::optional<Number> dev;
    std::vector<std::variant<Number, std::string>> local;  // words in lower case

    // The normalised text form ("1.0rc1.post2+abc.5").
    std::string str() const;

    std::strong_ordering operator<=>(const Version& other) const;
    // Same version in the order: 1.2 equals 1.2.0.
    bool operator==(const Version& other) const;
};

}  // namespace helpers::update_version
