// TOML text from a file or the service: read, written and read again must give the same
// document, and only toml::ParseError may stop the reading.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/toml/document.h"

namespace icm = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toml::Document doc;
    try {
        doc = icm::deserialize_conf(fuzz::text_of(data, size));
    } catch (const toml::ParseError&) {
        return 0;
    }
    const std::string text = icm::serialize_conf(doc);
    toml::Document back;
    try {
        back = icm::deserialize_conf(text);
    } catch (const toml::ParseError& e) {
        std::fprintf(stderr, "%s\n--- written text ---\n%s\n", e.what(), text.c_str());
        fuzz::finding("the written text does not read back");
    }
    // Not-a-number never equals itself, so the written texts are compared as well.
    if (icm::serialize_conf(back) != text) fuzz::finding("the text changes on a second round trip");
    if (text.find("nan") == std::string::npos && !(back == doc))
        fuzz::finding("the document read back differs");
    return 0;
}
