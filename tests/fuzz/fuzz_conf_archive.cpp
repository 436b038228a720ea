// A configuration archive from a file: any bytes may be read, and only the archive's own errors
// may stop the reading. What was read, written as an archive again, reads back the same.
#include <string>

#include "fuzz_support.h"
#include "helpers/conf_archive.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace ca = helpers::conf_archive;
namespace icm = vorpel_helpers::i_conf_manager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ca::ReadResult read;
    try {
        read = ca::read_archive_bytes(fuzz::text_of(data, size));
    } catch (const ca::ArchiveError&) {
        return 0;
    }
    for (const auto& [name, doc] : read.documents)
        if (!ca::is_conf_name(name)) fuzz::finding("a document under a name that is no conf name");
    ca::ReadResult back;
    try {
        back = ca::read_archive_bytes(ca::archive_bytes(ca::entries_of(read.documents), 0));
    } catch (const ca::ArchiveError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::finding("the written archive does not read back");
    }
    if (!back.skipped.empty() || !back.refused.empty() ||
        back.documents.size() != read.documents.size())
        fuzz::finding("the written archive holds other entries");
    for (std::size_t i = 0; i < read.documents.size(); ++i) {
        // Texts, not documents, are compared: not-a-number never equals itself.
        if (back.documents[i].first != read.documents[i].first ||
            icm::serialize_conf(back.documents[i].second) !=
                icm::serialize_conf(read.documents[i].second))
            fuzz::finding("a document changes on the way through an archive");
    }
    return 0;
}
