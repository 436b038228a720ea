#pragma once
// The vehicle stream of the output port: cutting documents out of the bytes as they arrive,
// reading a document's lane, site and vehicles, flattening a vehicle into a record, and the
// cell texts of the vehicle list. No window and no socket here, so every rule is tested
// headless and the stream thread only moves bytes and results.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "helpers/vehicle_tags.h"

namespace vorpel_helpers::xml {
class Element;
}

namespace helpers::communication {

// ------------------------------------------------------------ framing
inline constexpr std::string_view STREAM_DECLARATION = "<?xml version=\"1.0\" ?>";
inline constexpr std::string_view STREAM_START = "<zld ";
inline constexpr std::string_view STREAM_END = "</zld>";
// A start marker whose end has not come within this many bytes is given up.
inline constexpr std::size_t MAX_STREAM_DOCUMENT = 16u * 1024u * 1024u;

// What the framer found in the bytes fed to it.
struct StreamItem {
    enum class Kind {
        document,  // text from a start marker to its end marker, both included
        broken,    // an end marker before any start marker: an empty document
        oversize,  // a start marker without an end within MAX_STREAM_DOCUMENT, dropped
    };
    Kind kind = Kind::document;
    std::string text;
};

// Cuts stream documents out of raw bytes. Markers are found on bytes (a document is checked as
// UTF-8 only when parsed), every complete document is handed out at once so a fast stream
// cannot pile up, and a marker or declaration cut across two reads is kept until completed.
class StreamFramer {
  public:
    explicit StreamFramer(std::size_t max_document = MAX_STREAM_DOCUMENT)
        : max_document_(max_document) {}

    // Appends `bytes` and returns what became complete, in stream order.
    std::vector<StreamItem> feed(std::string_view bytes);
    // True while the buffer holds a start marker whose end has not arrived.
    bool in_document() const;
    const std::string& buffer() const { return buffer_; }

  private:
    void append_without_declarations(std::string_view bytes);

    std::string buffer_;
    std::size_t max_document_;
    std::size_t end_scan_ = 0;  // where the search for the end marker resumes (0: at the start)
};

// ------------------------------------------------------------ vehicle record
// A value list of a multi-value tag: an entry has no value where its element had no text.
using ValueList = std::vector<std::optional<std::string>>;
using RecordValue = std::variant<std::string, ValueList>;
// Tag -> value in first-seen order; a later element with the same tag replaces the value.
using VehicleRecord = std::vector<std::pair<std::string, RecordValue>>;

const RecordValue* find_value(const VehicleRecord& record, std::string_view tag);
void set_value(VehicleRecord& record, const std::string& tag, RecordValue value);

// Flattens one `vehicle` element: group "-" tag -> text, or the list of the tag's children's
// texts when it has child elements.
VehicleRecord vehicle_to_list_ctrl_line(const vorpel_helpers::xml::Element& vehicle);

// The vehicle id: the record's wim-ts, "_" and wim-lane ("" for a missing one).
std::string vehicle_id(const VehicleRecord& record);

// A record value as one text: a text as it is, a list as its entries joined by ",".
std::string value_text(const RecordValue& value);

// One document of the stream, read.
struct StreamDocument {
    std::optional<std::string> lane;  // the first site/vehicles/vehicle/wim/lane
    std::optional<std::string> site;  // the first site/name
    std::vector<VehicleRecord> vehicles;
};

// Parses one cut document (blank text and comments dropped) and reads it. ParseError for text
// that is not UTF-8 or not one well-formed document.
StreamDocument read_stream_document(std::string_view text);

// ------------------------------------------------------------ cells
// What a column of the vehicle list shows, worked out once per set of columns.
struct ColumnPlan {
    std::string title;
    std::string tag;
    bool multi = false;                // the tag has an entry in multi_tags
    std::optional<std::size_t> index;  // value index of a multi-value column
    std::optional<double> factor;      // unit factor of a convertible tag
};

using UnitTable = std::vector<std::pair<std::string, std::string>>;  // quantity -> unit

ColumnPlan column_plan(const std::string& title, const vehicle_tags::TagNames& names,
                       const vehicle_tags::MultiTags& multi, const UnitTable& units);

// A value in the chosen unit: parsed, multiplied, rounded to two places (ties to even) and
// written in the short form with at least one decimal ("12.0"). Nothing when the text is not a
// number.
std::optional<std::string> convert_value(std::string_view text, double factor);

// Receives the lines a cell logs: level (vorpel_helpers::log levels) and text.
using CellLog = std::function<void(int level, const std::string& text)>;

// The text of one cell of a vehicle's row.
std::string cell_text(const VehicleRecord& record, const ColumnPlan& column, const CellLog& log);

}  // namespace helpers::communication
