// ZelvoOv::change_units and the Units window it opens.
#include "ovu/units_window.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include <optional>

#include "helpers/conf.h"
#include "helpers/consts.h"
#include "helpers/frame_rules.h"
#include "ovu/app.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace conf = helpers::conf;
namespace consts = helpers::consts;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace units_window {

std::string format_choice(std::string_view symbol, std::string_view name) {
    return std::string(symbol) + " [" + std::string(name) + "]";
}

std::string unit_of_label(std::string_view label) {
    // Without a blank, find gives npos and the whole label is returned. "cm [centimeter]" gives
    // "cm", so a symbol must not contain a blank itself if it is to survive the round trip through
    // format_choice.
    return std::string(label.substr(0, label.find(' ')));
}

namespace {

constexpr char SECTION_UNITS[] = "Units";

void report(wxWindow* parent, const std::string& what, const std::exception& e) {
    const std::string text = what + " " + consts::CONF().string() + ": " + e.what();
    vorpel_helpers::log::get_logger().error(text);
    shared_ui::dialogs().message_box(to_wx(text), "Units", wxOK | wxICON_ERROR, parent);
}

// The window name is the quantity as spelled in UNITS_ALL, while the title is its capitalised
// form. save_changes and change_units find the box by that name, so the two must stay separate.
wxRadioBox* unit_box(wxFrame* frame, const consts::UnitQuantity& quantity) {
    wxArrayString labels;
    for (const auto& choice : quantity.choices)
        labels.Add(to_wx(format_choice(choice.symbol, choice.name)));
    return new wxRadioBox(frame, wxID_ANY,
                          to_wx(helpers::frame_rules::capitalise(quantity.quantity)),
                          wxDefaultPosition, wxDefaultSize, labels, 1, wxRA_SPECIFY_COLS,
                          wxDefaultValidator, to_wx(quantity.quantity));
}

// The first choice whose symbol is exactly the unit, else the last choice.
int preselection(const consts::UnitQuantity& quantity, const std::string& unit) {
    for (std::size_t i = 0; i < quantity.choices.size(); ++i)
        if (quantity.choices[i].symbol == unit) return static_cast<int>(i);
    // With three choices, a match on the second gives 1 and no match gives 2.
    return static_cast<int>(quantity.choices.size()) - 1;
}

// Takes the stored units into the window's current units; a quantity the section lacks keeps
// its unit.
void take_stored_units(SharedState& shared, const conf::SettingsDocument& doc) {
    if (!doc.has_section(SECTION_UNITS)) return;
    // A key without a value becomes an empty unit, which replaces the current one.
    for (const auto& [quantity, unit] : doc.section(SECTION_UNITS).items())
        shared.set_unit(quantity, unit.value_or(""));
}

void save_changes(ZelvoOv& ovu, wxFrame* frame) {
    // The file is read again at closing, so settings changed while the window was open are kept.
    // When reading fails, doc stays empty: the loop below still applies the selection to the
    // running window, and only the saving is left out.
    std::optional<conf::SettingsDocument> doc;
    try {
        doc = conf::read_conf();
        if (!doc->has_section(SECTION_UNITS)) doc->add_section(SECTION_UNITS);
    } catch (const std::exception& e) {
        doc.reset();
        report(frame, "The units could not be stored: cannot read", e);
    }
    for (const auto& quantity : consts::UNITS_ALL) {
        auto* box = shared_ui::find_typed<wxRadioBox>(frame, quantity.quantity);
        // A quantity without a box or selection keeps both its stored and its current unit.
        if (box == nullptr || box->GetSelection() == wxNOT_FOUND) continue;
        const std::string unit = unit_of_label(from_wx(box->GetStringSelection()));
        // This changes only the document in memory; the file is written once, after the loop.
        if (doc) doc->set(SECTION_UNITS, quantity.quantity, unit);
        ovu.shared->set_unit(std::string(quantity.quantity), unit);
    }
    if (doc) {
        try {
            conf::save_conf(*doc);
        } catch (const std::exception& e) {
            report(frame, "The units could not be stored in", e);
        }
    }
    // The close handler does not skip its event, so the frame has to be destroyed here or it would
    // stay open. This is reached after a failed read or save too, once the error box is dismissed.
    frame->Destroy();
}

}  // namespace

}  // namespace units_window

void ZelvoOv::change_units() {
    using namespace units_window;
    // Read before the frame is made, so a failure leaves no half-built window behind.
    std::optional<conf::SettingsDocument> doc;
    try {
        doc = conf::read_conf();
    } catch (const std::exception& e) {
        report(this, "The units window cannot open: cannot read", e);
        return;
    }
    auto* frame =
        new wxFrame(this, wxID_ANY, "Units", wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_FRAME_STYLE & ~(wxMAXIMIZE_BOX | wxRESIZE_BORDER), WINDOW_NAME);
    set_icon(*frame);
    // Two columns without gaps; the number of rows follows from the number of boxes.
    auto* grid = new wxGridSizer(2, 0, 0);
    // Closing is the only way out and it stores the selection; there is no cancel.
    frame->Bind(wxEVT_CLOSE_WINDOW, [this, frame](wxCloseEvent&) { save_changes(*this, frame); });
    for (const auto& quantity : consts::UNITS_ALL)
        grid->Add(unit_box(frame, quantity), 0, wxTOP | wxLEFT | wxEXPAND, 5);
    frame->SetSizerAndFit(grid);

    // The stored units must be taken in first, because the preselection below reads the shared
    // units and not the document. Opening the window therefore already changes the current units
    // where the file differs from them.
    take_stored_units(*shared, *doc);
    for (const auto& quantity : consts::UNITS_ALL) {
        auto& box = shared_ui::require_window<wxRadioBox>(frame, quantity.quantity);
        box.SetSelection(preselection(quantity, shared->unit_of(quantity.quantity)));
    }
    frame->Show();
}

}  // namespace ovu
