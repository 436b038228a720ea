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

    // A new row at the top (row 0) with its cells; the others move down by one.
    void insert_top(std::string_view vehicle_id, const std::vector<std::string>& cells = {});
    // Text of a cell; "" for a row or column out of range.
    std::string_view cell(std::size_t row, std::size_t column) const;
    void set_cell(std::size_t row, std::size_t column, std::string_view text);
    std::string_view vehicle_id(std::size_t row) const;
    void clear();

  private:
    // One allocation a row: the vehicle id and the cells, each ended by a NUL (texts from XML
    // never hold one). Oldest first, so a new vehicle is an append; row r is
    // rows_[size - 1 - r].
    static std::string pack(std::string_view id, const std::vector<std::string>& cells);
    static std::vector<std::string> unpack(std::string_view packed);
    const std::string* at(std::size_t row) const;

    std::vector<std::string> rows_;
};

}  // namespace helpers::vehicle_rows
