#include "ovu/statistics_list.h"

#include "helpers/cell_text.h"
#include "shared_ui/strings.h"

namespace ovu {

StatisticsList::StatisticsList(wxWindow* parent, const wxString& name)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL,
                 wxDefaultValidator, name) {
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &StatisticsList::on_delete_all, this);
}

// The base class empties the control after the rows are gone: no handler may run then.
StatisticsList::~StatisticsList() {
    Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &StatisticsList::on_delete_all, this);
}

void StatisticsList::on_delete_all(wxListEvent& event) {
    Rows().swap(rows_);
    event.Skip();
}

void StatisticsList::append_rows(Rows rows) {
    if (rows_.empty())
        rows_ = std::move(rows);
    else
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
    SetItemCount(static_cast<long>(rows_.size()));
    Refresh();
}

std::string StatisticsList::cell(long item, long column) const {
    if (item < 0 || item >= rows() || column < 0 || column > 1) return {};
    const auto& row = rows_[static_cast<std::size_t>(item)];
    return column == 0 ? row.first : row.second;
}

// The rows keep each text whole; the cell shows its display length.
wxString StatisticsList::OnGetItemText(long item, long column) const {
    return shared_ui::to_wx(helpers::cell_text::cell_text(cell(item, column)));
}

}  // namespace ovu
