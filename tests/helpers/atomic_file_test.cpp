/*
 * Runs replace_file and read_file against real files in a temporary folder that each test makes
 * for itself. The writing tests look at what is on disk afterwards: content, permissions, links
 * and the number of entries left. The failure tests check the error type and its text, and for
 * reading also the error code, so callers can tell the causes apart.
 */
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
    // Under the common umask a new file would be readable by others, so a replacement that lost
    // the old file's mode would show here.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    replace_file(file, "new");
    EXPECT_EQ(ovu_test::read_file(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // A temporary file left beside the target would make this two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, AGivenModeReplacesTheOldFilesMode) {
    ovu_test::TempDir dir;
    const fs::path file = dir / "i_conf.xml";
    // The file does not exist yet, so the mode must also hold on creation; the second call then
    // has to narrow a mode that was opened to everybody.
    replace_file(file, "secret", 0600);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(file, fs::perms::all);
    replace_file(file, "secret again", 0600);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ovu_test::read_file(file), "secret again");
}

TEST(AtomicFile, WritesThroughALinkAndCreatesAMissingFile) {
    ovu_test::TempDir dir;
    ovu_test::write_file(dir / "real", "x");
    fs::create_symlink(dir / "real", dir / "link");
    replace_file(dir / "link", "y");
    // Renaming a new file over the link itself would turn the link into a regular file and leave
    // the old text in its target.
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
    // A missing parent folder is an error and is not created on the way.
    EXPECT_THROW(replace_file(dir / "missing" / "x.conf", "x"), WriteError);
}

TEST(AtomicFile, ReadsWholeFilesAndRefusesWhatIsNoReadableFile) {
    ovu_test::TempDir dir;
    const std::string big(200000, 'x');  // longer than one read
    ovu_test::write_file(dir / "big", big);
    EXPECT_EQ(helpers::atomic_file::read_file(dir / "big"), big);
    ovu_test::write_file(dir / "empty", "");
    EXPECT_EQ(helpers::atomic_file::read_file(dir / "empty"), "");
    fs::create_directory(dir / "folder");
    // Opening a pipe for reading normally waits for a writer and none comes here, so a reader that
    // does not guard against it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

    struct Case {
        fs::path file;
        std::uintmax_t max_bytes;
        std::errc code;
    };
    // The cap for the big file is 199999 against 200000 bytes, one too few, which pins the limit
    // to the exact byte.
    const Case cases[] = {
        {dir / "missing", helpers::atomic_file::MAX_READ_BYTES,
         std::errc::no_such_file_or_directory},
        {dir / "folder", helpers::atomic_file::MAX_READ_BYTES, std::errc::is_a_directory},
        {dir / "pipe", helpers::atomic_file::MAX_READ_BYTES, std::errc::invalid_argument},
        {dir / "big", big.size() - 1, std::errc::file_too_large},
        // Claims no size and grows past the cap while read.
        {"/proc/self/environ", 1, std::errc::file_too_large},
        // A regular file whose reading fails at once: never an empty text.
        {"/proc/self/mem", helpers::atomic_file::MAX_READ_BYTES, std::errc::io_error},
    };
    for (const Case& c : cases) {
        try {
            helpers::atomic_file::read_file(c.file, c.max_bytes);
            ADD_FAILURE() << c.file << " was read";
        } catch (const helpers::atomic_file::ReadError& e) {
            EXPECT_EQ(e.code(), std::make_error_code(c.code)) << c.file << ": " << e.what();
            // The message must name the file, since the code alone does not tell which one failed.
            EXPECT_NE(std::string(e.what()).find(c.file.string()), std::string::npos);
        }
    }
}
