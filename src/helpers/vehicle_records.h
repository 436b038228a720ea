#pragma once
// Vehicle id -> record, packed. The monitoring window keeps a small record for every vehicle in
// its list (the values a selected row needs that no column shows); with tens of thousands of
// vehicles a map of vectors of strings costs about 750 bytes a vehicle in allocations and their
// headers, while the texts themselves are a few dozen bytes. Here every record is one run of
// bytes in a shared arena, tag names are numbered once for the whole store and the id index is
// one flat table, so a vehicle costs little more than its texts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "helpers/communication_stream.h"

namespace helpers::vehicle_records {

using helpers::communication::VehicleRecord;

class RecordStore {
  public:
    // Keeps `record` under `id`; a record kept before under the same id is replaced (its bytes
    // stay in the arena until clear(): a stream repeats a vehicle rarely).
    void set(std::string_view id, const VehicleRecord& record);
    // 1 when a record is kept under `id`, else 0, as a map's count.
    std::size_t count(std::string_view id) const { return find_entry(id) != nullptr ? 1 : 0; }
    // The record kept under `id`, with its tags and values in the order given to set().
    std::optional<VehicleRecord> find(std::string_view id) const;
    // As find(), but std::out_of_range when no record is kept under `id`, as a map's at().
    VehicleRecord at(std::string_view id) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Forgets every record and gives the memory back.
    void clear();
    // Bytes held by the arena blocks and the id tables (not counting the few tag names).
    std::size_t bytes_reserved() const;

  private:
    // An entry: varint id length, id, varint body length, body. The body holds each tag as its
    // number, then either varint 2 * text length and the text, or varint 2 * count + 1 and each
    // list entry as 0 (no value) or varint text length + 1 and the text.
    const char* find_entry(std::string_view id) const;
    const char* append_entry(std::string_view id, const std::string& body);
    char* reserve_bytes(std::size_t length);
    std::uint32_t tag_number(const std::string& tag);
    // The slot holding `id`, or the empty slot where it would go.
    std::size_t slot_of(std::string_view id, std::uint32_t hash) const;
    void grow_index();

    // A slot of the id table: the id's hash and the entry's number, or empty. With the hash in
    // the slot, growing the table never reads the arena, so it stays a few milliseconds even
    // with a hundred thousand vehicles, and a probe compares ids only when the hashes agree.
    struct Slot {
        static constexpr std::uint32_t EMPTY = ~std::uint32_t{0};
        std::uint32_t hash = 0;
        std::uint32_t number = EMPTY;
    };

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // unused tail of the newest shared block
    std::size_t free_left_ = 0;
    std::size_t block_bytes_ = 0;  // sum of the block sizes
    // Open addressing with linear probing, kept at most half full, so a probe ends soon.
    std::vector<Slot> slots_;
    std::vector<const char*> entries_;  // entry number -> its bytes in the arena
    std::vector<std::string> tag_names_;
    std::unordered_map<std::string, std::uint32_t> tag_numbers_;
};

}  // namespace helpers::vehicle_records
