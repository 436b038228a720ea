// Containers and values of the ordered TOML model.
#include "vorpel_helpers/toml/document.h"

#include <algorithm>

namespace vorpel_helpers::toml {

// Implements the ordered TOML containers and the variant-backed value they hold. A table keeps its
// entries in a vector, which fixes their order, and a hash index from key to vector position,
// which serves lookups; each insertion or removal has to update both. Values nest arrays and
// tables inside themselves, and typed reads go through one checked accessor that throws on a kind
// mismatch. Failed lookups, duplicate keys and wrong kinds surface as the runtime errors declared
// in the header.
DuplicateKeyError::DuplicateKeyError(const std::string& key)
    : std::runtime_error("Key \"" + key + "\" already exists."), key_(key) {}

KeyNotFoundError::KeyNotFoundError(const std::string& key)
    : std::runtime_error("Key \"" + key + "\" does not exist."), key_(key) {}

namespace {
std::string with_position(const std::string& description, std::size_t line, std::size_t column) {
    if (line == 0) {
        return description;
    }
    return description + " at line " + std::to_string(line) + " col " + std::to_string(column);
}
}  // namespace

// The base class is initialised first, so what() is built from the description before that string
// is moved into description_.
ParseError::ParseError(Kind kind, std::string description, std::size_t line, std::size_t column)
    : std::runtime_error(with_position(description, line, column)),
      kind_(kind),
      description_(std::move(description)),
      line_(line),
      column_(column) {}

// ---------------------------------------------------------------- Array

Array::Array(std::initializer_list<Value> values) : items_(values) {}

Value& Array::operator[](std::size_t i) { return items_[i]; }
const Value& Array::operator[](std::size_t i) const { return items_[i]; }
Value& Array::at(std::size_t i) { return items_.at(i); }
const Value& Array::at(std::size_t i) const { return items_.at(i); }
void Array::push_back(Value value) { items_.push_back(std::move(value)); }

// The index is checked here because vector::erase does not check it. std::out_of_range is a
// logic_error, so handlers for std::runtime_error do not catch it.
void Array::erase(std::size_t i) {
    if (i >= items_.size()) {
        throw std::out_of_range("Array index " + std::to_string(i) + " is out of range.");
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

bool Array::is_array_of_tables() const {
    // all_of is true for an empty range, hence the separate test for emptiness. One inline table
    // or plain value among the elements makes the result false.
    return !items_.empty() && std::all_of(items_.begin(), items_.end(), [](const Value& v) {
        return v.is_table() && !v.as_table().is_inline();
    });
}

// ---------------------------------------------------------------- Table

Table::Table(std::initializer_list<std::pair<std::string, Value>> entries, bool is_inline)
    : inline_(is_inline) {
    for (const auto& [key, value] : entries) {
        // Elements of an initializer list are const, so keys and values are copied here, not
        // moved.
        append(key, value);
    }
}

bool Table::contains(std::string_view key) const { return find(key) != nullptr; }

Value* Table::find(std::string_view key) {
    const auto it = index_.find(key);
    // The pointer goes into entries_, so adding or erasing entries can invalidate it.
    return it == index_.end() ? nullptr : &entries_[it->second].value;
}

const Value* Table::find(std::string_view key) const { return const_cast<Table*>(this)->find(key); }

Value& Table::at(std::string_view key) {
    Value* found = find(key);
    if (found == nullptr) {
        throw KeyNotFoundError(std::string(key));
    }
    return *found;
}

const Value& Table::at(std::string_view key) const { return const_cast<Table*>(this)->at(key); }

// The returned reference lasts only until entries_ next reallocates or shifts, so don't hold it
// across another append or erase.
Value& Table::append(std::string key, Value value) {
    if (contains(key)) {
        throw DuplicateKeyError(key);
    }
    entries_.push_back(Entry{std::move(key), std::move(value)});
    // Adding to the index can throw on allocation. Dropping the new entry again keeps both
    // containers in step, so a failed append leaves the table's contents as they were.
    try {
        index_.emplace(entries_.back().key, entries_.size() - 1);
    } catch (...) {
        entries_.pop_back();
        throw;
    }
    return entries_.back().value;
}

Value& Table::set(std::string key, Value value) {
    // An existing key keeps its position, so the index needs no update; key is moved from only
    // once this lookup has finished.
    if (Value* found = find(key)) {
        *found = std::move(value);
        return *found;
    }
    return append(std::move(key), std::move(value));
}

bool Table::erase(std::string_view key) {
    const auto it = index_.find(key);
    if (it == index_.end()) {
        return false;
    }
    // The position is copied out first, since erasing from the index invalidates the iterator.
    const std::size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Later entries have moved down by one. Erasing b from a, b, c leaves c at position 1 while
    // the index still says 2, until this call corrects it.
    reindex_from(pos);
    return true;
}

void Table::clear() {
    entries_.clear();
    index_.clear();
}

void Table::reindex_from(std::size_t pos) {
    for (std::size_t i = pos; i < entries_.size(); ++i) {
        // The result of find is used unchecked, so every key in entries_ must already be in
        // index_.
        index_.find(entries_[i].key)->second = i;
    }
}

std::vector<std::string> Table::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) {
        out.push_back(entry.key);
    }
    return out;
}

// ---------------------------------------------------------------- Value

std::string_view type_name(Type type) {
    switch (type) {
        case Type::String:
            return "string";
        case Type::Integer:
            return "integer";
        case Type::Float:
            return "float";
        case Type::Boolean:
            return "boolean";
        case Type::DateTime:
            return "datetime";
        case Type::Array:
            return "array";
        case Type::Table:
            return "table";
    }
    return "unknown";
}

Value::Value() : storage_(std::string()) {}
Value::Value(std::string text) : storage_(std::move(text)) {}
Value::Value(std::string_view text) : storage_(std::string(text)) {}
// Without this overload a string literal would pick the bool constructor, as pointer to bool is a
// built-in conversion. The pointer must not be null.
Value::Value(const char* text) : storage_(std::string(text)) {}
Value::Value(bool flag) : storage_(flag) {}
Value::Value(double number) : storage_(number) {}
Value::Value(DateTime when) : storage_(std::move(when)) {}
Value::Value(Array array) : storage_(std::move(array)) {}
Value::Value(Table table) : storage_(std::move(table)) {}
// The special members are defined here because Entry, which Table stores in a vector, becomes
// complete only after Value in the header.
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

namespace {
template <typename T>
const T& get_as(const Value::Storage& storage, Type wanted) {
    if (const T* p = std::get_if<T>(&storage)) {
        return *p;
    }
    // The variant index is cast straight to Type, so the enumerators must keep the order of the
    // Storage alternatives. Calling as_bool on an integer finds index 1 and reports "Value is a
    // integer, not a boolean."
    throw TypeError("Value is a " + std::string(type_name(static_cast<Type>(storage.index()))) +
                    ", not a " + std::string(type_name(wanted)) + ".");
}
}  // namespace

const std::string& Value::as_string() const { return get_as<std::string>(storage_, Type::String); }
std::int64_t Value::as_integer() const { return get_as<std::int64_t>(storage_, Type::Integer); }

double Value::as_float() const {
    if (is_integer()) {
        // Integers beyond 2^53 in magnitude may be rounded: 9007199254740993 reads as
        // 9007199254740992.
        return static_cast<double>(std::get<std::int64_t>(storage_));
    }
    return get_as<double>(storage_, Type::Float);
}

bool Value::as_bool() const { return get_as<bool>(storage_, Type::Boolean); }
const DateTime& Value::as_datetime() const { return get_as<DateTime>(storage_, Type::DateTime); }
const Array& Value::as_array() const { return get_as<Array>(storage_, Type::Array); }
// std::as_const selects the const overload; without it this function would call itself. Casting
// const away is valid because this object is not const here.
Array& Value::as_array() { return const_cast<Array&>(std::as_const(*this).as_array()); }
const Table& Value::as_table() const { return get_as<Table>(storage_, Type::Table); }
Table& Value::as_table() { return const_cast<Table&>(std::as_const(*this).as_table()); }

}  // namespace vorpel_helpers::toml
