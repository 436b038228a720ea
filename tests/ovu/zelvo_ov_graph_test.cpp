// The module graph on the canvas, the links of the current module, page changes and clicks.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "helpers/module_graph.h"
#include "module_fixture.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;
using shared_ui::from_wx;
using Strings = std::vector<std::string>;

// Builds small sets of linked pages and checks what the window makes of them: boxes and arrows on
// the canvas, the two link drop-downs, the marking of the current module and the page a click
// selects. Links live in a page's downstream_modules, from which drawing and the drop-downs are
// both worked out. Pages are added first, then the graph is drawn or the page change is called,
// and events are pumped before looking at message boxes, because those are shown from the event
// loop.
class ModuleGraphTest : public ModuleFixture {
  protected:
    // Posts a left click at a canvas position through the canvas's own event handling.
    void click_at(double x, double y) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(&canvas());
        // Canvas positions are doubles while the mouse event takes whole pixels, so fractions are
        // cut off.
        event.SetPosition(wxPoint(static_cast<int>(x), static_cast<int>(y)));
        canvas().GetEventHandler()->ProcessEvent(event);
        // Lets work that the click put off until the event loop runs take place before the caller
        // looks at the result.
        pump_events();
    }
};

// Five pages with four links: rec to agg, agg to out, cam to agg and cam to pic.
TEST_F(ModuleGraphTest, BoxesThenArrowsWithTextsBrushesAndPens) {
    add("rcv", "rec", {"agg"}, "zelvo in");
    add("aggr", "agg", {"out"});
    add("out", "out");
    add("cam", "cam", {"pic", "agg"});
    add("pic", "pic");
    window->draw_modules();
    pump_events();

    // Reads the diagram's own shape list, so it checks the order in which shapes were added.
    // Whatever is not a rectangle counts as a line.
    std::vector<std::string> order;
    for (auto* shape : canvas().GetDiagram()->GetShapeList()) {
        if (auto* b = dynamic_cast<sc::RectangleShape*>(shape))
            order.push_back(b->GetRegionName());
        else
            order.push_back("line");
    }
    // Rows: rec, cam / agg, pic / out; then the arrows box by box.
    EXPECT_EQ(order, (Strings{"rec", "cam", "agg", "pic", "out", "line", "line", "line", "line"}));

    // The label comes first, then the name in square brackets when it differs from the label, then
    // the kind in round ones. cam has no label of its own and so gets two lines.
    EXPECT_EQ(box("rec")->GetTexts(), (Strings{"zelvo in", "[rec]", "(rec_zelvo)"}));
    EXPECT_EQ(box("cam")->GetTexts(), (Strings{"cam", "(cam_axis)"}));
    EXPECT_EQ(box("out")->GetTexts(), (Strings{"out", "(output)"}));
    EXPECT_EQ(box("agg")->GetBrush().GetColour(), wxColour("#AFF8D8"));
    EXPECT_EQ(box("rec")->GetBrush().GetColour(), *wxWHITE);
    EXPECT_EQ(box("rec")->GetCornerRadius(), 3);
    // The current module (the first page) is bold, with its outgoing arrow.
    EXPECT_EQ(box("rec")->GetPen().GetWidth(), 4);
    EXPECT_EQ(box("agg")->GetPen().GetWidth(), 1);
    EXPECT_EQ(box("rec")->GetPen().GetColour(), *wxBLACK);
    ASSERT_NE(line("rec", "agg"), nullptr);
    EXPECT_EQ(line("rec", "agg")->GetPen().GetWidth(), 4);
    // The arrow's colour follows the kind of the page it starts from: light grey from rcv, blue
    // from cam, black from aggr. Its width follows the current module.
    EXPECT_EQ(line("rec", "agg")->GetPen().GetColour(), *wxLIGHT_GREY);
    EXPECT_EQ(line("cam", "pic")->GetPen().GetColour(), *wxBLUE);
    EXPECT_EQ(line("cam", "pic")->GetBrush().GetColour(), *wxBLUE);
    EXPECT_EQ(line("cam", "agg")->GetPen().GetWidth(), 1);
    EXPECT_EQ(line("agg", "out")->GetPen().GetColour(), *wxBLACK);
    EXPECT_TRUE(line("agg", "out")->HasArrow());

    // Boxes stand where the layout puts them on this canvas.
    const wxSize size = canvas().GetClientSize();
    // The expected places are worked out for the same client size and page order as the window's.
    // cam's links are listed as agg, pic because the page keeps them in a sorted set, whatever
    // order they were added in.
    const auto layout = helpers::module_graph::layout(
        {{"rec", {"agg"}}, {"agg", {"out"}}, {"out", {}}, {"cam", {"agg", "pic"}}, {"pic", {}}},
        size.x, size.y);
    for (const auto& place : layout.boxes) {
        EXPECT_DOUBLE_EQ(box(place.name)->GetX(), place.x) << place.name;
        EXPECT_DOUBLE_EQ(box(place.name)->GetY(), place.y) << place.name;
        EXPECT_DOUBLE_EQ(box(place.name)->GetWidth(), place.width) << place.name;
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

// The kind has to be looked up by name. A search by the label "same" would stop at o1 and give the
// second box the output text.
TEST_F(ModuleGraphTest, TwoPagesOfOneLabelShowTheirOwnKinds) {
    add("out", "o1", {}, "same");
    add("aggr", "a1", {}, "same");
    window->draw_modules();
    EXPECT_EQ(box("a1")->GetTexts().back(), "(aggregation)");
    EXPECT_EQ(box("a1")->GetBrush().GetColour(), wxColour("#AFF8D8"));
}

TEST_F(ModuleGraphTest, ADanglingLinkIsRemovedAndReportedOnce) {
    add("out", "A", {"B", "ghost"});
    add("out", "B");
    window->draw_modules();
    // Checked before events are pumped: the link goes during the drawing itself, while the box
    // that tells of it comes later.
    EXPECT_EQ(page("A").downstream_modules, std::set<std::string>{"B"});
    EXPECT_GE(logged("Module ghost that is present in downstream modules of A does not exist!"), 0);
    pump_events();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Downstream module missing");
    EXPECT_EQ(dialogs->messages[0].message,
              "Module ghost that is present in downstream modules of A does not exist! If you "
              "save/upload the xml, this reference will be removed.");
    EXPECT_TRUE(dialogs->messages[0].style & wxICON_WARNING);
    EXPECT_EQ(lines().size(), 1u);
    // With the dead link gone, a second drawing finds nothing to report and the count stays at
    // one.
    window->draw_modules();
    pump_events();
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// Two drawings before the events run share one box. A third, after that box has been closed,
// brings a second, so the guard lasts only while a box is waiting.
TEST_F(ModuleGraphTest, AnUnplacedCycleIsReportedOnceWhileItsBoxIsPending) {
    add("out", "A", {"B"});
    add("out", "B", {"A"});
    window->draw_modules();
    window->draw_modules();  // e.g. a resize before the box is shown
    pump_events();
    EXPECT_EQ(boxes_with_caption("Recursion Error"), 1u);
    EXPECT_EQ(dialogs->messages.back().message, "Adjusting modules failed. Remove recursion!");
    // Both in the top row, an arrow each way.
    EXPECT_DOUBLE_EQ(box("A")->GetY(), box("B")->GetY());
    EXPECT_EQ(lines().size(), 2u);
    window->draw_modules();  // the box was closed: the next call shows it again
    pump_events();
    EXPECT_EQ(boxes_with_caption("Recursion Error"), 2u);
}

// The smallest cycle, a page linked to itself. The arrow is still drawn although the layout
// reports the recursion.
TEST_F(ModuleGraphTest, ASelfLinkIsAnUnplacedCycle) {
    add("out", "A", {"A"});
    window->draw_modules();
    pump_events();
    EXPECT_EQ(boxes_with_caption("Recursion Error"), 1u);
    ASSERT_NE(line("A", "A"), nullptr);
}

// A links to C, so B is left to add and C to remove. Choosing an entry must change the link,
// refill both lists and redraw the arrows in one go.
TEST_F(ModuleGraphTest, LinkCombosOfTheCurrentModule) {
    add("out", "A", {"C"});
    add("out", "B");
    add("out", "C");
    window->change_modules_page();
    EXPECT_EQ(entries(consts::MAIN_ADD), Strings{"B"});
    EXPECT_EQ(entries(consts::MAIN_REMOVE), Strings{"C"});

    choose(consts::MAIN_ADD, "B");
    EXPECT_EQ(page("A").downstream_modules, (std::set<std::string>{"B", "C"}));
    EXPECT_TRUE(entries(consts::MAIN_ADD).empty());
    EXPECT_EQ(entries(consts::MAIN_REMOVE), (Strings{"B", "C"}));
    EXPECT_NE(line("A", "B"), nullptr);
    EXPECT_NE(line("A", "C"), nullptr);

    choose(consts::MAIN_REMOVE, "C");
    EXPECT_EQ(page("A").downstream_modules, std::set<std::string>{"B"});
    EXPECT_EQ(entries(consts::MAIN_ADD), Strings{"C"});
    EXPECT_EQ(line("A", "C"), nullptr);

    // A page linking to the current one is offered; the current page never is.
    page("C").downstream_modules = {"A"};
    // The links of C were changed directly, with no event, so the list has to be refilled by hand.
    // C is offered although it links back to A, which would close a cycle.
    window->populate_add_downstream_combo();
    EXPECT_EQ(entries(consts::MAIN_ADD), Strings{"C"});
    EXPECT_TRUE(dialogs->messages.empty());
}

// The list shows labels, not names. B2 is not linked yet and is offered as B, but the chosen label
// leads to B1, which is linked already. The result is a message and unchanged links.
TEST_F(ModuleGraphTest, TwoPagesOfOneLabelCannotBothBeLinked) {
    add("out", "A", {"B1"});
    add("out", "B1", {}, "B");
    add("out", "B2", {}, "B");
    window->change_modules_page();
    EXPECT_EQ(entries(consts::MAIN_ADD), Strings{"B"});
    choose(consts::MAIN_ADD, "B");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "Module B is already downstream of A!");
    EXPECT_EQ(dialogs->messages[0].caption, "Can't add downstream module.");
    EXPECT_EQ(page("A").downstream_modules, std::set<std::string>{"B1"});
}

// Changing the page logs a link to a missing module but leaves it in place, unlike drawing, which
// removes it.
TEST_F(ModuleGraphTest, LinksToMissingModulesAndRenamedPages) {
    add("out", "A", {"gone"});
    add("out", "B");
    window->change_modules_page();
    EXPECT_TRUE(entries(consts::MAIN_REMOVE).empty());
    EXPECT_GE(logged("Module gone that is defined in downstream modules does not exist!"), 0);
    EXPECT_EQ(page("A").downstream_modules, std::set<std::string>{"gone"});

    // B takes another name after the list was made: nothing is linked.
    page("B").SetName("B_new");
    choose(consts::MAIN_ADD, "B");
    EXPECT_EQ(page("A").downstream_modules, std::set<std::string>{"gone"});
    EXPECT_GE(logged("Module B chosen as downstream module does not exist any more."), 0);
    EXPECT_EQ(entries(consts::MAIN_ADD), Strings{"B"});
}

TEST_F(ModuleGraphTest, AnEmptyNotebookEmptiesTheCombosQuietly) {
    // A stale entry and a selected level are planted first, so that the empty results show real
    // clearing.
    combo(consts::MAIN_ADD).Append("stale");
    combo(consts::MAIN_LOG_LEVEL).SetSelection(2);
    // The count is taken beforehand because the setup may have logged errors of its own; what
    // matters is that no new ones are added.
    const int errors = count_logged(vorpel_helpers::log::ERROR);
    window->change_modules_page();
    window->draw_modules();
    EXPECT_TRUE(entries(consts::MAIN_ADD).empty());
    EXPECT_TRUE(entries(consts::MAIN_REMOVE).empty());
    EXPECT_EQ(combo(consts::MAIN_LOG_LEVEL).GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(canvas().GetDiagram()->GetShapeList().empty());
    EXPECT_EQ(get_module_name(*window), "");
    click_at(10, 10);
    EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), errors);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ModuleGraphTest, APageSwitchMovesTheMarkingAndShowsTheLogLevel) {
    add("rcv", "A", {"B"});
    add("cam", "B", {"C"});
    add("out", "C", {"B"});
    // Pairs of log level and expected list position: 10 to 50 map to level / 10 - 1, so 30 gives
    // 2. The values outside that range, 0 and 60, leave nothing selected.
    const std::pair<int, int> levels[] = {{10, 0}, {20, 1},          {30, 2},          {40, 3},
                                          {50, 4}, {0, wxNOT_FOUND}, {60, wxNOT_FOUND}};
    window->draw_modules();
    pump_events();
    for (const auto& [level, index] : levels) {
        page("B").i_log_level = level;
        // Going to A first makes the step to B a real page change for each level, since B is still
        // selected from the round before.
        select("A");
        select("B");
        EXPECT_EQ(combo(consts::MAIN_LOG_LEVEL).GetSelection(), index) << level;
        // Showing a level must not write it back, above all for 0 and 60, which have no entry in
        // the list.
        EXPECT_EQ(page("B").i_log_level, level);
    }
    // The last switch went to B, so the thick pens have to be on B and its outgoing arrow, and A
    // and its arrow back to thin.
    EXPECT_EQ(box("A")->GetPen().GetWidth(), 1);
    EXPECT_EQ(line("A", "B")->GetPen().GetWidth(), 1);
    EXPECT_EQ(line("A", "B")->GetPen().GetColour(), *wxLIGHT_GREY);
    EXPECT_EQ(box("B")->GetPen().GetWidth(), 4);
    EXPECT_EQ(line("B", "C")->GetPen().GetWidth(), 4);
    EXPECT_EQ(line("B", "C")->GetPen().GetColour(), *wxBLUE);
    EXPECT_EQ(line("C", "B")->GetPen().GetWidth(), 1);  // arrows into B stay thin
    EXPECT_EQ(entries(consts::MAIN_REMOVE), Strings{"C"});
    EXPECT_EQ(entries(consts::MAIN_ADD), Strings{"A"});
}

TEST_F(ModuleGraphTest, AClickOnABoxSelectsItsPage) {
    add("out", "A", {"B"});
    add("out", "B");
    window->draw_modules();
    pump_events();
    // An arrow and an empty spot select nothing.
    const auto* a = box("A");
    const auto* b = box("B");
    // Box positions are centres, so this is halfway between the lower edge of A and the upper edge
    // of B, on the arrow. With A at 50, B at 150 and both 40 high, the edges are at 70 and 130 and
    // the click lands at 100.
    click_at(a->GetX(), (a->GetY() + a->GetHeight() / 2 + b->GetY() - b->GetHeight() / 2) / 2);
    click_at(2, 2);
    EXPECT_EQ(get_module_name(*window), "A");
    click_at(b->GetX(), b->GetY());
    EXPECT_EQ(get_module_name(*window), "B");
    // The boxes are looked up afresh, as a page change may have redrawn the diagram and replaced
    // the shapes found before.
    EXPECT_EQ(box("B")->GetPen().GetWidth(), 4);
    EXPECT_EQ(box("A")->GetPen().GetWidth(), 1);
}

// Unlike click_at, this sends input through the system, so the window has to be on screen and in
// front to receive it.
TEST_F(ModuleGraphTest, ARealClickOnABoxSelectsItsPage) {
    window->Show();
    window->Raise();
    add("out", "A", {"B"});
    add("out", "B");
    // Gives the window time to get its final size before the graph is laid out and positions are
    // read from it.
    pump_events(20);
    window->draw_modules();
    pump_events(20);
    const auto* b = box("B");
    ASSERT_NE(b, nullptr);
    wxUIActionSimulator sim;
    // The simulator works in screen coordinates, while the box position is relative to the canvas.
    sim.MouseMove(
        canvas().ClientToScreen(wxPoint(static_cast<int>(b->GetX()), static_cast<int>(b->GetY()))));
    pump_events(10);
    sim.MouseClick();
    // Simulated input arrives at a time the test does not control, so it polls, up to 50 rounds of
    // at least 10 ms, and leaves as soon as the page has changed.
    for (int i = 0; i < 50 && get_module_name(*window) != "B"; ++i) {
        wxMilliSleep(10);
        pump_events();
    }
    EXPECT_EQ(get_module_name(*window), "B");
}

TEST_F(ModuleGraphTest, ARealDoubleClickOnATabAsksForANewLabel) {
    window->Show();
    window->Raise();
    add("out", "A");
    add("out", "B");
    pump_events(20);
    // The answer has to be queued before the double click, because the question is asked while
    // events are being pumped.
    dialogs->texts.push_back("renamed");
    // The first tab sits at the notebook's top left corner.
    const wxPoint at = modules().ClientToScreen(wxPoint(15, 10));
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    pump_events(10);
    sim.MouseDblClick();
    for (int i = 0; i < 50 && page("A").GetLabel() != "renamed"; ++i) {
        wxMilliSleep(10);
        pump_events();
    }
    // Renaming changes the label alone: the page is still found under the name A.
    EXPECT_EQ(page("A").GetLabel(), "renamed");
}

TEST_F(ModuleGraphTest, PaintsTheGraphIntoABitmap) {
    add("rcv", "rec", {"agg"});
    add("aggr", "agg", {"out"}, "Aggregation");
    add("out", "out");
    add("cam", "cam", {"pic"});
    add("pic", "pic", {"out"});
    add("cus", "custom_1");
    select("agg");
    // The size has to be set before drawing, as the boxes are laid out for the canvas size, and it
    // must match the bitmap below.
    canvas().SetSize(600, 300);
    window->draw_modules();
    wxBitmap bitmap(600, 300);
    {
        // The inner block ends the memory DC before the bitmap is used: wxWidgets wants a bitmap
        // released from its DC before it is saved or converted.
        wxMemoryDC dc(bitmap);
        canvas().Paint(dc);
    }
    const auto folder = build_dir() / "test_output";
    std::filesystem::create_directories(folder);
    const auto file = folder / "module_graph.png";
    ASSERT_TRUE(bitmap.SaveFile(file.string(), wxBITMAP_TYPE_PNG));
    wxImage image = bitmap.ConvertToImage();
    // The aggregation box's colour shows in its box's middle.
    const auto* agg = box("agg");
    // Samples 6 pixels inside the left edge at half height, past the border, which is thicker here
    // because agg is the current module. A box 100 wide centred at 300 would be read at 256.
    EXPECT_EQ(wxColour(image.GetRed(agg->GetX() - agg->GetWidth() / 2 + 6, agg->GetY()),
                       image.GetGreen(agg->GetX() - agg->GetWidth() / 2 + 6, agg->GetY()),
                       image.GetBlue(agg->GetX() - agg->GetWidth() / 2 + 6, agg->GetY())),
              wxColour("#AFF8D8"));
}

}  // namespace
