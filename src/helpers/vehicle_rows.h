#pragma once
// The rows of the vehicle list, kept by us rather than by the list control: a list control
// holding 100,000 vehicles of 25 columns costs hundreds of megabytes, so the control is virtual
// and asks this store for the texts it draws. Rows are counted from the newest (row 0).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helpers::vehicle_rows {

class RowStore {
  public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // A new empty row at the top (row 0); the others move down by one.
    void insert_top(std::string vehicle_id = {});
    // Text of a cell; "" for a row or column out of range.
    std::string_view cell(std::size_t row, std::size_t column) const;
    void set_cell(std::size_t row, std::size_t column, std::string text);
    const std::string& vehicle_id(std::size_t row) const;
    void set_vehicle_id(std::size_t row, std::string id);
    void clear();

  private:
    struct Row {
        std::string id;
        std::vector<std::string> cells;
    };
    // Oldest first, so a new vehicle is an append; row r is rows_[size - 1 - r].
    const Row* at(std::size_t row) const;
    Row* at(std::size_t row);

    std::vector<Row> rows_;
};

}  // namespace helpers::vehicle_rows
