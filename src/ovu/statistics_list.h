#pragma once
// The statistics table of the Status page: a virtual report list over the rows of the last
// report. A plain list control makes and lays out every row when it is inserted; a report of
// hundreds of thousands of entries then held the window for seconds. This one only asks for the
// texts it draws, so handing over a whole report costs no more than a small one.
#include <wx/listctrl.h>

#include <string>
#include <utility>
#include <vector>

namespace ovu {

class StatisticsList : public wxListCtrl {
  public:
    // (Tag, Value) of each row, in the order shown.
    using Rows = std::vector<std::pair<std::string, std::string>>;

    StatisticsList(wxWindow* parent, const wxString& name);
    ~StatisticsList() override;

    // Shows `rows` after the rows already shown; the columns must be there.
    void append_rows(Rows rows);
    long rows() const { return static_cast<long>(rows_.size()); }
    // The whole text of a cell, as the report gave it; "" out of range.
    std::string cell(long item, long column) const;

  protected:
    wxString OnGetItemText(long item, long column) const override;

  private:
    // Whoever empties the control (ClearAll, DeleteAllItems) empties the rows too.
    void on_delete_all(wxListEvent& event);

    Rows rows_;
};

}  // namespace ovu
