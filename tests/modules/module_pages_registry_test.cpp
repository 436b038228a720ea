// The module registry makes the pages of the output, aggregation, status and hysteresis kinds.
#include "module_pages_fixture.h"
#include "modules/aggregation.h"
#include "modules/hysteresis.h"
#include "modules/output.h"
#include "modules/status.h"

namespace module_pages_test {
namespace {

using ModulePagesRegistry = ModulePages;

// The registry of the fixture's window makes one page per kind, and each page must report the
// expected class, carry the given name and have the notebook as parent. "out" and "ocli" share
// OutputPanel, so the class alone does not tell a server from a client.
TEST_F(ModulePagesRegistry, MakePageGivesEachKindItsClass) {
    struct Case {
        const char* kind;
        const char* class_name;
    };
    for (const Case& c :
         {Case{"aggr", "AggregationPanel"}, Case{"out", "OutputPanel"}, Case{"ocli", "OutputPanel"},
          Case{"stat", "StatusPanel"}, Case{"hist", "HysteresisPanel"}}) {
        const std::string name = std::string(c.kind) + "1";
        modules::base::Base* page = window->registry.make_page(c.kind, modules, name);
        // Stops the test here on null, as the next lines call methods on the page.
        ASSERT_NE(page, nullptr) << c.kind;
        EXPECT_EQ(page->class_name(), c.class_name);
        EXPECT_EQ(page->GetName(), name);
        EXPECT_EQ(page->GetParent(), modules);
        EXPECT_EQ(window->registry.page_class(c.kind).name, c.class_name);
    }
    // class_name is only what a page says of itself; the cast checks its real type.
    EXPECT_NE(dynamic_cast<modules::output::OutputPanel*>(
                  window->registry.make_page("ocli", modules, "ocli2")),
              nullptr);
}

}  // namespace
}  // namespace module_pages_test
