// The update server's reply and the version identifiers in it. Only the documented errors may
// stop the reading, and every accepted version reads back from its own text.
#include <string>

#include "fuzz_support.h"
#include "helpers/update_query.h"
#include "helpers/update_version.h"
#include "vorpel_helpers/exceptions.h"

namespace uq = helpers::update_query;
using helpers::update_version::Version;
using vorpel_helpers::exceptions::UpdateError;
using vorpel_helpers::exceptions::VersionError;

namespace {

// Text that is refused at first is a normal outcome. Once accepted, the version's own text must
// parse again and compare equal; versions are compared, not texts, so the spelling may differ from
// the input.
void check_version(std::string_view text) {
    Version v;
    try {
        v = Version::parse(text);
    } catch (const VersionError&) {
        return;
    }
    try {
        if (!(Version::parse(v.str()) == v)) fuzz::finding("a version reads back as another");
    } catch (const VersionError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::finding("a version's own text is refused");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = fuzz::text_of(data, size);
    // The raw body is also tried as a version, which reaches that parser without a well-formed
    // reply around it.
    check_version(body);
    (void)uq::reply_text(body);
    try {
        const uq::UpdateReply reply = uq::UpdateReply::parse(body);
        // Each key has its own try, so an error on one does not keep the others from being read.
        for (const char* key : {"ver", "url", "md5", "msg"}) {
            try {
                (void)reply.value(key);
            } catch (const UpdateError&) {
            }
        }
        // An exception of another type is not caught and ends the run as a crash.
        try {
            check_version(reply.value("ver"));
            (void)reply.version();
        } catch (const UpdateError&) {
        } catch (const VersionError&) {
        }
    } catch (const helpers::conf::SettingsError&) {
    }
    return 0;
}
