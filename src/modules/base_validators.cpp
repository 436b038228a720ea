// Base: the validators of typed text fields. They only colour the field: white for a valid
// text, red for an invalid one; other code reads the colour back as the field's validity.
#include <wx/textentry.h>

#include "helpers/validators.h"
#include "modules/base.h"
#include "shared_ui/strings.h"

namespace modules::base {

namespace validators = helpers::validators;

namespace {

// Colours the event's control by `valid` applied to its text.
template <class Check>
void colour(wxCommandEvent& event, Check valid) {
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    auto* entry = dynamic_cast<wxTextEntryBase*>(window);
    if (window == nullptr || entry == nullptr) return;
    const std::string text = shared_ui::from_wx(entry->GetValue());
    window->SetBackgroundColour(valid(text) ? *wxWHITE : *wxRED);
    window->Refresh();
}

}  // namespace

void Base::on_ip_box(wxCommandEvent& event) { on_ip_box(event, false); }

void Base::on_ip_box(wxCommandEvent& event, bool allow_empty) {
    colour(event, [allow_empty](const std::string& text) {
        return validators::valid_ip(text, allow_empty);
    });
}

void Base::on_int_box(wxCommandEvent& event) { colour(event, validators::valid_int); }

void Base::on_port_box(wxCommandEvent& event) { colour(event, validators::valid_port); }

void Base::on_str_box(wxCommandEvent& event) {
    colour(event, [](const std::string&) { return true; });
}

void Base::on_float_box(wxCommandEvent& event) { colour(event, validators::valid_float); }

void Base::on_list_box(wxCommandEvent& event) { colour(event, validators::valid_list); }

}  // namespace modules::base
