// Entry point of the whole-client benchmarks: starts wxWidgets without showing anything and
// runs every registered case, printing the median of its runs.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_cases.h"

namespace {

class BenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    int rc = 0;
    // OVU_BENCH_CASE runs only the cases whose name holds that text (one process per figure
    // keeps memory figures of one case free of another's).
    const char* only = std::getenv("OVU_BENCH_CASE");
    for (const auto& bench_case : ovu_bench::cases()) {
        if (only != nullptr && bench_case.name.find(only) == std::string::npos) continue;
        try {
            bench_case.run();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s failed: %s\n", bench_case.name.c_str(), error.what());
            rc = 1;
        }
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
