#include "helpers/vehicle_rows.h"

namespace helpers::vehicle_rows {

namespace {
const std::string EMPTY;
}

const RowStore::Row* RowStore::at(std::size_t row) const {
    return row < rows_.size() ? &rows_[rows_.size() - 1 - row] : nullptr;
}

RowStore::Row* RowStore::at(std::size_t row) {
    return row < rows_.size() ? &rows_[rows_.size() - 1 - row] : nullptr;
}

void RowStore::insert_top(std::string vehicle_id) { rows_.push_back({std::move(vehicle_id), {}}); }

std::string_view RowStore::cell(std::size_t row, std::size_t column) const {
    const Row* r = at(row);
    if (r == nullptr || column >= r->cells.size()) return {};
    return r->cells[column];
}

void RowStore::set_cell(std::size_t row, std::size_t column, std::string text) {
    Row* r = at(row);
    if (r == nullptr) return;
    if (column >= r->cells.size()) {
        if (text.empty()) return;
        r->cells.resize(column + 1);
    }
    r->cells[column] = std::move(text);
    r->cells.shrink_to_fit();
}

const std::string& RowStore::vehicle_id(std::size_t row) const {
    const Row* r = at(row);
    return r != nullptr ? r->id : EMPTY;
}

void RowStore::set_vehicle_id(std::size_t row, std::string id) {
    if (Row* r = at(row)) r->id = std::move(id);
}

void RowStore::clear() {
    rows_.clear();
    rows_.shrink_to_fit();
}

}  // namespace helpers::vehicle_rows
