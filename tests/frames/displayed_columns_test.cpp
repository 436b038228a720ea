// The column chooser and the tag editor on a real main window and its ovu.conf.
#include "frames/displayed_columns.h"

#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "frames_fixture.h"
#include "helpers/vehicle_tags.h"
#include "shared_ui/find_window.h"
#include "support/toolkit_criticals.h"

namespace {

using namespace frames_test;
namespace conf = helpers::conf;
namespace dc = frames::displayed_columns;
namespace log = vorpel_helpers::log;
using shared_ui::find_top_level_by_name;

// ovu.conf with its own Multi and Tags bodies (and the built-in Cameras, so the start leaves
// the file as written).
std::string conf_with(const std::string& multi, const std::string& tags,
                      const std::string& extra = "[Units]\nweight = kN\n") {
    // The sections are written as General, Cameras, Multi, Tags and then `extra`, an order that
    // the tests comparing sections() rely on. A caller that passes `extra` replaces the default
    // Units body, so it has to bring its own [Units] if it wants one.
    std::string text = "[General]\nupdate_channel = stable\n\n[Cameras]\n";
    for (const auto& [type, rules] : helpers::consts::DEFAULT_CAMERA_CONF)
        text += std::string(type) + " = " + std::string(rules) + "\n";
    return text + "\n[Multi]\n" + multi + "\n[Tags]\n" + tags + "\n" + extra;
}

// The helpers look the chooser up by its window name on each call and keep no pointer to it, so
// they follow whichever chooser carries that name now. The tag editor tests build on this class so
// that they can open both windows over the same ovu.conf.
class ChooserTest : public FramesFixture {
  protected:
    // Call it only while a chooser is open, because the result is a reference; tests that expect a
    // closed window ask chooser_open() instead.
    wxFrame& chooser() {
        auto* frame = dynamic_cast<wxFrame*>(find_top_level_by_name("displayed_columns"));
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    bool chooser_open() { return find_top_level_by_name("displayed_columns") != nullptr; }
    template <class T>
    T* control(const std::string& name) {
        // The search goes down through the group boxes, since the check boxes and counts are
        // children of a box and not of the frame. A missing control gives nullptr, which tests use
        // to show that a row or count was not built.
        return shared_ui::find_typed<T>(&chooser(), name);
    }
    // Closes the chooser answering the save question; events run afterwards.
    void close_answering(int answer) {
        // The answer has to be queued before Close(), because the save question is asked while the
        // close event is handled.
        dialogs->answers.push_back(answer);
        chooser().Close();
        pump_events();
    }
    // Reads ovu.conf from disk each time, so it shows what was really saved; the tables in memory
    // are checked separately through `window`.
    conf::Table section(const std::string& name) {
        return conf::read_conf(conf()).section(name).items();
    }
    // Collects the headings from left to right. They are not always the tag names: the column of
    // anpr-lp is headed "licence plate".
    std::vector<std::string> columns() {
        std::vector<std::string> out;
        for (int i = 0; i < vehicle_list().GetColumnCount(); ++i) {
            wxListItem item;
            item.SetMask(wxLIST_MASK_TEXT);
            vehicle_list().GetColumn(i, item);
            out.push_back(shared_ui::from_wx(item.GetText()));
        }
        return out;
    }
};

TEST_F(ChooserTest, GroupsRowsAndCountsFollowTheTagsSection) {
    // The keys are mixed on purpose: anpr-lp stands between wim tags, `bad` has no group, and
    // wim-lane is off although it is a fixed tag. Multi holds one count for a normal row
    // (wim-acws), one for a fixed tag (wim-ts) and one for a tag that is not in Tags (anpr-x).
    open(conf_with("wim-acws = 8\nwim-ts = 3\nanpr-x = 2\n",
                   "wim-ts = on\nwim-lane = off\nanpr-lp = on\nwim-gvw = on\nbad = on\n"
                   "wim-axle-x = off\nwim-acws = off\n"));
    // Created before the chooser, so that messages raised while its controls are built and laid
    // out are there for the check near the end.
    ovu_test::ToolkitCriticals criticals;
    dc::displayed_columns(*window);
    pump_events();
    wxFrame& frame = chooser();
    EXPECT_EQ(frame.GetTitle(), "List control configuration");
    EXPECT_EQ(frame.GetParent(), window);
    EXPECT_EQ(frame.GetWindowStyleFlag() & (wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX), 0);
    EXPECT_TRUE(frame.HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(frame.GetIcons().GetIconCount(), 1u);
    // logged_at() compares the level and the whole text and gives -1 when nothing matches. open()
    // clears the capture after the main window is built, so this warning must come from opening
    // the chooser.
    EXPECT_NE(logged_at(log::WARNING,
                        "bad is not a valid tag. Value should follow the following format: "
                        "group-tag. Skipping."),
              -1);

    // Two boxes side by side in order of first appearance.
    std::vector<std::string> boxes;
    // Children are listed in the order they were created. wim-ts comes first in the file and
    // anpr-lp third, so the WIM box precedes the ANPR box, and the later wim keys join the first
    // box instead of starting another.
    for (wxWindow* child : frame.GetChildren())
        if (auto* box = dynamic_cast<wxStaticBox*>(child))
            boxes.push_back(shared_ui::from_wx(box->GetName() + "/" + box->GetLabel()));
    EXPECT_EQ(boxes, (std::vector<std::string>{"groupBoxWim/WIM tags", "groupBoxAnpr/ANPR tags"}));
    auto& wim = shared_ui::require_window<wxStaticBox>(&frame, "groupBoxWim");
    auto& anpr = shared_ui::require_window<wxStaticBox>(&frame, "groupBoxAnpr");
    EXPECT_LT(wim.GetPosition().x, anpr.GetPosition().x);
    EXPECT_EQ(wim.GetPosition().y, anpr.GetPosition().y);

    std::vector<std::string> wim_rows;
    for (wxWindow* child : wim.GetChildren())
        if (auto* check = dynamic_cast<wxCheckBox*>(child))
            wim_rows.push_back(shared_ui::from_wx(check->GetName() + "/" + check->GetLabel()));
    // Rows keep the order of the file within their group. The label is what follows the first dash
    // only, so wim-axle-x becomes "axle-x" and keeps its second dash.
    EXPECT_EQ(wim_rows, (std::vector<std::string>{"wim-ts/ts", "wim-lane/lane", "wim-gvw/gvw",
                                                  "wim-axle-x/axle-x", "wim-acws/acws"}));
    EXPECT_EQ(shared_ui::find_window_by_name(&frame, "bad"), nullptr);

    // The fixed tags show ticked and greyed out whatever the file says: wim-lane is off in this
    // ovu.conf and still appears ticked.
    for (const char* fixed : {"wim-ts", "wim-lane"}) {
        auto* check = control<wxCheckBox>(fixed);
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->GetValue()) << fixed;
        EXPECT_FALSE(check->IsEnabled()) << fixed;
    }
    EXPECT_EQ(control<wxSpinCtrl>("spin-wim-ts"), nullptr);  // fixed tags get no count
    EXPECT_EQ(control<wxSpinCtrl>("spin-anpr-x"), nullptr);  // no such tag shown
    auto* spin = control<wxSpinCtrl>("spin-wim-acws");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetParent(), &wim);
    EXPECT_EQ(spin->GetValue(), 8);
    EXPECT_EQ(spin->GetMin(), 0);
    EXPECT_EQ(spin->GetMax(), 100);
    // The count shows whole, arrows included: GTK gets no less room than it needs to draw it.
    int needed = 0;
    // The second argument receives the minimum width; the natural width is not asked for, hence
    // the nullptr.
    gtk_widget_get_preferred_width(spin->GetHandle(), &needed, nullptr);
    EXPECT_GE(gtk_widget_get_allocated_width(spin->GetHandle()), needed);
    // The streamed text is evaluated only when the expectation fails, so front() is reached only
    // when there is at least one message.
    EXPECT_TRUE(criticals.messages.empty())
        << criticals.messages.size() << " criticals, first " << criticals.messages.front();
    EXPECT_FALSE(control<wxCheckBox>("wim-acws")->GetValue());
    EXPECT_TRUE(control<wxCheckBox>("wim-gvw")->GetValue());
}

TEST_F(ChooserTest, YesSavesTicksAndCountsAndRebuildsTheList) {
    // wim-ads has a count but no tag, and `bad` has a tag but no row. Neither has a control in the
    // chooser, so both show whether a save leaves alone what it cannot edit.
    open(conf_with("wim-acws = 8\nwim-ads = 7\n",
                   "wim-ts = on\nwim-lane = on\nwim-acws = on\nbad = on\nanpr-lp = off\n"));
    dc::displayed_columns(*window);
    control<wxCheckBox>("wim-acws")->SetValue(false);  // unticked: its count still counts
    control<wxSpinCtrl>("spin-wim-acws")->SetValue(3);
    control<wxCheckBox>("anpr-lp")->SetValue(true);
    add_vehicle_row();
    close_answering(wxYES);

    EXPECT_FALSE(chooser_open());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].message, "Do you want to save your changes?");
    EXPECT_EQ(dialogs->messages[0].caption, "Exit");
    EXPECT_EQ(dialogs->messages[0].style, wxYES_NO | wxICON_QUESTION);
    // The keys keep their places and only the two changed values differ. `bad` survives although
    // the chooser skipped it.
    EXPECT_EQ(section("Tags"), (conf::Table{{"wim-ts", "on"},
                                            {"wim-lane", "on"},
                                            {"wim-acws", "off"},
                                            {"bad", "on"},
                                            {"anpr-lp", "on"}}));
    EXPECT_EQ(section("Multi"), (conf::Table{{"wim-acws", "3"}, {"wim-ads", "7"}}));
    // A save must also refresh the main window's tables, or the list would go on using the old
    // ticks and counts until the next start.
    EXPECT_EQ(*helpers::vehicle_tags::lookup(window->multi_tags, "wim-acws"), "3");
    EXPECT_FALSE(*helpers::vehicle_tags::lookup(window->all_tags, "wim-acws"));
    EXPECT_TRUE(*helpers::vehicle_tags::lookup(window->all_tags, "anpr-lp"));
    EXPECT_EQ(vehicle_list().GetItemCount(), 0);
    // The rebuilt list has a column for each tag that is on, in file order. wim-acws is gone
    // because it was unticked, while `bad` still gets a column: the group-tag format decides about
    // chooser rows, not about columns.
    EXPECT_EQ(columns(), (std::vector<std::string>{"wim-ts", "wim-lane", "bad", "licence plate"}));
    EXPECT_NE(logged("Child of displayed_columns window: groupBoxWim"), -1);
}

TEST_F(ChooserTest, NoChangesNothing) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\nwim-acws = on\n"));
    dc::displayed_columns(*window);
    const std::string before = read_file(conf());
    // `auto` makes copies here, so a later change to the window's own tables would show up in the
    // comparison.
    const auto tags = window->all_tags;
    const auto multi = window->multi_tags;
    control<wxSpinCtrl>("spin-wim-acws")->SetValue(1);
    control<wxCheckBox>("wim-acws")->SetValue(false);
    add_vehicle_row();
    close_answering(wxNO);
    EXPECT_FALSE(chooser_open());
    EXPECT_EQ(read_file(conf()), before);
    EXPECT_EQ(window->all_tags, tags);
    EXPECT_EQ(window->multi_tags, multi);
    // The row added before closing is still there, which shows that answering No does not rebuild
    // the list either.
    EXPECT_EQ(vehicle_list().GetItemCount(), 1);
}

TEST_F(ChooserTest, EmptyTagsSectionShowsTheFixedRowsOnly) {
    open(conf_with("", ""));
    dc::displayed_columns(*window);
    std::vector<std::string> boxes;
    for (wxWindow* child : chooser().GetChildren())
        if (dynamic_cast<wxStaticBox*>(child))
            boxes.push_back(shared_ui::from_wx(child->GetName()));
    EXPECT_EQ(boxes, std::vector<std::string>{"groupBoxWim"});
    auto& wim = shared_ui::require_window<wxStaticBox>(&chooser(), "groupBoxWim");
    // One check box for each of the two fixed tags and nothing else, since fixed tags have no
    // count.
    EXPECT_EQ(wim.GetChildren().GetCount(), 2u);
    close_answering(wxYES);
    conf::Table saved = section("Tags");
    // Sorted because this test does not care in which order the two fixed tags are written, only
    // that both are saved as on.
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (conf::Table{{"wim-lane", "on"}, {"wim-ts", "on"}}));
}

TEST_F(ChooserTest, ASaveKeepsWhatOtherCommandsWroteMeanwhile) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\nwim-acws = on\n"));
    // The chooser has built its rows by now, so whatever is written next is unknown to it. The
    // save has to read the file again and put only its own ticks and counts into it; writing back
    // what it read at opening would drop wim-v, wim-vol and [Extra] and turn the weight back to
    // kN.
    dc::displayed_columns(*window);
    // Another command saves meanwhile.
    write_file(conf(), conf_with("wim-acws = 8\nwim-vol = 2\n",
                                 "wim-ts = on\nwim-lane = on\nwim-acws = on\nwim-v = on\n",
                                 "[Units]\nweight = t\n[Extra]\nkey = value\n"));
    control<wxCheckBox>("wim-acws")->SetValue(false);
    close_answering(wxYES);
    const conf::SettingsDocument saved = conf::read_conf(conf());
    EXPECT_EQ(saved.sections(),
              (std::vector<std::string>{"General", "Cameras", "Multi", "Tags", "Units", "Extra"}));
    EXPECT_EQ(saved.get("Units", "weight"), "t");
    EXPECT_EQ(saved.get("Multi", "wim-vol"), "2");
    EXPECT_EQ(saved.get("Tags", "wim-v"), "on");
    EXPECT_EQ(saved.get("Tags", "wim-acws"), "off");
}

TEST_F(ChooserTest, AFailedSaveKeepsTheWindowAndTheTables) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\nwim-acws = on\n"));
    dc::displayed_columns(*window);
    const std::string damaged = "[General]\n\n[Tags]\nwim-ts = on\n";  // Multi gone
    // Written after the chooser has opened, so that it is the save that meets the missing section
    // and not the opening.
    write_file(conf(), damaged);
    const auto tags = window->all_tags;
    const auto multi = window->multi_tags;
    control<wxSpinCtrl>("spin-wim-acws")->SetValue(2);
    control<wxCheckBox>("wim-acws")->SetValue(false);
    add_vehicle_row();
    close_answering(wxYES);

    EXPECT_TRUE(chooser_open());
    // The first message is the save question and the second the error. ASSERT stops the test here
    // if there are fewer, because the next lines index the second one.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[1].caption, "Settings file error");
    EXPECT_NE(dialogs->messages[1].message.find(conf().string()), wxString::npos);
    EXPECT_NE(count_logged(log::ERROR), 0);
    // The file is compared as a whole: a save that put the Tags in before noticing that Multi is
    // missing would leave it half changed.
    EXPECT_EQ(read_file(conf()), damaged);
    EXPECT_EQ(window->all_tags, tags);
    EXPECT_EQ(window->multi_tags, multi);
    EXPECT_EQ(vehicle_list().GetItemCount(), 1);

    close_answering(wxNO);  // closing again and answering No discards it
    EXPECT_FALSE(chooser_open());
}

TEST_F(ChooserTest, CountsThatAreNoWholeNumberOpenAsZeroAndSaveValid) {
    open(conf_with("wim-acws = many\nwim-ads = 500\n",
                   "wim-ts = on\nwim-lane = on\nwim-acws = on\nwim-ads = on\n"));
    dc::displayed_columns(*window);
    ASSERT_TRUE(chooser_open());
    // "many" cannot be read as a number and opens as 0, while 500 is cut to the control's maximum
    // of 100. Saving without touching either then writes 0 and 100, so the file is valid
    // afterwards.
    EXPECT_EQ(control<wxSpinCtrl>("spin-wim-acws")->GetValue(), 0);
    EXPECT_EQ(control<wxSpinCtrl>("spin-wim-ads")->GetValue(), 100);
    EXPECT_NE(logged("wim-acws"), -1);
    close_answering(wxYES);
    EXPECT_EQ(section("Multi"), (conf::Table{{"wim-acws", "0"}, {"wim-ads", "100"}}));
}

TEST_F(ChooserTest, NoTagsSectionOpensNoWindow) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\n"));
    // The main window needs a complete file to start, so the section is taken away only
    // afterwards.
    write_file(conf(), "[General]\n\n[Multi]\n");
    dc::displayed_columns(*window);
    EXPECT_FALSE(chooser_open());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Settings file error");
    EXPECT_NE(dialogs->messages[0].message.find("Tags"), wxString::npos);
}

TEST_F(ChooserTest, TwoChoosersTheLastSaveWins) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\nwim-acws = on\n"));
    dc::displayed_columns(*window);
    wxFrame* first = &chooser();
    first->SetName("first");  // so the second is the one found by its name
    dc::displayed_columns(*window);
    control<wxSpinCtrl>("spin-wim-acws")->SetValue(4);
    close_answering(wxYES);
    // The first chooser still shows the 8 it was opened with, although 4 is saved by now. It is
    // reached through its pointer and closed by hand, because close_answering() finds only a
    // window with the original name.
    shared_ui::find_typed<wxSpinCtrl>(first, "spin-wim-acws")->SetValue(6);
    dialogs->answers.push_back(wxYES);
    first->Close();
    pump_events();
    EXPECT_EQ(section("Multi"), (conf::Table{{"wim-acws", "6"}}));
    EXPECT_EQ(*helpers::vehicle_tags::lookup(window->multi_tags, "wim-acws"), "6");
}

// ------------------------------------------------------------------ tag editor

class TagEditorTest : public ChooserTest {
  protected:
    wxFrame* editor() { return dynamic_cast<wxFrame*>(find_top_level_by_name("available_tags")); }
    // Needs an open editor; a test that is not sure of that asserts editor() first.
    wxTextCtrl& text() { return shared_ui::require_window<wxTextCtrl>(editor(), "tags_edit"); }
    void close_editor(int answer) {
        dialogs->answers.push_back(answer);
        editor()->Close();
        pump_events();
    }
};

TEST_F(TagEditorTest, ShowsOneLinePerKeyWithNoneForAValuelessKey) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\nwim-x\nanpr-lp = off\n"));
    dc::edit_tags(*window);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->GetTitle(), "Add or remove Tags");
    EXPECT_EQ(editor()->GetParent(), window);
    EXPECT_EQ(editor()->GetChildren().GetCount(), 1u);
    EXPECT_TRUE(text().IsMultiLine());
    // A key without "=" is shown with the word None as its value. Saving makes that word the real
    // value in the file, and it loads as off.
    EXPECT_EQ(text().GetValue(), "wim-ts = on\nwim-lane = on\nwim-x = None\nanpr-lp = off\n");
    close_editor(wxYES);  // unchanged text: the valueless key is saved as None
    EXPECT_EQ(
        section("Tags"),
        (conf::Table{{"wim-ts", "on"}, {"wim-lane", "on"}, {"wim-x", "None"}, {"anpr-lp", "off"}}));
    EXPECT_FALSE(*helpers::vehicle_tags::lookup(window->all_tags, "wim-x"));
}

TEST_F(TagEditorTest, APercentSignSurvivesASave) {
    open(conf_with("", "wim-ts = on\nwim-lane = on\nwim-x = 5%%\n"));
    dc::edit_tags(*window);
    // The editor shows the text as it stands in the file, with both percent signs, although the
    // value read from it is 5%. Showing the read value instead would write a single sign back on
    // Yes.
    EXPECT_EQ(text().GetValue(), "wim-ts = on\nwim-lane = on\nwim-x = 5%%\n");
    close_editor(wxYES);
    EXPECT_NE(read_file(conf()).find("wim-x = 5%%"), std::string::npos);
    EXPECT_EQ(count_logged(log::WARNING), 1);  // refresh: 5% is no boolean word
}

TEST_F(TagEditorTest, YesSavesTheLinesAndReloadsTheTables) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\n"));
    dc::edit_tags(*window);
    // Spaces around key and value are dropped, and a tag without "=" is saved as off. Only the
    // first "=" splits, so wim-acws gets "a = b". The second wim-gvw replaces the value of the
    // first but keeps its place. Lines without a group-tag key are left out.
    text().SetValue(
        "wim-ts = on\n wim-gvw  =  on \nanpr-lp\ngvw = on\n\n= x\n   \nwim-acws = a = b\n"
        "wim-gvw = off\nwim-x: = on\n");
    add_vehicle_row();
    close_editor(wxYES);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(
        section("Tags"),
        (conf::Table{
            {"wim-ts", "on"}, {"wim-gvw", "off"}, {"anpr-lp", "off"}, {"wim-acws", "a = b"}}));
    const std::string tail =
        " not saved, because it's invalid. All tags should follow the format of group-tag";
    // The warning quotes the key untrimmed: "gvw " with its space, followed by the space that
    // starts `tail`, gives two spaces. The line of three blanks is reported the same way.
    EXPECT_NE(logged_at(log::WARNING, "Tag gvw " + tail), -1);
    EXPECT_NE(logged_at(log::WARNING, "Tag    " + tail), -1);
    EXPECT_NE(logged("Tag wim-x: not saved"), -1);
    // wim-lane was not in the text, so the file lacks it, but the table gets it added at the end
    // as on. "a = b" is not a word for on and loads as off.
    EXPECT_EQ(window->all_tags, (helpers::conf::TagTable{{"wim-ts", true},
                                                         {"wim-gvw", false},
                                                         {"anpr-lp", false},
                                                         {"wim-acws", false},
                                                         {"wim-lane", true}}));
    EXPECT_EQ(vehicle_list().GetItemCount(), 0);
    EXPECT_EQ(columns(), (std::vector<std::string>{"wim-ts", "wim-lane"}));
    EXPECT_TRUE(dialogs->messages.size() == 1u);
}

TEST_F(TagEditorTest, DeletingEverythingLeavesTheFixedTags) {
    open(conf_with("", "wim-ts = on\nwim-lane = on\nwim-gvw = on\n"));
    dc::edit_tags(*window);
    text().SetValue("");
    close_editor(wxYES);
    // Unlike the chooser, the editor does not write the fixed tags: the section stays empty and
    // they are added only to the table in memory.
    EXPECT_TRUE(section("Tags").empty());
    auto tags = window->all_tags;
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (helpers::conf::TagTable{{"wim-lane", true}, {"wim-ts", true}}));
}

TEST_F(TagEditorTest, ASaveKeepsWhatOtherCommandsWroteMeanwhile) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\nwim-acws = on\n"));
    dc::edit_tags(*window);
    // The column chooser saves a new count meanwhile.
    dc::displayed_columns(*window);
    control<wxSpinCtrl>("spin-wim-acws")->SetValue(5);
    // This closes the chooser only. The editor stays open with the text from before that save, and
    // its own save must replace Tags while leaving the new count of 5 in Multi.
    close_answering(wxYES);
    text().SetValue("wim-ts = on\nwim-lane = on\nwim-acws = off\n");
    close_editor(wxYES);
    const conf::SettingsDocument saved = conf::read_conf(conf());
    EXPECT_EQ(saved.get("Multi", "wim-acws"), "5");
    EXPECT_EQ(saved.get("Tags", "wim-acws"), "off");
    // The section keeps its place among the others.
    EXPECT_EQ(saved.sections(),
              (std::vector<std::string>{"General", "Cameras", "Multi", "Tags", "Units"}));
}

TEST_F(TagEditorTest, NoChangesNothing) {
    open(conf_with("wim-acws = 8\n", "wim-ts = on\nwim-lane = on\nwim-acws = on\n"));
    // Read before the editor opens, so the comparison also covers a write made by the opening
    // itself.
    const std::string before = read_file(conf());
    const auto tags = window->all_tags;
    dc::edit_tags(*window);
    text().SetValue("");
    add_vehicle_row();
    close_editor(wxNO);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(read_file(conf()), before);
    EXPECT_EQ(window->all_tags, tags);
    EXPECT_EQ(vehicle_list().GetItemCount(), 1);
}

TEST_F(TagEditorTest, NoTagsSectionOpensNoWindow) {
    open(conf_with("", "wim-ts = on\n"));
    write_file(conf(), "[General]\n\n[Multi]\n");
    dc::edit_tags(*window);
    EXPECT_EQ(editor(), nullptr);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Settings file error");
}

TEST_F(TagEditorTest, AFailedSaveKeepsTheWindowAndItsText) {
    open(conf_with("", "wim-ts = on\n"));
    dc::edit_tags(*window);
    text().SetValue("wim-gvw = on\n");
    // The unclosed header makes the whole file unreadable, not just one section, and it is written
    // only after the editor has loaded its text.
    write_file(conf(), "[General\nbroken\n");
    close_editor(wxYES);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(text().GetValue(), "wim-gvw = on\n");
    EXPECT_EQ(dialogs->messages.back().caption, "Settings file error");
    close_editor(wxNO);
    EXPECT_EQ(editor(), nullptr);
}

}  // namespace
