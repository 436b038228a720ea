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

// The archive writer names the output document and the global default-output key by these;
// the three pairs share one value on purpose.
TEST(LegacyConsts, KeysTheArchiveWriterReads) {
    EXPECT_STREQ(consts::MOD_OUT, "output");
    EXPECT_STREQ(consts::GLOBAL_SAVE_TO_EXT, "save_to_ext");
    EXPECT_STREQ(consts::CAM_LANE_OFFSET, consts::CAM_FOCUS);
    EXPECT_STREQ(consts::RCV_LANE_OFFSET, "offset_from_boss");
    EXPECT_STREQ(consts::STAT_NTP, "ntp_conf_path");
    EXPECT_STREQ(consts::DEF_ZELVO_E_CONF, "zelvo-e/conf/zelvo.conf");
}
