/*
 * Packs each record into one run of bytes and finds it again by hashing its id. set() encodes the
 * record into a body, grows the slot table if needed, copies id and body into the arena and points
 * an entry number at the copy. find() walks the same bytes back in the same order, so a change to
 * the encoding must be made in both. Slots hold entry numbers rather than pointers, so replacing a
 * record touches only entries_. Arena bytes stay where they were written until clear(), which lets
 * entries_ keep raw pointers into them.
 */
#include "helpers/vehicle_records.h"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <variant>

namespace helpers::vehicle_records {

namespace comm = helpers::communication;

namespace {

// Records are a hundred bytes or so: a block holds hundreds of them, and a block is one
// allocation, so the arena adds nothing a record.
constexpr std::size_t BLOCK = 64 * 1024;
constexpr std::size_t FIRST_SLOTS = 64;

// Writes seven bits a byte, lowest first, with the top bit set on each byte but the last. 300
// becomes 0xAC 0x02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 leaves 2.
void put_varint(std::string& out, std::size_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Moves `at` past the number, so calls in a row read the fields in turn. It stops at a byte
// without the top bit, so `at` must stand at a number written by put_varint().
std::size_t get_varint(const char*& at) {
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

std::string_view get_text(const char*& at, std::size_t length) {
    const std::string_view text(at, length);
    at += length;
    return text;
}

std::string_view entry_id(const char* entry) {
    const std::size_t length = get_varint(entry);
    return {entry, length};
}

// Cut to 32 bits to fit a slot. Two ids may share a hash, which is why slot_of() compares the ids
// as well.
std::uint32_t hash_of(std::string_view id) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
}

}  // namespace

std::uint32_t RecordStore::tag_number(const std::string& tag) {
    const auto [it, added] =
        tag_numbers_.try_emplace(tag, static_cast<std::uint32_t>(tag_names_.size()));
    if (added) tag_names_.push_back(tag);
    return it->second;
}

// The probe ends at a match or an empty slot, so the table must have an empty one; set() sees to
// that by growing first. The mask works as a remainder because the size is a power of two: 64,
// doubled at each growth.
std::size_t RecordStore::slot_of(std::string_view id, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot].number != Slot::EMPTY &&
           (slots_[slot].hash != hash || entry_id(entries_[slots_[slot].number]) != id))
        slot = (slot + 1) & mask;
    return slot;
}

const char* RecordStore::find_entry(std::string_view id) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[slot_of(id, hash_of(id))];
    return slot.number == Slot::EMPTY ? nullptr : entries_[slot.number];
}

void RecordStore::grow_index() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? FIRST_SLOTS : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    // A slot's place depends on the mask, so each one is placed anew. The ids are known to differ,
    // so the first empty slot will do.
    for (const Slot& taken : old) {
        if (taken.number == Slot::EMPTY) continue;
        std::size_t slot = taken.hash & mask;
        while (slots_[slot].number != Slot::EMPTY) slot = (slot + 1) & mask;
        slots_[slot] = taken;
    }
}

char* RecordStore::reserve_bytes(std::size_t length) {
    if (length > BLOCK / 4) {
        // A record too large to share a block well gets a block of its own; the shared block
        // stays open for the next ones.
        blocks_.push_back(std::make_unique<char[]>(length));
        block_bytes_ += length;
        return blocks_.back().get();
    }
    // The tail of the old shared block is given up here. It is smaller than this request, so less
    // than 16 KiB is lost.
    if (length > free_left_) {
        blocks_.push_back(std::make_unique<char[]>(BLOCK));
        block_bytes_ += BLOCK;
        free_ = blocks_.back().get();
        free_left_ = BLOCK;
    }
    char* at = free_;
    free_ += length;
    free_left_ -= length;
    return at;
}

const char* RecordStore::append_entry(std::string_view id, const std::string& body) {
    std::string head;
    put_varint(head, id.size());
    head.append(id);
    put_varint(head, body.size());
    char* entry = reserve_bytes(head.size() + body.size());
    std::memcpy(entry, head.data(), head.size());
    std::memcpy(entry + head.size(), body.data(), body.size());
    return entry;
}

void RecordStore::set(std::string_view id, const VehicleRecord& record) {
    std::string body;
    for (const auto& [tag, value] : record) {
        put_varint(body, tag_number(tag));
        if (const auto* text = std::get_if<std::string>(&value)) {
            // The lowest bit tells the two kinds of value apart: the text "AB" gives 4, a list of
            // two gives 5, and halving either gives back 2.
            put_varint(body, text->size() * 2);
            body.append(*text);
            continue;
        }
        const auto& list = std::get<comm::ValueList>(value);
        put_varint(body, list.size() * 2 + 1);
        for (const auto& item : list) {
            // Shifted by one to keep 0 for a missing item: no value gives 0, an empty text 1, "AB"
            // 3.
            put_varint(body, item ? item->size() + 1 : 0);
            if (item) body.append(*item);
        }
    }
    // Growing must come before slot_of(), because it moves the slots and would leave the reference
    // below dangling. The 33rd record takes 64 slots to 128, as 33 * 2 is 66.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow_index();
    const std::uint32_t hash = hash_of(id);
    Slot& slot = slots_[slot_of(id, hash)];
    const char* entry = append_entry(id, body);
    // A replaced record keeps its entry number, so the slot and size() stay as they are.
    if (slot.number != Slot::EMPTY) {
        entries_[slot.number] = entry;
        return;
    }
    // EMPTY marks a free slot, so it can't serve as an entry number.
    if (entries_.size() >= Slot::EMPTY) throw std::length_error("Too many vehicle records.");
    slot = {hash, static_cast<std::uint32_t>(entries_.size())};
    entries_.push_back(entry);
}

std::optional<VehicleRecord> RecordStore::find(std::string_view id) const {
    const char* at = find_entry(id);
    if (at == nullptr) return std::nullopt;
    const std::size_t id_length = get_varint(at);
    at += id_length;
    const std::size_t body_length = get_varint(at);
    const char* const end = at + body_length;
    VehicleRecord record;
    // An empty record has a body of length 0: the loop is skipped and the caller gets an empty
    // record, not nullopt.
    while (at < end) {
        const std::string& tag = tag_names_[get_varint(at)];
        const std::size_t head = get_varint(at);
        if (head % 2 == 0) {
            record.emplace_back(tag, std::string(get_text(at, head / 2)));
            continue;
        }
        comm::ValueList list;
        list.reserve(head / 2);
        for (std::size_t i = 0; i < head / 2; ++i) {
            const std::size_t length = get_varint(at);
            if (length == 0)
                list.emplace_back(std::nullopt);
            else
                list.emplace_back(std::string(get_text(at, length - 1)));
        }
        record.emplace_back(tag, std::move(list));
    }
    return record;
}

VehicleRecord RecordStore::at(std::string_view id) const {
    std::optional<VehicleRecord> record = find(id);
    if (!record) throw std::out_of_range("No vehicle record is kept for " + std::string(id) + ".");
    return std::move(*record);
}

void RecordStore::clear() { *this = RecordStore(); }

std::size_t RecordStore::bytes_reserved() const {
    return block_bytes_ + slots_.capacity() * sizeof(Slot) +
           entries_.capacity() * sizeof(const char*);
}

}  // namespace helpers::vehicle_records
