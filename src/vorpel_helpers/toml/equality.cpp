// Value equality of the configuration library (see document.h).
#include <charconv>
#include <cmath>

#include "vorpel_helpers/toml/document.h"

namespace vorpel_helpers::toml {

namespace {

// Exact comparison: a double that is not a whole number, or lies outside the integer range,
// never equals an integer; no integer is rounded through double on the way.
bool integer_equals_float(std::int64_t i, double d) {
    // NaN and the infinities are rejected first; a fraction such as 1.5 then differs from its
    // truncated value.
    if (!std::isfinite(d) || d != std::trunc(d)) {
        return false;
    }
    // 2^63 is exactly representable; every whole double in [-2^63, 2^63) fits an int64.
    constexpr double limit = 9223372036854775808.0;
    // The bounds are uneven because -2^63 fits an int64 and 2^63 does not. Converting a double
    // outside that range would be undefined behaviour.
    if (d < -limit || d >= limit) {
        return false;
    }
    return static_cast<std::int64_t>(d) == i;
}

// The caller must keep pos + count inside the text. Leading zeros are fine ("07" gives 7), and out
// stays 0 if no digit is found.
int digits(std::string_view text, std::size_t pos, std::size_t count) {
    int out = 0;
    std::from_chars(text.data() + pos, text.data() + pos + count, out);
    return out;
}

// Fields of a canonical date/time text (as DateTime keeps it).
struct Fields {
    long long days = 0;     // days since 1970-01-01 (date kinds)
    long long seconds = 0;  // seconds into the day, minus the offset
    long long nanoseconds = 0;
};

// Counts years from March, so a leap day falls at the end of its year, and groups them into
// 400-year eras of 146097 days. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
// 135080; 584388 + 135080 - 719468 gives 0.
long long days_from_civil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first: January of year 0 has y
    // = -1 and must land in era -1.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Fields fields_of(const DateTime& dt) {
    const std::string_view text = dt.text();
    Fields f;
    std::size_t pos = 0;
    if (dt.kind() != DateTime::Kind::LocalTime) {
        f.days = days_from_civil(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
        pos = 11;  // after "YYYY-MM-DDT"
        if (dt.kind() == DateTime::Kind::LocalDate) {
            return f;
        }
    }
    f.seconds =
        digits(text, pos, 2) * 3600LL + digits(text, pos + 3, 2) * 60LL + digits(text, pos + 6, 2);
    pos += 8;
    if (pos < text.size() && text[pos] == '.') {
        std::size_t end = pos + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        std::string frac(text.substr(pos + 1, end - pos - 1));
        // Padding to nine digits makes ".5" and ".50" both 500000000 nanoseconds; digits past the
        // ninth are dropped.
        frac.resize(9, '0');
        f.nanoseconds = digits(frac, 0, 9);
        pos = end;
    }
    if (dt.kind() == DateTime::Kind::OffsetDateTime && pos < text.size() && text[pos] != 'Z') {
        const long long offset =
            digits(text, pos + 1, 2) * 3600LL + digits(text, pos + 4, 2) * 60LL;
        // Subtracting the offset gives UTC: 07:32:00-07:00 is 27120 + 25200 = 52320 seconds, the
        // same as 14:32:00Z.
        f.seconds -= text[pos] == '-' ? -offset : offset;
    }
    return f;
}

}  // namespace

bool operator==(const DateTime& a, const DateTime& b) {
    if (a.kind() != b.kind()) {
        return false;
    }
    const Fields fa = fields_of(a);
    const Fields fb = fields_of(b);
    // Days and seconds are summed because an offset can push seconds past midnight: 23:30:00-01:00
    // gives 88200, equal to 00:30:00Z on the next day.
    return fa.days * 86400 + fa.seconds == fb.days * 86400 + fb.seconds &&
           fa.nanoseconds == fb.nanoseconds;
}

bool operator==(const Array& a, const Array& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

bool operator==(const Table& a, const Table& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // With equal sizes and unique keys, finding each key of a in b is enough; b cannot hold an
    // extra one.
    for (const auto& entry : a) {
        const Value* other = b.find(entry.key);
        if (other == nullptr || !(entry.value == *other)) {
            return false;
        }
    }
    return true;
}

bool operator==(const Value& a, const Value& b) {
    const auto& sa = a.storage();
    const auto& sb = b.storage();
    // Mixed numbers must be handled before the type check, which would otherwise call 1 and 1.0
    // different.
    if (a.is_integer() && b.is_float()) {
        return integer_equals_float(std::get<std::int64_t>(sa), std::get<double>(sb));
    }
    if (a.is_float() && b.is_integer()) {
        return integer_equals_float(std::get<std::int64_t>(sb), std::get<double>(sa));
    }
    if (a.type() != b.type()) {
        return false;
    }
    // Both sides now hold the same alternative, so std::get cannot throw. Arrays and tables
    // recurse through their own operators, and a NaN differs even from itself.
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return x == std::get<T>(sb);
        },
        sa);
}

}  // namespace vorpel_helpers::toml
