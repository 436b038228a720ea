#pragma once
// The vehicle list of the Monitoring page: a virtual report list over a row store of our own.
// A plain list control keeps several kilobytes per row; a monitoring session of 100,000
// vehicles would take hundreds of megabytes, so the control only asks for the texts it draws.
// Rows count from the newest (row 0), as the user sees them.
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "helpers/vehicle_rows.h"

namespace ovu {

class VehicleList : public wxListCtrl {
  public:
    VehicleList(wxWindow* parent, const wxString& name);
    ~VehicleList() override;

    // ------------------------------------------------------------ rows
    // A new row 0 in the store; it shows after publish().
    void insert_top(const std::string& vehicle_id = {}, const std::vector<std::string>& cells = {});
    void set_cell(long row, long column, const std::string& text);
    std::string cell(long row, long column) const;
    std::string vehicle_id(long row) const;
    // Shows the rows inserted since the last publish. Without `select_row` the selection moves
    // down with its row quietly (no selection event); with it that row is selected, with its
    // events.
    void publish(long inserted, std::optional<long> select_row);
    void delete_all();
    long rows() const { return static_cast<long>(store_.size()); }

    // ------------------------------------------------------------ selection and columns
    long selected_row() const;
    // Selects `row` (the list has one selected row): the item-selected event follows.
    void select(long row);
    std::vector<std::string> column_titles() const;
    // True while the list moves its own selection; selection handlers ignore such events.
    bool moving_selection() const { return moving_; }

    // Runs `job` on the GUI thread after `milliseconds`, once other events have had their turn;
    // never after the list is gone. A later call replaces a job not yet run.
    void run_later(int milliseconds, std::function<void()> job);

  protected:
    wxString OnGetItemText(long item, long column) const override;

  private:
    // Whoever empties the control (new columns, a new service address) empties the store.
    void on_delete_all(wxListEvent& event);

    helpers::vehicle_rows::RowStore store_;
    bool moving_ = false;
    wxTimer later_;
    std::function<void()> later_job_;
};

}  // namespace ovu
