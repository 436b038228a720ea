// libFuzzer harness: service replies (alive, download in pieces, module log, statistics).
#include "fuzz/service_replies_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ovu_fuzz::service_replies_one_input(data, size);
}
