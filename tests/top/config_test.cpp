/*
 * Checks the settings shared by the whole process: their start values and assignment, then reads
 * of the site name while another thread writes it. Both tests reset on entry and at their end, so
 * neither sees the other's values.
 */
#include "config.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Config, StartValuesAndAssignment) {
    config::reset();
    EXPECT_EQ(config::zelvo_i_version.load(), 4);
    EXPECT_EQ(config::site_name(), "generic");
    EXPECT_EQ(config::device_id(), "undefined");
    EXPECT_EQ(config::site_ip(), std::nullopt);

    config::zelvo_i_version = 5;
    config::set_site_name("north");
    config::set_site_ip("10.0.0.7");
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    EXPECT_EQ(config::site_name(), "north");
    EXPECT_EQ(config::site_ip(), "10.0.0.7");
    config::reset();
}

// A reader on another thread sees whole values only, never a mix of an old and a new text.
TEST(Config, TextsAreReadWhole) {
    config::reset();
    // The texts differ in letter and length, so a mixed value would equal neither.
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) config::set_site_name(i % 2 ? a : b);
        done = true;
    });
    bool mixed = false;
    while (!done) {
        const std::string seen = config::site_name();
        // The start value is allowed too, as this loop may read before the writer's first
        // assignment.
        if (seen != a && seen != b && seen != "generic") mixed = true;
    }
    writer.join();
    EXPECT_FALSE(mixed);
    config::reset();
}
