// The number and text forms that stored files and the service rely on: no input may crash
// them, and a float's written form reads back as the same float.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "helpers/text_forms.h"
#include "helpers/validators.h"

namespace tf = helpers::text_forms;
namespace v = helpers::validators;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    (void)tf::parse_int(text);
    if (const auto f = tf::parse_float(text); f && !std::isnan(*f)) {
        const auto back = tf::parse_float(tf::float_repr(*f));
        if (!back || *back != *f || std::signbit(*back) != std::signbit(*f))
            fuzz::finding("a float's written form reads back as another float");
        (void)tf::round_half_even(*f, static_cast<int>(size % 8));
    }
    (void)tf::is_valid_utf8(text);
    (void)tf::latin1_to_utf8(text);
    (void)tf::ascii_lower(text);
    for (const bool allow_empty : {false, true}) (void)v::valid_ip(text, allow_empty);
    (void)v::valid_int(text);
    (void)v::valid_float(text);
    (void)v::valid_port(text);
    (void)v::valid_list(text);
    (void)v::parse_whole_number(text);
    (void)v::parse_decimal_number(text);
    (void)v::value_text(v::type_by_trial(text));
    return 0;
}
