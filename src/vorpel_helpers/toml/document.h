#pragma once
// Ordered TOML document model. No TOML library available to us keeps the order of tables and
// keys (toml++ keeps tables as sorted maps), and configuration files must come back in the order
// they were written, so the model, its writer and its equality are our own; parsing is done by
// toml++ and its result is put back into source order.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vorpel_helpers::toml {

class Value;
class Array;
class Table;
struct Entry;
struct DateTimeAccess;

// ---------------------------------------------------------------- errors

// Appending a key that the table already holds.
class DuplicateKeyError : public std::runtime_error {
  public:
    explicit DuplicateKeyError(const std::string& key);
    const std::string& key() const { return key_; }

  private:
    std::string key_;
};

// Looking up a key that the table does not hold. Like every fault a file's content can cause,
// a runtime error, so command boundaries that catch those report it.
class KeyNotFoundError : public std::runtime_error {
  public:
    explicit KeyNotFoundError(const std::string& key);
    const std::string& key() const { return key_; }

  private:
    std::string key_;
};

// Reading a value as a kind it does not have (a file can hold any kind under any key).
class TypeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A text that is not valid TOML. `kind` tells the faults apart that callers report differently.
class ParseError : public std::runtime_error {
  public:
    enum class Kind {
        UnexpectedCharacter,  // a character where the grammar allows none of its kind
        DuplicateKey,         // a key or a table header defined twice
        UnexpectedEnd,        // the text ends inside a construct
        Other,                // any other fault (invalid number, bad escape, bad date, ...)
    };
    ParseError(Kind kind, std::string description, std::size_t line = 0, std::size_t column = 0);
    Kind kind() const { return kind_; }
    // The fault alone, without position, e.g. "Unexpected character 'x'".
    const std::string& description() const { return description_; }
    std::size_t line() const { return line_; }  // 1-based; 0 when unknown
    std::size_t column() const { return column_; }

  private:
    Kind kind_;
    std::string description_;
    std::size_t line_;
    std::size_t column_;
};

// ---------------------------------------------------------------- date and time values

// One of the four TOML date/time kinds, held in its canonical RFC 3339 text
// ("1979-05-27T07:32:00.5-07:00", "1979-05-27T07:32:00", "1979-05-27", "07:32:00").
class DateTime {
  public:
    enum class Kind { OffsetDateTime, LocalDateTime, LocalDate, LocalTime };

    // Reads a TOML date/time literal (a blank in place of the "T" and a lower-case "z" are
    // accepted) and keeps its canonical form. Throws ParseError for anything else.
    static DateTime parse(std::string_view text);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

    // Same kind and same value; offset date-times compare as instants.
    friend bool operator==(const DateTime& a, const DateTime& b);

  private:
    friend struct DateTimeAccess;  // the parser builds canonical values directly
    DateTime(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_ = Kind::LocalDate;
    std::string text_;
};

// ---------------------------------------------------------------- containers

// An ordered list of values.
class Array {
  public:
    using iterator = std::vector<Value>::iterator;
    using const_iterator = std::vector<Value>::const_iterator;

    Array() = default;
    Array(std::initializer_list<Value> values);

    std::size_t size() const;
    bool empty() const;
    Value& operator[](std::size_t i);
    const Value& operator[](std::size_t i) const;
    Value& at(std::size_t i);
    const Value& at(std::size_t i) const;
    void push_back(Value value);
    void erase(std::size_t i);
    void clear();

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // True when the array is non-empty and all its elements are standard (non-inline) tables:
    // it is written as a sequence of [[name]] headers.
    bool is_array_of_tables() const;

  private:
    std::vector<Value> items_;
};

// An ordered mapping from key to value. A standard table is written under a [name] header; an
// inline table (inline flag set) is written as { key = value, ... }.
class Table {
  public:
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    Table() = default;
    explicit Table(bool is_inline);
    // Pairs in order; a repeated key throws DuplicateKeyError.
    Table(std::initializer_list<std::pair<std::string, Value>> entries, bool is_inline = false);

    bool is_inline() const { return inline_; }
    void set_inline(bool on) { inline_ = on; }

    std::size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const;

    // nullptr when the key is absent.
    Value* find(std::string_view key);
    const Value* find(std::string_view key) const;
    // Throws KeyNotFoundError when the key is absent.
    Value& at(std::string_view key);
    const Value& at(std::string_view key) const;

    // Adds the key after the last one; throws DuplicateKeyError when the key is present.
    Value& append(std::string key, Value value);
    // Replaces the value of a present key in its place, or appends a new key.
    Value& set(std::string key, Value value);
    // Removes the key; false when it was absent.
    bool erase(std::string_view key);
    void clear();

    std::vector<std::string> keys() const;

    // Ordered walk over the key/value pairs. Values may be changed through it, keys not.
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

  private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    void reindex_from(std::size_t pos);

    std::vector<Entry> entries_;
    // Key -> position in entries_: a parsed text may hold any number of keys, and lookups by
    // walking the list made parsing, merging and comparing such a table quadratic.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
    bool inline_ = false;
};

// ---------------------------------------------------------------- values

enum class Type { String, Integer, Float, Boolean, DateTime, Array, Table };

// Name of a type for messages: "string", "integer", "float", "boolean", "datetime", "array",
// "table".
std::string_view type_name(Type type);

class Value {
  public:
    using Storage = std::variant<std::string, std::int64_t, double, bool, DateTime, Array, Table>;

    Value();  // an empty string
    Value(std::string text);
    Value(std::string_view text);
    Value(const char* text);
    Value(bool flag);
    Value(double number);
    template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    Value(I number);
    Value(DateTime when);
    Value(Array array);
    Value(Table table);

    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool is_string() const { return type() == Type::String; }
    bool is_integer() const { return type() == Type::Integer; }
    bool is_float() const { return type() == Type::Float; }
    bool is_number() const { return is_integer() || is_float(); }
    bool is_bool() const { return type() == Type::Boolean; }
    bool is_datetime() const { return type() == Type::DateTime; }
    bool is_array() const { return type() == Type::Array; }
    bool is_table() const { return type() == Type::Table; }

    // Each throws TypeError when the value is of another kind.
    const std::string& as_string() const;
    std::int64_t as_integer() const;
    double as_float() const;  // integers too, converted
    bool as_bool() const;
    const DateTime& as_datetime() const;
    const Array& as_array() const;
    Array& as_array();
    const Table& as_table() const;
    Table& as_table();

    const Storage& storage() const { return storage_; }
    Storage& storage() { return storage_; }

  private:
    Storage storage_;
};

// Value equality of the configuration library: texts by characters, integers and floats by
// numeric value in any mix (compared exactly, not through double), booleans only with booleans,
// date/times by value, arrays element by element in order, tables (standard or inline) by the
// same keys with equal values regardless of key order. Any other pair of kinds differs.
bool operator==(const Value& a, const Value& b);
bool operator==(const Array& a, const Array& b);
bool operator==(const Table& a, const Table& b);

struct Entry {
    std::string key;
    Value value;
};

// The containers' small members, defined once their element types are complete.
inline std::size_t Array::size() const { return items_.size(); }
inline bool Array::empty() const { return items_.empty(); }
inline void Array::clear() { items_.clear(); }
inline Array::iterator Array::begin() { return items_.begin(); }
inline Array::iterator Array::end() { return items_.end(); }
inline Array::const_iterator Array::begin() const { return items_.begin(); }
inline Array::const_iterator Array::end() const { return items_.end(); }

template <typename I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
Value::Value(I number) : storage_(static_cast<std::int64_t>(number)) {}

inline Table::Table(bool is_inline) : inline_(is_inline) {}
inline std::size_t Table::size() const { return entries_.size(); }
inline bool Table::empty() const { return entries_.empty(); }
inline Table::iterator Table::begin() { return entries_.begin(); }
inline Table::iterator Table::end() { return entries_.end(); }
inline Table::const_iterator Table::begin() const { return entries_.begin(); }
inline Table::const_iterator Table::end() const { return entries_.end(); }

// A whole TOML document: its top-level table.
class Document : public Table {
  public:
    Document() = default;
    explicit Document(Table root) : Table(std::move(root)) { set_inline(false); }
};

// ---------------------------------------------------------------- text

// Parses a whole TOML text (UTF-8) into a document whose tables and keys are in source order
// and whose inline tables carry the inline flag. Throws ParseError, also for tables and arrays
// nested deeper than 512 levels, or than 255 within one array or inline table: what is read
// must write back as text that reads again.
Document parse(std::string_view text);

struct WriteOptions {
    bool sort_keys = false;  // keys of every table in ascending byte order
};

// TOML text of a document: keys in the document's order, standard tables under [headers]
// after their parent's keys (in dotted-key form where a plain key of the parent follows them),
// arrays of tables as [[headers]], inline tables inline, floats in their shortest form. The
// text parses back to an equal document with the same order.
std::string write(const Table& doc, const WriteOptions& options = {});

// One value in TOML notation, as written after "key = ".
std::string write_value(const Value& value);

// A key as written in TOML: bare when it may be, else a quoted basic string.
std::string write_key(std::string_view key);

// A text as a TOML basic string, with its quotes.
std::string quote_basic_string(std::string_view text);

}  // namespace vorpel_helpers::toml
