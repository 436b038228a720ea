// Module pages: made from elements, tables and the New box; deleted; renamed.
#include <wx/textctrl.h>

#include "module_fixture.h"
#include "vorpel_helpers/toml/document.h"
#include "vorpel_helpers/xml.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;
using shared_ui::from_wx;

// The helpers drive the window's own handlers and pump events afterwards, so a test sees the state
// left once queued events have run. Pages are looked up by window name; tab text and label are
// separate values and are checked on their own.
class ModulePagesTest : public ModuleFixture {
  protected:
    // wx sends no event when a selection is set from code, so the handler is called directly once
    // the kind is picked.
    void press_add(const std::string& display_name) {
        combo(consts::MAIN_NEW_TYPE).SetStringSelection(display_name);
        window->on_add_module();
        pump_events();
    }
    // Texts come in tab order, so comparing the whole vector also checks where a new page was
    // placed.
    std::vector<std::string> tab_texts() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
            out.push_back(from_wx(modules().GetPageText(i)));
        return out;
    }
    std::string class_of(const std::string& name) { return page(name).class_name(); }
    wxTextCtrl& text(const std::string& page_name, const char* name) {
        return shared_ui::require_window<wxTextCtrl>(&page(page_name), name);
    }
    // The hand-made event carries the notebook as its source and no click position, so the page to
    // rename is selected first. The answer has to be queued before the handler runs, because the
    // handler asks for it during the call.
    void rename(const std::string& name, const wxString& answer) {
        select(name);
        dialogs->texts.push_back(answer);
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetEventObject(&modules());
        window->rename_module(event);
        pump_events();
    }
};

TEST_F(ModulePagesTest, PagesTakeTheClassOfTheirKindAndTheirLabel) {
    window->add_module("ocli", "client");
    window->add_module("xyz", "strange");
    const auto tree = vorpel_helpers::xml::ElementTree::parse_text("<module/>");
    // An empty label argument counts as no label, so this tab falls back to the name and shows
    // "rec".
    window->add_module("rcv", "rec", tree.root(), "");
    window->add_module("cam", "cam1", std::nullopt, "Front camera");
    // A label key that is present but empty is kept: o1 gets an empty tab text, while o2, whose
    // table has no label key, is labelled with its name.
    vorpel_helpers::toml::Table empty_label;
    empty_label.set("label", std::string());
    window->add_module_json("out", "o1", {"rec"}, empty_label, "output");
    window->add_module_json("out", "o2", {}, vorpel_helpers::toml::Table{}, "output");

    EXPECT_EQ(class_of("client"), "OutputPanel");
    EXPECT_EQ(class_of("strange"), "CustomPanel");
    EXPECT_EQ(tab_texts(),
              (std::vector<std::string>{"client", "strange", "rec", "Front camera", "", "o2"}));
    EXPECT_EQ(page("cam1").GetLabel(), "Front camera");
    // The last argument of add_module_json, not the kind "out", ends up in module_type.
    EXPECT_EQ(page("o1").module_type, "output");
    EXPECT_EQ(page("o1").downstream_modules, std::set<std::string>{"rec"});
    EXPECT_EQ(page("o2").GetLabel(), "o2");
    for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
        EXPECT_EQ(modules().GetPageImage(i), consts::TAB_GREEN);
    // The first page became current; adding more never moved the selection.
    EXPECT_EQ(modules().GetSelection(), 0);
    EXPECT_TRUE(window->deleted_modules.empty());
}

TEST_F(ModulePagesTest, LeavingAPageOrALaneTabClearsItsMarksOnly) {
    auto& receive = add("rcv", "rec");
    add("out", "out1");
    auto& lanes = shared_ui::require_window<wxNotebook>(&receive, consts::LANE_MODULES);
    for (const char* lane : {"rec_1", "rec_2"}) {
        // The lanes notebook is the parent and owns the panel, so the test does not delete it.
        auto* panel = new TestModulePage(&lanes, lane, "ReceiveLanePanel");
        panel->SetLabel(lane);
        // Image 1 plays the mark that a page change should replace with TAB_GREEN. The first page
        // added becomes current even though false is passed, so the test starts on rec_1.
        lanes.AddPage(panel, lane, false, 1);
    }
    // The pen checks below need boxes, and those exist once the graph has been drawn.
    window->draw_modules();
    pump_events();
    // A lane tab change clears the lane being left and leaves the module notebook alone.
    lanes.SetSelection(1);
    pump_events();
    EXPECT_EQ(lanes.GetPageImage(0), consts::TAB_GREEN);
    // rec_2 has just become current and keeps its mark; it is cleared further down, when the whole
    // module page is left.
    EXPECT_EQ(lanes.GetPageImage(1), 1);
    EXPECT_EQ(get_module_name(*window), "rec");
    EXPECT_EQ(box("rec")->GetPen().GetWidth(), 4);
    // Leaving the module page clears its tab and its lanes.
    modules().SetPageImage(0, 1);
    select("out1");
    EXPECT_EQ(modules().GetPageImage(0), consts::TAB_GREEN);
    EXPECT_EQ(lanes.GetPageImage(1), consts::TAB_GREEN);
    // The current module's box has a pen 4 wide and the box just left goes back to 1, so a page
    // change has to touch both boxes.
    EXPECT_EQ(box("rec")->GetPen().GetWidth(), 1);
    EXPECT_EQ(box("out1")->GetPen().GetWidth(), 4);
}

TEST_F(ModulePagesTest, AKindWithoutAnyPageClassIsRefused) {
    // The factories of all kinds are cleared, not just the one for rcv, so that no custom page is
    // left to fall back on.
    for (auto& [kind, page_class] : window->registry.module_map) page_class.factory = nullptr;
    try {
        window->add_module("rcv", "receive_1");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No page class is available for module kind rcv.");
    }
    // The refusal comes before anything is added: no half-made page stays in the notebook.
    EXPECT_EQ(modules().GetPageCount(), 0u);
    // The same failure through the New box must not escape the handler as an exception; it becomes
    // one message box instead.
    press_add("Receive");
    EXPECT_EQ(boxes_with_caption("Adding module failed"), 1u);
}

TEST_F(ModulePagesTest, AKindOutsideTheRegistryGetsACustomPage) {
    // Here the factories are intact, so an unknown kind is not an error as it is in the test
    // above.
    window->add_module("radar", "radar_1");
    EXPECT_EQ(class_of("radar_1"), "CustomPanel");
}

TEST_F(ModulePagesTest, NewModulesGetTheFirstFreeNameOfTheirKind) {
    press_add("Receive");
    press_add("Receive");
    EXPECT_EQ(class_of("receive_1"), "ReceivePanel");
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"receive_1", "receive_2"}));
    select("receive_1");
    window->on_delete_module();
    press_add("Receive");
    // Deleting receive_1 frees its number, and the next page takes it again. The page itself is
    // appended, so the reused name stands after receive_2.
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"receive_2", "receive_1"}));

    // Passing the kind skips the New box, whose selection is still "Receive" at this point.
    window->on_add_module(consts::MOD_CUSTOM);
    window->on_add_module(consts::MOD_CUSTOM);
    EXPECT_EQ(class_of("custom_2"), "CustomPanel");
    press_add("QTU");
    EXPECT_NO_THROW(page("qtu_1"));
    press_add("Aggregation");
    EXPECT_NO_THROW(page("aggregation_1"));
    // The New box never moves the selection, and the graph and "Add downstream:" follow.
    EXPECT_EQ(get_module_name(*window), "receive_2");
    EXPECT_EQ(boxes().size(), modules().GetPageCount());
    // The current page cannot be its own downstream module. With receive_2, receive_1, custom_1,
    // custom_2, qtu_1 and aggregation_1 there are six pages and six boxes, but five entries.
    EXPECT_EQ(combo(consts::MAIN_ADD).GetCount(), modules().GetPageCount() - 1);
    EXPECT_TRUE(window->deleted_modules.empty());
}

TEST_F(ModulePagesTest, TheFirstPageOfAnEmptyNotebookBecomesCurrentWithItsLinks) {
    press_add("Output");
    press_add("Output");
    EXPECT_EQ(get_module_name(*window), "output_1");
    // The notebook selects its first page without a page event: "Log level:" waits for the
    // first page change, as with every page the New box adds.
    EXPECT_EQ(entries(consts::MAIN_ADD), std::vector<std::string>{"output_2"});
    EXPECT_EQ(box("output_1")->GetPen().GetWidth(), 4);
}

TEST_F(ModulePagesTest, AnyWindowInTheNotebookAndAnyLabelBlockAName) {
    auto& receive = add("rcv", "receive");
    // The panel sits inside the receive page and is no module page, yet its window name takes the
    // number 1.
    new wxPanel(&receive, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "receive_1");  // a lane
    add("rcv", "Receive_2");
    add("rcv", "r3", {}, "receive_2");  // another page's label
    press_add("Receive");
    // Number 1 is taken by the lane panel and number 2 by the label of r3, so 3 is the first free
    // one.
    EXPECT_NO_THROW(page("receive_3"));
}

TEST_F(ModulePagesTest, DeletingTheOnlyPageLeavesNothing) {
    add("out", "out1");
    // Drawing first puts a shape on the canvas; otherwise the empty shape list below would prove
    // nothing.
    window->draw_modules();
    window->on_delete_module();
    EXPECT_EQ(modules().GetPageCount(), 0u);
    EXPECT_TRUE(canvas().GetDiagram()->GetShapeList().empty());
    EXPECT_TRUE(modules().IsShown());
    window->on_delete_module();  // an empty notebook: nothing happens
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ModulePagesTest, DeletingDropsEveryReferenceAndDescribesTheNewCurrentPage) {
    // A, B and C link in a ring, so the deleted page has both a module pointing at it and one it
    // points to. Only the link from C to A may go.
    add("rcv", "A", {"B"});
    add("aggr", "B", {"C"});
    add("out", "C", {"A"});
    add("aggr", "agg");
    auto& boss = shared_ui::require_window<wxComboBox>(&page("agg"), consts::X0_BOSS_RECEIVE);
    // The doubled "A" shows that one deletion removes just the first match: A, x, A becomes x, A.
    for (const char* item : {"A", "x", "A"}) boss.Append(item);
    select("A");
    window->on_delete_module();
    pump_events();
    EXPECT_EQ(page("C").downstream_modules, std::set<std::string>{});
    EXPECT_EQ(page("B").downstream_modules, std::set<std::string>{"C"});
    std::vector<std::string> items;
    for (const auto& s : boss.GetStrings()) items.push_back(from_wx(s));
    EXPECT_EQ(items, (std::vector<std::string>{"x", "A"}));
    // The combos and the marking describe the page the notebook shows now.
    const std::string now = get_module_name(*window);
    // The box lookup and the comparisons below need a real name, so the test stops here if no page
    // is current.
    ASSERT_FALSE(now.empty());
    // These pages were added without labels, so tab text and name are the same string.
    EXPECT_EQ(modules().GetPageText(modules().GetSelection()), now);
    for (const auto& entry : entries(consts::MAIN_ADD)) {
        EXPECT_NE(entry, "A");
        EXPECT_NE(entry, now);
    }
    EXPECT_EQ(box(now)->GetPen().GetWidth(), 4);
    EXPECT_EQ(boxes().size(), 3u);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ModulePagesTest, DeletingAReceiveWithoutBossListsSaysSoAtDebugLevel) {
    add("rcv", "rec", {}, "R");
    add("out", "out1", {"rec"});
    window->on_delete_module();
    // logged gives the position of the matching line in the record, or -1 when there is none. The
    // message uses the label "R", not the name "rec".
    EXPECT_GE(logged("No boss_receive control found when removing receive module R. Boss receive "
                     "list not updated."),
              0);
    // The missing list does not stop the rest of the clean-up. Downstream links hold names, so it
    // is "rec" that is taken out here.
    EXPECT_TRUE(page("out1").downstream_modules.empty());
}

TEST_F(ModulePagesTest, NothingIsDrawnWhileTheWindowIsDestroyed) {
    // No page is called ghost, so a draw would have a broken link to report. Silence therefore
    // shows that nothing was drawn.
    add("out", "A", {"ghost"});
    // Destroying a top-level window only queues its deletion, so the pointer is still valid for
    // the call on the next line.
    window->Destroy();
    window->draw_modules();  // a late size event of the canvas
    pump_events();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(logged("Module ghost"), -1);
}

TEST_F(ModulePagesTest, DeletingACameraTakesItsFirstLabelOutOfServedCameras) {
    add("cam", "cam1", {}, "C");
    add("pic", "pic1");
    add("pic", "pic2");
    text("pic1", "cams").SetValue("A C B");
    // The camera is listed by its label "C", not by "cam1". Of the two entries only the first
    // goes, so "C A C" becomes "A C".
    text("pic2", "cams").SetValue("C A C");
    select("cam1");
    window->on_delete_module();
    EXPECT_EQ(text("pic1", "cams").GetValue(), "A B");
    EXPECT_EQ(text("pic2", "cams").GetValue(), "A C");
}

TEST_F(ModulePagesTest, FormFiveRecordsDeletionsInOrder) {
    // The version is a global read at the time of deletion; with 4 the deletion leaves no record.
    config::zelvo_i_version = 4;
    add("out", "old");
    window->on_delete_module();
    EXPECT_TRUE(window->deleted_modules.empty());

    config::zelvo_i_version = 5;
    add("ocli", "out1");
    add("cus", "c1");
    // A custom page has no fixed type, so the type for the record is taken from the text typed
    // into it: "alarm", not "cus".
    text("c1", "data").SetValue("module_type = \"alarm\"\nname = \"c1\"\n");
    select("out1");
    window->on_delete_module();
    select("c1");
    window->on_delete_module();
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The kind "ocli" is recorded as "out", and the pairs stand in the order of deletion.
    EXPECT_EQ(window->deleted_modules, (Pairs{{"out", "out1"}, {"alarm", "c1"}}));
    EXPECT_GE(logged("Module out:out1 added to list for deletion."), 0);
}

TEST_F(ModulePagesTest, ACustomPageWithoutAModuleTypeIsDeletedWithAWarning) {
    config::zelvo_i_version = 5;
    // Three ways to have no usable type: text that does not parse, a missing key, and a value that
    // is not a string.
    const char* texts[] = {"not = = toml", "name = \"c1\"\n", "module_type = 5\n"};
    for (const char* body : texts) {
        add("cus", "c1");
        text("c1", "data").SetValue(body);
        window->on_delete_module();
        // The page goes even though nothing could be recorded, which also frees the name c1 for
        // the next round.
        EXPECT_EQ(modules().GetPageCount(), 0u) << body;
        EXPECT_TRUE(modules().IsShown()) << body;
    }
    EXPECT_TRUE(window->deleted_modules.empty());
    EXPECT_EQ(boxes_with_caption("Deleting module"), 3u);
    EXPECT_EQ(count_logged(vorpel_helpers::log::ERROR), 3);
    // The reason is a sentence of its own, whatever text the failure brought.
    for (const auto& box : dialogs->messages) {
        EXPECT_TRUE(box.message.EndsWith(". The service keeps the module.")) << box.message;
        EXPECT_FALSE(box.message.Contains("..")) << box.message;
    }
}

TEST_F(ModulePagesTest, RenamingChangesTheLabelEverywhereButNeverTheName) {
    add("rcv", "rec1", {}, "R");
    add("rcv", "rec2", {}, "S");
    add("cam", "cam1", {}, "C");
    add("aggr", "agg1");
    add("aggr", "agg2");
    add("pic", "pic1");
    add("pic", "pic2");
    auto& boss1 = shared_ui::require_window<wxComboBox>(&page("agg1"), consts::X0_BOSS_RECEIVE);
    auto& boss2 = shared_ui::require_window<wxComboBox>(&page("agg2"), consts::X0_BOSS_RECEIVE);
    for (auto* boss : {&boss1, &boss2})
        for (const char* item : {"R", "S"}) boss->Append(item);
    // The two boxes cover both cases: in the first the renamed item is the selected one, in the
    // second it is not and the selection has to stay on S.
    boss1.SetSelection(0);
    boss2.SetSelection(1);
    text("pic1", "cams").SetValue("C B");
    text("pic2", "cams").SetValue("B A");

    rename("rec1", "north lane");
    // The blank in the answer is replaced by an underscore before the label is stored. The picture
    // pages' camera lists are separated by blanks, so a label with one inside would read as two.
    EXPECT_EQ(page("rec1").GetLabel(), "north_lane");
    EXPECT_EQ(modules().GetPageText(0), "north_lane");
    EXPECT_EQ(boss1.GetStringSelection(), "north_lane");
    EXPECT_EQ(boss2.GetStringSelection(), "S");
    EXPECT_EQ(boss2.GetString(0), "north_lane");
    // The box is still found under the module's name; only its first text follows the label.
    EXPECT_EQ(box("rec1")->GetTexts()[0], "north_lane");

    rename("cam1", "C");  // unchanged: still sorts every picture page's list
    EXPECT_EQ(text("pic1", "cams").GetValue(), "B C");
    // pic2 does not list C at all, and its "B A" is sorted all the same.
    EXPECT_EQ(text("pic2", "cams").GetValue(), "A B");
    rename("cam1", "D");
    EXPECT_EQ(text("pic1", "cams").GetValue(), "B D");
    EXPECT_EQ(page("cam1").GetName(), "cam1");
}

TEST_F(ModulePagesTest, RenameCancelEmptyAndTakenLabelsChangeNothing) {
    add("out", "o1", {}, "first");
    add("out", "o2", {}, "second");
    select("o1");
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    event.SetEventObject(&modules());
    window->rename_module(event);  // no answer scripted: the dialog is cancelled
    EXPECT_EQ(page("o1").GetLabel(), "first");

    rename("o1", "");
    // "second" is already the label of o2, so it is refused. Together with the empty answer that
    // makes two message boxes; the cancelled dialog above shows none.
    rename("o1", "second");
    EXPECT_EQ(page("o1").GetLabel(), "first");
    EXPECT_EQ(modules().GetPageText(0), "first");
    EXPECT_EQ(boxes_with_caption("Changing module name"), 2u);
}

TEST_F(ModulePagesTest, TheRenamePromptNamesTheModuleAndStartsWithTheLabel) {
    struct Recording : ScriptedDialogs {
        wxString message, caption, initial;
        // Keeps what the window passed in and returns false, which counts as a cancelled dialog,
        // so the label stays as it was.
        bool get_text(const wxString& m, const wxString& c, const wxString& d, wxWindow*,
                      wxString&) override {
            message = m;
            caption = c;
            initial = d;
            return false;
        }
    };
    auto recording = std::make_unique<Recording>();
    // set_dialogs takes over the object, so a plain pointer is kept to read the recorded texts
    // afterwards.
    auto* seen = recording.get();
    shared_ui::set_dialogs(std::move(recording));
    add("out", "o1", {}, "Lab&el");
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    event.SetEventObject(&modules());
    window->rename_module(event);
    EXPECT_EQ(seen->message, "Enter new friendly name for module o1:");
    EXPECT_EQ(seen->caption, "Changing module name");
    // wx treats an ampersand in a label as a mnemonic marker. The prompt must start with the raw
    // text, since a stripped "Label" would change the label when simply confirmed.
    EXPECT_EQ(seen->initial, "Lab&el");
}

}  // namespace
