/*
 * Checks that an error text comes back unchanged from what(), and that a handler for ConfError
 * does not catch UpdateError or VersionError, which fall through to the std::runtime_error handler
 * after it.
 */
#include "vorpel_helpers/exceptions.h"

#include <gtest/gtest.h>

namespace ex = vorpel_helpers::exceptions;

TEST(Exceptions, TextIsTheMessageAndTypesAreSiblings) {
    try {
        throw ex::ConfError("The file is broken.");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "The file is broken.");
    }
    auto caught_as_conf = [](auto&& thrower) {
        try {
            thrower();
        } catch (const ex::ConfError&) {
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
        return false;
    };
    EXPECT_TRUE(caught_as_conf([] { throw ex::ConfError("x"); }));
    EXPECT_FALSE(caught_as_conf([] { throw ex::UpdateError("x"); }));
    EXPECT_FALSE(caught_as_conf([] { throw ex::VersionError("x"); }));
}
