/*
 * Shows vehicles in a virtual list: the texts live in store_, and the control asks for them
 * through OnGetItemText when it draws. insert_top and set_cell change only the store, so publish
 * must follow to give the control its new row count, move the selection and redraw. Emptying the
 * control empties the store as well.
 */
#include "ovu/vehicle_list.h"

#include "helpers/cell_text.h"
#include "shared_ui/strings.h"

namespace ovu {

VehicleList::VehicleList(wxWindow* parent, const wxString& name)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_HRULES | wxLC_REPORT | wxLC_VRULES | wxLC_SINGLE_SEL | wxLC_VIRTUAL,
                 wxDefaultValidator, name) {
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &VehicleList::on_delete_all, this);
    later_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // The job is moved out before it runs, so it may call run_later itself without replacing
        // the function being executed.
        if (auto job = std::move(later_job_)) job();
    });
}

void VehicleList::run_later(int milliseconds, std::function<void()> job) {
    // One job waits at a time. If a second call with 100 ms comes 50 ms after a first with 100 ms,
    // the first job never runs and the second runs 150 ms after the first call.
    later_job_ = std::move(job);
    later_.StartOnce(milliseconds);
}

// The base class empties the control after the store is gone: no handler may run then.
VehicleList::~VehicleList() {
    later_.Stop();
    Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &VehicleList::on_delete_all, this);
}

void VehicleList::on_delete_all(wxListEvent& event) {
    store_.clear();
    event.Skip();
}

void VehicleList::insert_top(const std::string& vehicle_id, const std::vector<std::string>& cells) {
    store_.insert_top(vehicle_id, cells);
}

void VehicleList::set_cell(long row, long column, const std::string& text) {
    if (row >= 0 && column >= 0) store_.set_cell(row, column, text);
}

std::string VehicleList::cell(long row, long column) const {
    if (row < 0 || column < 0) return {};
    return std::string(store_.cell(row, column));
}

std::string VehicleList::vehicle_id(long row) const {
    return row < 0 ? std::string() : std::string(store_.vehicle_id(row));
}

// The control remembers a selection by row number, so rows put on top would leave it on another
// vehicle. The old row is deselected before the count changes, then reselected further down: row 3
// with 2 inserted becomes row 5. If that lies past the end, nothing stays selected. moving_ is
// true during these steps and false again before a requested select_row is selected.
void VehicleList::publish(long inserted, std::optional<long> select_row) {
    const long old_selected = selected_row();
    moving_ = true;
    if (old_selected >= 0)
        SetItemState(old_selected, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    SetItemCount(rows());
    if (!select_row && old_selected >= 0 && old_selected + inserted < rows())
        SetItemState(old_selected + inserted, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    moving_ = false;
    if (select_row && *select_row < rows()) select(*select_row);
    Refresh();
}

void VehicleList::delete_all() {
    DeleteAllItems();
    // Cleared here as well, so that the store does not depend on the delete event having arrived.
    store_.clear();
    SetItemCount(0);
}

long VehicleList::selected_row() const {
    // Gives -1 when no row is selected, which publish relies on.
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void VehicleList::select(long row) {
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

std::vector<std::string> VehicleList::column_titles() const {
    std::vector<std::string> titles;
    for (int i = 0; i < GetColumnCount(); ++i) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        GetColumn(i, item);
        titles.push_back(shared_ui::from_wx(item.GetText()));
    }
    return titles;
}

// The store keeps each text whole; the cell shows its display length.
wxString VehicleList::OnGetItemText(long item, long column) const {
    if (item < 0 || column < 0) return {};
    return shared_ui::to_wx(helpers::cell_text::cell_text(store_.cell(item, column)));
}

}  // namespace ovu
