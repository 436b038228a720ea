#include "helpers/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_paths.h"

namespace fs = std::filesystem;
using helpers::atomic_file::replace_file;
using helpers::atomic_file::WriteError;

TEST(AtomicFile, ReplacesContentKeepsModeAndLeavesNoTemporaryFile) {
    ovu_test::TempDir dir;
    const fs::path file = dir / "a.conf";
    ovu_test::write_file(file, "old content that is longer");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    replace_file(file, "new");
    EXPECT_EQ(ovu_test::read_file(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, WritesThroughALinkAndCreatesAMissingFile) {
    ovu_test::TempDir dir;
    ovu_test::write_file(dir / "real", "x");
    fs::create_symlink(dir / "real", dir / "link");
    replace_file(dir / "link", "y");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ovu_test::read_file(dir / "real"), "y");
    replace_file(dir / "fresh", "z");
    EXPECT_EQ(ovu_test::read_file(dir / "fresh"), "z");
}

TEST(AtomicFile, FailureLeavesTheOldStateAndSaysWhy) {
    ovu_test::TempDir dir;
    fs::create_directory(dir / "folder");
    try {
        replace_file(dir / "folder", "x");
        FAIL() << "a folder must not be replaced";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find("not a file"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_THROW(replace_file(dir / "missing" / "x.conf", "x"), WriteError);
}
