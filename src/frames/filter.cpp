/*
 * Edits the lanes filter through a small window. Opening it joins the lanes in force into one text
 * box; Confirm looks that box up again among the window's children, splits its text into lanes,
 * stores them in the shared state and destroys the window.
 */
#include "frames/filter.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "frames/common.h"
#include "frames/displayed_columns.h"
#include "helpers/frame_rules.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/strings.h"

namespace frames::filter {

namespace rules = helpers::frame_rules;

namespace {

// Takes the first text control it meets, so the window must keep a single one; null when there is
// none, and the filter then stays unchanged.
wxTextCtrl* text_box(wxFrame& frame) {
    for (wxWindow* child : frame.GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) return text;
    return nullptr;
}

}  // namespace

void filter_by(ovu::ZelvoOv& ovu) {
    auto* frame = new wxFrame(&ovu, wxID_ANY, "List control configuration", wxDefaultPosition,
                              wxDefaultSize, displayed_columns::FRAME_STYLE);
    set_program_icon(*frame);
    auto* grid = new wxGridSizer(2, 2, 0, 0);
    grid->Add(new wxStaticText(frame, wxID_ANY, "Lanes (space separated):"), 0, wxTOP, 5);
    grid->Add(new wxTextCtrl(frame, wxID_ANY,
                             shared_ui::to_wx(rules::join_lanes(ovu.shared->lanes_filter()))));
    grid->Add(new wxButton(frame, wxID_ANY, "Confirm"));
    // Button events travel up from child to parent, so binding on the frame catches Confirm; a
    // second button would land here too.
    frame->Bind(wxEVT_BUTTON, [&ovu, frame](wxCommandEvent&) { update_filter(ovu, *frame); });
    frame->SetSizerAndFit(grid);
    frame->Show();
}

void update_filter(ovu::ZelvoOv& ovu, wxFrame& frame) {
    if (wxTextCtrl* text = text_box(frame))
        ovu.shared->set_lanes_filter(rules::split_lanes(shared_ui::from_wx(text->GetValue())));
    frame.Destroy();
}

}  // namespace frames::filter
