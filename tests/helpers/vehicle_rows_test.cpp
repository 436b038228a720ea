/*
 * Checks a row store that grows from the top: a new row takes index 0 and pushes the older ones
 * down, so rows are addressed newest first.
 */
#include "helpers/vehicle_rows.h"

#include <gtest/gtest.h>

namespace {

using helpers::vehicle_rows::RowStore;

TEST(RowStore, NewestRowIsRowZero) {
    RowStore store;
    store.insert_top("a_1", {"", "", "x"});
    store.insert_top("b_1");
    store.set_cell(0, 0, "y");
    store.set_cell(0, 3, "z");
    store.set_cell(0, 1, "");
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(store.vehicle_id(0), "b_1");
    EXPECT_EQ(store.vehicle_id(1), "a_1");
    EXPECT_EQ(store.cell(1, 2), "x");
    EXPECT_EQ(store.cell(1, 3), "");
    EXPECT_EQ(store.cell(0, 0), "y");
    EXPECT_EQ(store.cell(0, 2), "");
    EXPECT_EQ(store.cell(0, 3), "z");
    EXPECT_EQ(store.cell(1, 0), "");
    // Reading past the last row gives an empty text, not a failure.
    EXPECT_EQ(store.cell(5, 0), "");
    EXPECT_EQ(store.vehicle_id(5), "");
    store.clear();
    EXPECT_TRUE(store.empty());
}

}  // namespace
