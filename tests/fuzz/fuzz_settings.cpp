// Settings text (ovu.conf, systems.conf, the update reply): read, written and read again must
// give the same sections, keys and values; only the settings errors may stop the reading.
#include <string>

#include "fuzz_support.h"
#include "helpers/conf.h"

using helpers::conf::SettingsDocument;
using helpers::conf::SettingsError;

namespace {

void check_round_trip(SettingsDocument doc, SettingsDocument back) {
    try {
        back.read_string(doc.write_string());
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::finding("the written text does not read back");
    }
    if (back.write_string() != doc.write_string())
        fuzz::finding("the text changes on a round trip");
    if (back.sections() != doc.sections()) fuzz::finding("the sections change on a round trip");
    for (const std::string& name : doc.sections()) {
        for (const std::string& key : doc.section(name).keys()) {
            // Values resolve their % references; a bad reference is the documented error.
            std::optional<std::string> before, after;
            bool failed_before = false, failed_after = false;
            try {
                before = doc.get(name, key);
            } catch (const SettingsError&) {
                failed_before = true;
            }
            try {
                after = back.get(name, key);
            } catch (const SettingsError&) {
                failed_after = true;
            }
            if (before != after || failed_before != failed_after)
                fuzz::finding("a value changes on a round trip");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    for (SettingsDocument empty :
         {SettingsDocument::case_keeping(), SettingsDocument::case_folding()}) {
        SettingsDocument doc = empty;
        try {
            doc.read_string(text);
        } catch (const SettingsError&) {
            continue;
        }
        check_round_trip(doc, empty);
    }
    return 0;
}
