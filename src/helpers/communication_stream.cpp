/*
 * Cuts XML documents out of a byte stream, flattens their vehicles into records and produces the
 * cell texts of a list from those. StreamFramer holds unfinished bytes between calls of feed and
 * returns each finished document as text, which read_stream_document parses into a lane, a site
 * name and one record per vehicle. column_plan resolves a column title into tag, index and factor
 * beforehand, and cell_text applies that plan to a record. Only the framer keeps state: end_scan_
 * is a position in buffer_, so removing bytes from the buffer means shifting or resetting it.
 */
#include "helpers/communication_stream.h"

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "vorpel_helpers/log.h"
#include "vorpel_helpers/xml.h"

namespace helpers::communication {

namespace xml = vorpel_helpers::xml;
namespace log = vorpel_helpers::log;

namespace {

// Length of the longest end of `text` that is the beginning of `marker` (shorter than it).
std::size_t partial_marker_at_end(std::string_view text, std::string_view marker) {
    // A complete marker is left to the normal search, hence the size minus one. Lengths are tried
    // from the longest down, so "abc<zl" gives 3 for "<zld ".
    const std::size_t longest = std::min(text.size(), marker.size() - 1);
    for (std::size_t len = longest; len > 0; --len)
        if (text.substr(text.size() - len) == marker.substr(0, len)) return len;
    return 0;
}

bool is_element(const xmlNode* node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

bool named(const xmlNode* node, std::string_view name) {
    return is_element(node) && name == reinterpret_cast<const char*>(node->name);
}

// First element child of `parent` named `name` (nullptr when none).
const xmlNode* child_named(const xmlNode* parent, std::string_view name) {
    for (const xmlNode* c = parent->children; c != nullptr; c = c->next)
        if (named(c, name)) return c;
    return nullptr;
}

bool has_element_child(const xmlNode* node) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next)
        if (is_element(c)) return true;
    return false;
}

// The first `site/vehicles/vehicle/wim/lane` text, following every branch in document order.
std::optional<std::string> first_lane(const xmlNode* root) {
    static constexpr std::string_view path[] = {"site", "vehicles", "vehicle", "wim", "lane"};
    // `depth` is the position in `path`, and a branch that ends early is abandoned for the next
    // sibling: a first vehicle without a lane does not hide the lane of the second. A lane element
    // without text still ends the search, with "". The root's own name is not compared.
    std::function<std::optional<std::string>(const xmlNode*, std::size_t)> walk =
        [&](const xmlNode* node, std::size_t depth) -> std::optional<std::string> {
        for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
            if (!named(c, path[depth])) continue;
            if (depth + 1 == std::size(path))
                return xml::Element(const_cast<xmlNode*>(c)).text().value_or("");
            if (auto found = walk(c, depth + 1)) return found;
        }
        return std::nullopt;
    };
    return walk(root, 0);
}

std::optional<std::string> first_site_name(const xmlNode* root) {
    for (const xmlNode* site = root->children; site != nullptr; site = site->next) {
        if (!named(site, "site")) continue;
        // A site without a name child is passed over and the next site is tried.
        if (const xmlNode* name = child_named(site, "name"))
            return xml::Element(const_cast<xmlNode*>(name)).text().value_or("");
    }
    return std::nullopt;
}

// Every element named `vehicle` below `node`, in document order.
void collect_vehicles(const xmlNode* node, std::vector<const xmlNode*>& out) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (!is_element(c)) continue;
        if (named(c, "vehicle")) out.push_back(c);
        // The search also goes into a vehicle just found, so a nested one is listed separately
        // after its parent. Recursion is as deep as the document's nesting.
        collect_vehicles(c, out);
    }
}

// First run of decimal digits of `title` read as a number (saturating); none without digits.
std::optional<unsigned long long> first_number(std::string_view title) {
    const auto begin = title.find_first_of("0123456789");
    if (begin == std::string_view::npos) return std::nullopt;
    auto end = title.find_first_not_of("0123456789", begin);
    if (end == std::string_view::npos) end = title.size();
    unsigned long long number = 0;
    const auto [ptr, ec] = std::from_chars(title.data() + begin, title.data() + end, number);
    (void)ptr;
    // The range holds digits only, so overflow is the one way to fail; the largest value then
    // stands for the number. "Axle 12 of 5" gives 12.
    if (ec != std::errc()) number = ~0ull;
    return number;
}

}  // namespace

// ------------------------------------------------------------ framing

// Appends `bytes` with every declaration taken out as soon as its last byte arrives, so each
// byte is looked at once whatever the buffer holds. The buffer is compacted in place; a
// declaration that the removal of another one completes is removed as well, and one cut across
// two reads is completed by the next.
void StreamFramer::append_without_declarations(std::string_view bytes) {
    std::size_t write = buffer_.size();
    buffer_.append(bytes);
    const std::size_t size = STREAM_DECLARATION.size();
    // Bytes before `write` are the cleaned text and `read` runs at or ahead of it, so copying
    // within the same buffer never overwrites a byte not yet read.
    for (std::size_t read = write; read < buffer_.size(); ++read) {
        const char c = buffer_[read];
        buffer_[write++] = c;
        // Comparing the last byte first keeps the full comparison to the few places where a
        // declaration can end.
        if (c != STREAM_DECLARATION.back() || write < size) continue;
        if (std::string_view(buffer_).substr(write - size, size) != STREAM_DECLARATION) continue;
        write -= size;
        // The bytes on either side now meet: an end marker may span them.
        end_scan_ = std::min(end_scan_, write - std::min(write, STREAM_END.size() - 1));
    }
    buffer_.resize(write);
}

std::vector<StreamItem> StreamFramer::feed(std::string_view bytes) {
    std::vector<StreamItem> items;
    append_without_declarations(bytes);
    // Everything before `from` is handled; it is erased once, at the end.
    std::size_t from = 0;
    // Each round takes out at most one document. The loop ends when no start marker is left or the
    // last document is still unfinished.
    for (;;) {
        const std::string_view rest = std::string_view(buffer_).substr(from);
        const std::size_t start = rest.find(STREAM_START);
        const std::string_view before = rest.substr(0, std::min(start, rest.size()));
        // Any number of end markers ahead of the next start gives a single broken item.
        if (before.find(STREAM_END) != std::string_view::npos)
            items.push_back({StreamItem::Kind::broken, {}});
        if (start == std::string_view::npos) {
            // Keep a trailing piece that may begin a marker or a declaration.
            const std::size_t keep = std::max(partial_marker_at_end(rest, STREAM_START),
                                              partial_marker_at_end(rest, STREAM_DECLARATION));
            from = buffer_.size() - keep;
            end_scan_ = 0;
            break;
        }
        // The saved position belongs to a document at the front of the buffer. If other bytes come
        // first, the search starts afresh behind this start marker.
        if (start > 0) end_scan_ = 0;
        from += start;
        // The search for the end resumes where the last one stopped.
        const std::size_t end =
            buffer_.find(STREAM_END, std::max(end_scan_, from + STREAM_START.size()));
        if (end == std::string::npos) {
            // Only an unfinished document is measured; one whose end is already in the buffer is
            // handed out before this test.
            if (buffer_.size() - from > max_document_) {
                items.push_back({StreamItem::Kind::oversize, {}});
                // The whole buffer goes, start marker included, so the end marker of the dropped
                // document can later turn up as a broken item.
                from = buffer_.size();
                end_scan_ = 0;
            } else {
                // The last five bytes may be the beginning of an end marker and are searched again
                // next time. With 1000 bytes held from position 0, the search resumes at 995.
                end_scan_ = buffer_.size() - std::min(buffer_.size() - from, STREAM_END.size() - 1);
            }
            break;
        }
        const std::size_t length = end + STREAM_END.size() - from;
        items.push_back({StreamItem::Kind::document, buffer_.substr(from, length)});
        from += length;
        end_scan_ = 0;
    }
    buffer_.erase(0, from);
    // The erase moved the remaining bytes to the front, so the position moves with them: 995 after
    // removing 300 bytes becomes 695.
    end_scan_ = end_scan_ > from ? end_scan_ - from : 0;
    return items;
}

// This works because feed leaves the buffer either beginning with a start marker or holding just a
// piece shorter than a marker or declaration.
bool StreamFramer::in_document() const { return buffer_.starts_with(STREAM_START); }

// ------------------------------------------------------------ vehicle record

const RecordValue* find_value(const VehicleRecord& record, std::string_view tag) {
    // The returned pointer refers into the record and must not be kept across an append, which can
    // move the entries.
    for (const auto& [key, value] : record)
        if (key == tag) return &value;
    return nullptr;
}

void set_value(VehicleRecord& record, const std::string& tag, RecordValue value) {
    for (auto& [key, old] : record)
        if (key == tag) {
            // Replacing in place keeps the tag's position in the record.
            old = std::move(value);
            return;
        }
    record.emplace_back(tag, std::move(value));
}

namespace {

// The tag elements of a vehicle: the element children of its element children.
std::size_t tag_elements(const xmlNode* vehicle) {
    // This is an upper limit for the record's size, because repeated tags share one entry.
    std::size_t count = 0;
    for (const xmlNode* group = vehicle->children; group != nullptr; group = group->next)
        if (is_element(group))
            for (const xmlNode* tag = group->children; tag != nullptr; tag = tag->next)
                count += is_element(tag) ? 1 : 0;
    return count;
}

// What one tag element gives: its text, or the texts of its child elements.
RecordValue tag_value(const xmlNode* tag) {
    // Text standing directly in a tag that has child elements is ignored. An empty tag gives "",
    // while an empty child gives an entry without value.
    if (!has_element_child(tag)) return xml::Element(const_cast<xmlNode*>(tag)).text().value_or("");
    ValueList values;
    for (const xmlNode* v = tag->children; v != nullptr; v = v->next)
        if (is_element(v)) values.push_back(xml::Element(const_cast<xmlNode*>(v)).text());
    return values;
}

}  // namespace

VehicleRecord vehicle_to_list_ctrl_line(const xml::Element& vehicle) {
    VehicleRecord record;
    record.reserve(tag_elements(vehicle.node()));
    // Where each tag stands in the record: a vehicle of many tags costs one lookup per tag, not a
    // search of the record per tag.
    std::unordered_map<std::string, std::size_t> places;
    places.reserve(record.capacity());
    for (const xmlNode* group = vehicle.node()->children; group != nullptr; group = group->next) {
        if (!is_element(group)) continue;
        const std::string prefix = std::string(reinterpret_cast<const char*>(group->name)) + "-";
        for (const xmlNode* tag = group->children; tag != nullptr; tag = tag->next) {
            if (!is_element(tag)) continue;
            // record.size() is the index the new entry will get, so the append must follow at
            // once. For a repeated tag try_emplace leaves the old index, and the value is replaced
            // there. A `ts` inside `wim` becomes "wim-ts".
            const auto [place, added] = places.try_emplace(
                prefix + reinterpret_cast<const char*>(tag->name), record.size());
            if (added)
                record.emplace_back(place->first, tag_value(tag));
            else
                record[place->second].second = tag_value(tag);
        }
    }
    return record;
}

std::string value_text(const RecordValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    std::string joined;
    const auto& list = std::get<ValueList>(value);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) joined += ',';
        // Entries without value keep their comma, so positions stay readable: "1", nothing, "3"
        // gives "1,,3".
        joined += list[i].value_or("");
    }
    return joined;
}

std::string vehicle_id(const VehicleRecord& record) {
    const RecordValue* ts = find_value(record, "wim-ts");
    const RecordValue* lane = find_value(record, "wim-lane");
    // The underscore is there even if both parts are missing, so vehicles lacking both tags share
    // the id "_".
    return (ts ? value_text(*ts) : "") + "_" + (lane ? value_text(*lane) : "");
}

StreamDocument read_stream_document(std::string_view text) {
    if (!text_forms::is_valid_utf8(text))
        throw xml::ParseError("The vehicle document is not UTF-8 text.");
    const xml::ElementTree tree = xml::ElementTree::parse_text(text, "vehicle stream");
    const xmlNode* root = tree.root().node();
    // The result holds copied strings and no nodes, so it does not depend on `tree` after the
    // return.
    StreamDocument doc;
    doc.lane = first_lane(root);
    doc.site = first_site_name(root);
    std::vector<const xmlNode*> vehicles;
    collect_vehicles(root, vehicles);
    doc.vehicles.reserve(vehicles.size());
    for (const xmlNode* v : vehicles)
        doc.vehicles.push_back(vehicle_to_list_ctrl_line(xml::Element(const_cast<xmlNode*>(v))));
    return doc;
}

// ------------------------------------------------------------ cells

ColumnPlan column_plan(const std::string& title, const vehicle_tags::TagNames& names,
                       const vehicle_tags::MultiTags& multi, const UnitTable& units) {
    ColumnPlan plan;
    plan.title = title;
    plan.tag = vehicle_tags::header_to_tag(title, names);
    plan.multi = vehicle_tags::lookup(multi, plan.tag) != nullptr;
    if (plan.multi) {
        if (const auto number = first_number(title))
            plan.index = *number == 0 ? ~std::size_t{0} : static_cast<std::size_t>(*number - 1);
    }
    // No factor is set when the tag has no quantity or the table has no unit for it; the text is
    // then shown unconverted.
    if (const auto quantity = consts::unit_quantity(plan.tag))
        if (const std::string* unit = vehicle_tags::lookup(units, *quantity))
            plan.factor = consts::unit_factor(*unit);
    return plan;
}

std::optional<std::string> convert_value(std::string_view text, double factor) {
    const auto value = text_forms::parse_float(text);
    if (!value) return std::nullopt;
    // Rounding comes after the multiplication, so "3" with factor 2 is shown as "6.0".
    return text_forms::float_repr(text_forms::round_half_even(*value * factor, 2));
}

namespace {

std::string converted_or_kept(const std::string& text, const ColumnPlan& column,
                              const CellLog& log) {
    if (!column.factor) return text;
    if (auto converted = convert_value(text, *column.factor)) return std::move(*converted);
    // A text that is not a number is logged and still shown as it came, so the cell does not go
    // blank.
    log(log::ERROR, "Data mismatch when setting item: could not convert '" + text +
                        "' to a number for " + column.title + ".");
    return text;
}

}  // namespace

std::string cell_text(const VehicleRecord& record, const ColumnPlan& column, const CellLog& log) {
    // This must precede the later use of *column.index, which relies on multi-value columns having
    // an index from here on.
    if (column.multi && !column.index) {
        log(log::ERROR, "Tried to handle a group item, but an error occurred for " + column.title +
                            ". Value must contain a number.");
        return {};
    }
    const RecordValue* value = find_value(record, column.tag);
    if (value == nullptr) {
        log(log::DEBUG,
            "Key for " + column.title + " (" + column.tag + ") does not exist. Skipping ...");
        return {};
    }
    if (!column.multi) return converted_or_kept(value_text(*value), column, log);
    // A single text under a multi-value tag counts as a list of one entry.
    const std::size_t count =
        std::holds_alternative<std::string>(*value) ? 1 : std::get<ValueList>(*value).size();
    // Past this test a single text can only have been asked for with index 0, so the choice below
    // need not look at the index again.
    if (*column.index >= count) {
        log(log::DEBUG,
            "Index for " + column.title + " (" + column.tag + ") does not exist. Skipping ...");
        return {};
    }
    const std::optional<std::string> entry = std::holds_alternative<std::string>(*value)
                                                 ? std::get<std::string>(*value)
                                                 : std::get<ValueList>(*value)[*column.index];
    // An element that had no text gives an empty cell without a log line, and no conversion is
    // tried.
    if (!entry) return {};
    return converted_or_kept(*entry, column, log);
}

}  // namespace helpers::communication
