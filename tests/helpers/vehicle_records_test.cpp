#include "helpers/vehicle_records.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using helpers::communication::find_value;
using helpers::communication::RecordValue;
using helpers::communication::value_text;
using helpers::communication::ValueList;
using helpers::communication::VehicleRecord;
using helpers::vehicle_records::RecordStore;

// The entry the list keeps for a vehicle of the default columns: the axle configuration no
// column shows, and the axle distances and weights the schematic needs.
VehicleRecord list_entry(const std::string& axconfig) {
    return {{"wim-axconfig", axconfig},
            {"wim-ads", ValueList{"3.5", "6.1", "1.3", "1.3"}},
            {"wim-acws", ValueList{"60.1", "100.4", "80.0", "80.0", "82.0"}}};
}

struct RecordCase {
    const char* name;
    VehicleRecord record;
};

std::vector<RecordCase> record_cases() {
    return {
        {"empty record", {}},
        {"list entry", list_entry("H2S3")},
        {"empty text and empty list", {{"wim-v", std::string()}, {"wim-ads", ValueList{}}}},
        {"entries without value",
         {{"wim-acws", ValueList{std::nullopt, "", "7", std::nullopt}},
          {"wim-ads", ValueList{std::nullopt}}}},
        {"a text under a list tag", {{"wim-acws", std::string("60")}, {"wim-ads", ValueList{""}}}},
        {"texts past one varint byte",
         {{"anpr-lp", std::string(300, 'x')}, {"wim-ads", ValueList(200, std::string("9.9"))}}},
        {"bytes kept as they are",
         {{"anpr-lp", std::string("\xc5\xbd\xc3\xa9 ,'[]\n", 10)}, {"wim-ts", std::string("")}}},
        {"first-seen order kept",
         {{"wim-v", std::string("1")},
          {"anpr-lp", std::string("2")},
          {"wim-ts", std::string("3")}}},
        {"the same tag twice, the first found",
         {{"wim-v", std::string("1")}, {"wim-v", ValueList{"2"}}}},
        {"a record larger than a shared block", {{"wim-trace", std::string(40000, 't')}}},
    };
}

// Every lookup the window makes on a kept entry: the whole record, each tag's value and text,
// and tags the record lacks.
void expect_same_lookups(const VehicleRecord& kept, const VehicleRecord& original,
                         const std::string& name) {
    EXPECT_EQ(kept, original) << name;
    for (const auto& [tag, value] : original) {
        const RecordValue* found = find_value(kept, tag);
        const RecordValue* expected = find_value(original, tag);
        ASSERT_NE(found, nullptr) << name << " " << tag;
        EXPECT_EQ(*found, *expected) << name << " " << tag;
        EXPECT_EQ(value_text(*found), value_text(*expected)) << name << " " << tag;
    }
    for (const char* tag : {"wim-gvw", "wim", "", "wim-axconfig "})
        EXPECT_EQ(find_value(kept, tag) == nullptr, find_value(original, tag) == nullptr)
            << name << " " << tag;
}

TEST(RecordStore, KeepsEveryRecordAsGiven) {
    RecordStore store;
    const auto cases = record_cases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        store.set("2024-05-06-07-08-09-12345" + std::to_string(i) + "_2", cases[i].record);
    EXPECT_EQ(store.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string id = "2024-05-06-07-08-09-12345" + std::to_string(i) + "_2";
        EXPECT_EQ(store.count(id), 1u) << cases[i].name;
        expect_same_lookups(store.at(id), cases[i].record, cases[i].name);
        ASSERT_TRUE(store.find(id)) << cases[i].name;
        EXPECT_EQ(*store.find(id), cases[i].record) << cases[i].name;
    }
}

TEST(RecordStore, MissingIdsAreNotFound) {
    RecordStore store;
    EXPECT_EQ(store.count("T_1"), 0u);
    EXPECT_FALSE(store.find("T_1"));
    EXPECT_THROW(store.at("T_1"), std::out_of_range);
    store.set("T_1", list_entry("C2"));
    // An id differing from a kept one by its lane, by a trailing byte or by being cut short.
    for (const char* id : {"T_2", "T_1 ", "T_", "", "t_1"}) {
        EXPECT_EQ(store.count(id), 0u) << id;
        EXPECT_FALSE(store.find(id)) << id;
        EXPECT_THROW(store.at(id), std::out_of_range) << id;
    }
}

TEST(RecordStore, ASecondRecordUnderAnIdReplacesTheFirst) {
    RecordStore store;
    store.set("T_1", list_entry("C2"));
    store.set("T_2", list_entry("L2T2"));
    store.set("T_1", {{"wim-axconfig", std::string("H2S3")}});
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(store.at("T_1"), (VehicleRecord{{"wim-axconfig", std::string("H2S3")}}));
    EXPECT_EQ(store.at("T_2"), list_entry("L2T2"));
}

// Many vehicles share their tag names and most values; each keeps its own values however the
// store grows, and clearing forgets them all.
TEST(RecordStore, ManyRecordsWithRepeatedTags) {
    RecordStore store;
    constexpr int COUNT = 20000;
    auto id_of = [](int n) {
        return "2024-05-06-01-02-03-" + std::to_string(100000 + n) + "_" + std::to_string(n % 4);
    };
    for (int n = 0; n < COUNT; ++n) store.set(id_of(n), list_entry("A" + std::to_string(n)));
    EXPECT_EQ(store.size(), static_cast<std::size_t>(COUNT));
    for (int n = 0; n < COUNT; n += 997)
        expect_same_lookups(store.at(id_of(n)), list_entry("A" + std::to_string(n)), id_of(n));
    EXPECT_EQ(store.count(id_of(COUNT)), 0u);
    store.set(id_of(5), list_entry("R"));
    EXPECT_EQ(store.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(store.at(id_of(5)), list_entry("R"));
    EXPECT_EQ(store.at(id_of(6)), list_entry("A6"));

    store.clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.count(id_of(0)), 0u);
    EXPECT_EQ(store.bytes_reserved(), 0u);
    store.set(id_of(0), list_entry("C2"));
    EXPECT_EQ(store.at(id_of(0)), list_entry("C2"));
}

// The point of the store: a list entry costs little more than its texts (ids of 28 bytes and
// about 40 bytes of values), not the several hundred bytes of separate allocations.
TEST(RecordStore, AnEntryCostsAboutItsBytes) {
    RecordStore store;
    constexpr std::size_t COUNT = 100000;
    for (std::size_t n = 0; n < COUNT; ++n)
        store.set("2024-05-06-01-02-03-" + std::to_string(100000 + n) + "_1", list_entry("H2S3"));
    EXPECT_LT(store.bytes_reserved() / COUNT, 128u);
}

}  // namespace
