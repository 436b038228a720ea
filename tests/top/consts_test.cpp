#include "consts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(LegacyConsts, ServiceRootIsUnderTheHomeFolder) {
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    setenv("HOME", "/home/weigher", 1);
    EXPECT_EQ(consts::DEF_ZELVO_ROOT(), std::filesystem::path("/home/weigher/zelvo"));
    // Without HOME the user database still names a home folder.
    unsetenv("HOME");
    EXPECT_TRUE(consts::DEF_ZELVO_ROOT().is_absolute());
    if (old) setenv("HOME", saved.c_str(), 1);
}
