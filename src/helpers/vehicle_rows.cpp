/*
 * Holds each row as one string of NUL-ended fields, the id first, and steps from NUL to NUL to
 * reach a cell. Reading walks the string in place, while set_cell() unpacks the row, changes one
 * field and packs it anew. The views from cell() and vehicle_id() point into the row's string, so
 * use them before the store is next changed.
 */
#include "helpers/vehicle_rows.h"

namespace helpers::vehicle_rows {

std::string RowStore::pack(std::string_view id, const std::vector<std::string>& cells) {
    std::size_t length = id.size() + 1;
    for (const auto& cell : cells) length += cell.size() + 1;
    std::string packed;
    packed.reserve(length);
    packed.append(id);
    packed.push_back('\0');
    for (const auto& cell : cells) {
        packed.append(cell);
        packed.push_back('\0');
    }
    return packed;
}

// Field 0 is the id, field c + 1 the cell of column c.
std::vector<std::string> RowStore::unpack(std::string_view packed) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (from < packed.size()) {
        const std::size_t end = packed.find('\0', from);
        fields.emplace_back(packed.substr(from, end - from));
        from = end + 1;
    }
    return fields;
}

const std::string* RowStore::at(std::size_t row) const {
    return row < rows_.size() ? &rows_[rows_.size() - 1 - row] : nullptr;
}

void RowStore::insert_top(std::string_view vehicle_id, const std::vector<std::string>& cells) {
    rows_.push_back(pack(vehicle_id, cells));
}

std::string_view RowStore::cell(std::size_t row, std::size_t column) const {
    const std::string* packed = at(row);
    if (packed == nullptr) return {};
    std::size_t from = packed->find('\0') + 1;  // past the id
    for (std::size_t c = 0; c < column; ++c) {
        // Needed before each find: past the last field it would give npos, and npos + 1 is 0,
        // which leads back to the id.
        if (from >= packed->size()) return {};
        from = packed->find('\0', from) + 1;
    }
    if (from >= packed->size()) return {};
    return std::string_view(*packed).substr(from, packed->find('\0', from) - from);
}

void RowStore::set_cell(std::size_t row, std::size_t column, std::string_view text) {
    if (row >= rows_.size()) return;
    std::string& packed = rows_[rows_.size() - 1 - row];
    std::vector<std::string> fields = unpack(packed);
    // A row may hold fewer cells than the list has columns. With an id and one cell, setting
    // column 3 resizes to 5 fields, the gaps empty. An empty text needs no new cell, since cell()
    // already answers "" there.
    if (column + 1 >= fields.size()) {
        if (text.empty()) return;
        fields.resize(column + 2);
    }
    fields[column + 1] = std::string(text);
    const std::string id = fields.front();
    fields.erase(fields.begin());
    packed = pack(id, fields);
}

std::string_view RowStore::vehicle_id(std::size_t row) const {
    const std::string* packed = at(row);
    if (packed == nullptr) return {};
    return std::string_view(*packed).substr(0, packed->find('\0'));
}

void RowStore::clear() {
    rows_.clear();
    rows_.shrink_to_fit();
}

}  // namespace helpers::vehicle_rows
