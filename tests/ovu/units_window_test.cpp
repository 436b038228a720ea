// The Units window: preselection, storing on close, several windows, failures.
#include "ovu/units_window.h"

#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "main_window_fixture.h"

namespace {

using namespace ovu_test;
namespace consts = helpers::consts;

// Units windows are reached through the main window's child list, by frame name, so these tests
// see what a user has on screen. The usual path is open(), open_units(), a change made through
// box(), then close(), after which the file and window->shared are compared.
class UnitsWindowTest : public MainWindowFixture {
  protected:
    // The Units windows, newest last.
    std::vector<wxFrame*> units_windows() {
        // A closed frame stays in the child list until wxWidgets deletes it later, so frames
        // marked as being deleted are skipped. The name check leaves out other child frames.
        std::vector<wxFrame*> out;
        for (wxWindow* child : window->GetChildren())
            if (auto* f = dynamic_cast<wxFrame*>(child);
                f != nullptr && f->GetName() == "change_units" && !f->IsBeingDeleted())
                out.push_back(f);
        return out;
    }
    // New children go to the end of the list, so the last match is the frame just opened. The
    // nullptr that means "nothing opened" needs a start with no Units window open; otherwise an
    // older one comes back.
    wxFrame* open_units() {
        window->change_units();
        auto all = units_windows();
        return all.empty() ? nullptr : all.back();
    }
    static wxRadioBox& box(wxFrame* units, const char* quantity) {
        return shared_ui::require_window<wxRadioBox>(units, quantity);
    }
    // The order is distance, velocity, temperature, weight, the same as in the shown and pick
    // lists of the cases below.
    static std::vector<wxString> selected(wxFrame* units) {
        std::vector<wxString> out;
        for (const char* q : {consts::UNITS_D, consts::UNITS_V, consts::UNITS_T, consts::UNITS_W})
            out.push_back(box(units, q).GetStringSelection());
        return out;
    }
    // Close() merely schedules the frame for deletion, and pumping the events lets that happen.
    // The units pointer must not be used afterwards.
    void close(wxFrame* units) {
        units->Close();
        pump_events();
    }
};

// The two functions undo each other: the unit is the part before the bracket, so a slash in the
// unit or spaces in the long name do no harm.
TEST(UnitsLabels, ChoiceLabelAndItsUnit) {
    EXPECT_EQ(ovu::units_window::format_choice("t", "metric ton"), "t [metric ton]");
    EXPECT_EQ(ovu::units_window::unit_of_label("t [metric ton]"), "t");
    EXPECT_EQ(ovu::units_window::unit_of_label("km/h [kilometer per hour]"), "km/h");
}

TEST_F(UnitsWindowTest, TheWindowItsBoxesAndTheirChoices) {
    open();
    wxFrame* units = open_units();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->GetTitle(), "Units");
    EXPECT_EQ(units->GetParent(), window);
    EXPECT_TRUE(units->IsShown());
    EXPECT_FALSE(units->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_FALSE(units->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(units->HasFlag(wxMINIMIZE_BOX));
    EXPECT_TRUE(units->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(units->GetIcons().IsEmpty());
    auto* grid = dynamic_cast<wxGridSizer*>(units->GetSizer());
    // Stops the test here if the sizer is of another kind, since the pointer is used from the next
    // line on.
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetHGap(), 0);
    EXPECT_EQ(grid->GetVGap(), 0);
    const std::vector<std::pair<const char*, std::vector<wxString>>> boxes{
        {"distance", {"cm [centimeter]", "m [meter]", "km [kilometer]"}},
        {"velocity", {"m/s [meter per second]", "km/h [kilometer per hour]"}},
        {"temperature", {"C [Celsius]"}},
        {"weight", {"kg [kilogram]", "kN [kilonewton]", "t [metric ton]"}},
    };
    // Counts grid items in step with the table. A two-column grid fills row by row, so distance
    // and velocity form the first row, temperature and weight the second.
    std::size_t i = 0;
    for (const auto& [quantity, labels] : boxes) {
        auto& b = box(units, quantity);
        wxSizerItem* item = grid->GetItem(i++);
        EXPECT_EQ(item->GetWindow(), &b);
        // The mask keeps the border sides and the expand bit and drops other flags. Equality then
        // also proves that there is no right or bottom border.
        EXPECT_EQ(item->GetFlag() & (wxALL | wxEXPAND), wxTOP | wxLEFT | wxEXPAND);
        EXPECT_EQ(item->GetBorder(), 5);
        std::vector<wxString> got;
        // Comparing the whole list fixes the number and order of choices too. Other tests select
        // by index, for instance 2 for "t" in the weight box, and depend on this order.
        for (unsigned n = 0; n < b.GetCount(); ++n) got.push_back(b.GetString(n));
        EXPECT_EQ(got, labels);
    }
    EXPECT_EQ(box(units, "distance").GetLabel(), "Distance");
    EXPECT_EQ(box(units, "temperature").GetLabel(), "Temperature");
}

TEST_F(UnitsWindowTest, PreselectionAndWhatClosingStores) {
    struct Case {
        const char* what;
        std::string units_section;  // "" for none
        std::vector<wxString> shown;
        // Positions follow the quantities array in the loop: {-1, 1, -1, 2} leaves distance and
        // temperature alone and picks "km/h" and "t".
        std::vector<int> pick;  // index per quantity, -1 keeps
        // The complete file after closing. The input has bare newlines and the result has CRLF
        // with a blank line after each section, so the file is written anew even when nothing was
        // picked.
        std::string after;
        // Holds keys that have no box as well: "extra" from the capitals case must reach the units
        // in use, not just the file. "KM" arrives here as "km", in the spelling of the choice.
        ovu::UnitTable curr;
    };
    const Case cases[] = {
        {"no section",
         "",
         {"m [meter]", "m/s [meter per second]", "C [Celsius]", "kN [kilonewton]"},
         {-1, -1, -1, -1},
         "[General]\r\na = 1\r\n\r\n[Units]\r\ndistance = m\r\nvelocity = m/s\r\ntemperature = "
         "C\r\nweight = kN\r\n\r\n",
         {{"distance", "m"}, {"temperature", "C"}, {"velocity", "m/s"}, {"weight", "kN"}}},
        {"capitals",
         "[Units]\ndistance = KM\nvelocity = m/s\ntemperature = C\nweight = kN\nextra = 1\n",
         {"km [kilometer]", "m/s [meter per second]", "C [Celsius]", "kN [kilonewton]"},
         {-1, 1, -1, 2},
         "[General]\r\na = 1\r\n\r\n[Units]\r\ndistance = km\r\nvelocity = km/h\r\ntemperature = "
         "C\r\nweight = t\r\nextra = 1\r\n\r\n",
         {{"distance", "km"},
          {"temperature", "C"},
          {"velocity", "km/h"},
          {"weight", "t"},
          {"extra", "1"}}},
        {"missing quantity",
         "[Units]\ndistance = cm\n",
         {"cm [centimeter]", "m/s [meter per second]", "C [Celsius]", "kN [kilonewton]"},
         {-1, -1, -1, -1},
         "[General]\r\na = 1\r\n\r\n[Units]\r\ndistance = cm\r\nvelocity = m/s\r\ntemperature = "
         "C\r\nweight = kN\r\n\r\n",
         {{"distance", "cm"}, {"temperature", "C"}, {"velocity", "m/s"}, {"weight", "kN"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(conf(), ovu_conf(""));  // built-in units at start
        open();
        // Replaced after open(), so the preselection has to come from a fresh read of the file.
        // The capitals case shows km although the main window started with the built-in units.
        write_file(conf(), "[General]\na = 1\n\n" + c.units_section);
        wxFrame* units = open_units();
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(selected(units), c.shown);
        const char* quantities[] = {"distance", "velocity", "temperature", "weight"};
        for (int q = 0; q < 4; ++q)
            if (c.pick[q] >= 0) box(units, quantities[q]).SetSelection(c.pick[q]);
        close(units);
        EXPECT_TRUE(units_windows().empty());
        EXPECT_EQ(read_file(conf()), c.after);
        EXPECT_EQ(window->shared->curr_units(), c.curr);
        // Each case opens its own main window, so the old one has to be gone before the next
        // open().
        window->Destroy();
        pump_events();
    }
}

TEST_F(UnitsWindowTest, TwoWindowsTheLastClosedWinsAndOtherKeysSurvive) {
    open();
    write_file(conf(), "[Units]\ndistance = m\nvelocity = m/s\ntemperature = C\nweight = kN\n");
    wxFrame* first = open_units();
    wxFrame* second = open_units();
    ASSERT_NE(first, second);
    box(first, "weight").SetSelection(0);   // kg
    box(second, "weight").SetSelection(2);  // t
    box(second, "distance").SetSelection(0);
    // The first window stores kg. The second still holds its own choices and overwrites them with
    // t and cm when it closes.
    close(first);
    EXPECT_EQ(window->shared->unit_of("weight"), "kg");
    // The section is added after both windows were opened, so it survives only if closing reads
    // the file again instead of writing back what was read on opening.
    write_file(conf(), read_file(conf()) + "[Tags]\nwim-ts = on\n");  // written meanwhile
    close(second);
    EXPECT_EQ(window->shared->unit_of("weight"), "t");
    EXPECT_EQ(window->shared->unit_of("distance"), "cm");
    const std::string text = read_file(conf());
    EXPECT_NE(text.find("weight = t"), std::string::npos);
    // The section was appended with bare newlines; finding it with CRLF shows that it went through
    // the rewrite.
    EXPECT_NE(text.find("[Tags]\r\nwim-ts = on"), std::string::npos);
}

TEST_F(UnitsWindowTest, ClosingWithAnUnreadableFileStillClosesAndAppliesTheUnits) {
    open();
    write_file(conf(), "[Units]\nweight = kN\n");
    wxFrame* units = open_units();
    box(units, "weight").SetSelection(2);
    // The section header has no closing bracket, so the file can no longer be read when the window
    // closes.
    write_file(conf(), "[Units\nbroken");
    close(units);
    EXPECT_TRUE(units_windows().empty());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_NE(dialogs->messages[0].message.find(consts::CONF().string()), wxString::npos);
    EXPECT_EQ(window->shared->unit_of("weight"), "t");
    // The broken text stays as it was, while the unit picked is already in use: applying the units
    // does not depend on storing them.
    EXPECT_EQ(read_file(conf()), "[Units\nbroken");
}

TEST_F(UnitsWindowTest, AnUnreadableFileOnOpeningIsShownAndNoWindowOpens) {
    open();
    write_file(conf(), "[Units\nbroken");
    // No Units window was open before, so nullptr really means that none was created.
    EXPECT_EQ(open_units(), nullptr);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_NE(dialogs->messages[0].message.find(consts::CONF().string()), wxString::npos);
    EXPECT_EQ(window->shared->unit_of("weight"), "kN");
}

TEST_F(UnitsWindowTest, ClosingWhenTheFileCannotBeSavedStillClosesAndAppliesTheUnits) {
    open();
    // A file whose temporary sibling's name is too long for the file system: not even root
    // can save it.
    const auto target = folder / std::string(250, 'u');
    write_file(target, "[Units]\nweight = kN\n");
    // create_symlink fails if the path already exists, so the ordinary file has to go first.
    std::filesystem::remove(conf());
    // Reading through the link works, so the window opens normally and the failure comes at
    // closing, when the file is to be saved.
    std::filesystem::create_symlink(target, conf());
    wxFrame* units = open_units();
    box(units, "velocity").SetSelection(1);
    close(units);
    EXPECT_TRUE(units_windows().empty());
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(window->shared->unit_of("velocity"), "km/h");
}

}  // namespace
