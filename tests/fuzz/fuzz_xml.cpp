// A form-4 XML configuration: parsed without network or entities, then converted into a
// configuration set. Parse and conversion faults are runtime errors with a sentence; anything
// else (a logic error, an out-of-range access) is a finding.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "fuzz_support.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/xml.h"

namespace fs = std::filesystem;
namespace xml = vorpel_helpers::xml;

namespace {

// One private working folder per fuzzing process: the conversion reads a file and writes a set.
const fs::path& work_dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("ovu_fuzz_xml_" + std::to_string(::getpid()));
        fs::create_directories(d);
        fs::current_path(d);  // the conversion's log goes below the working folder
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    try {
        xml::ElementTree::parse_text(text);
    } catch (const xml::ParseError&) {
        return 0;
    }
    const fs::path input = work_dir() / "conf.xml";
    const fs::path out_dir = work_dir() / "confs";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::error_code ec;
    fs::remove_all(out_dir, ec);
    try {
        vorpel_helpers::i_conf_manager::convert_conf("site", input, out_dir, "0123456789ab");
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::finding("the conversion fails with a logic error");
    } catch (const std::runtime_error&) {
        return 0;
    }
    return 0;
}
