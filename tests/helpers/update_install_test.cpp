/*
 * Checks the steps around installing an update: reading the announced size and channel, showing
 * progress, hashing and verifying the downloaded file, and keeping it in a private folder. The
 * text helpers are tested on plain values, the file helpers inside a temporary directory made anew
 * per test. Bad input is expected to surface as std::runtime_error or, for anything wrong with a
 * signature or its key, as SignatureError.
 */
#include "helpers/update_install.h"

#include <gtest/gtest.h>

#include "fakes/update_server.h"
#include "support/test_paths.h"

namespace {

using namespace helpers::update_install;
namespace fs = std::filesystem;

TEST(UpdateInstall, SizeInKbRoundsUpAndRejectsOtherTexts) {
    // Any started kilobyte counts in full: 1025 bytes give 2 and 2049 give 3. Blanks around the
    // number are dropped, while blanks inside it are refused.
    const std::pair<const char*, std::uint64_t> cases[] = {{"0", 0},    {"1", 1},    {"1024", 1},
                                                           {"1025", 2}, {"2049", 3}, {" 2048 ", 2}};
    for (const auto& [text, kb] : cases) EXPECT_EQ(size_in_kb(text), kb) << text;
    // The last text exceeds 64 bits. It must also end in std::runtime_error, which the
    // std::out_of_range thrown by the standard conversions is not.
    for (const char* bad : {"", "abc", "-1", "1.5", "+3", "1 2", "99999999999999999999"}) {
        EXPECT_THROW(size_in_kb(bad), std::runtime_error) << bad;
    }
}

TEST(UpdateInstall, ProgressStaysWithinItsMaximum) {
    EXPECT_EQ(progress_message(0, 3), "0 kB / 3 kB");
    EXPECT_EQ(progress_message(3, 3), "3 kB / 3 kB");
    EXPECT_EQ(progress_maximum(3), 3);
    // An unknown or zero size still gives a maximum of 1, so the range of the progress display is
    // never empty.
    EXPECT_EQ(progress_maximum(0), 1);
    EXPECT_EQ(progress_value(2, 3), 2);
    // More data than announced is held at the maximum instead of running past it.
    EXPECT_EQ(progress_value(7, 3), 3);
}

TEST(UpdateInstall, ChannelIsTakenFromTheFirstChKey) {
    EXPECT_EQ(channel_of("http://h/check.php?sw=zelvo-ovu&ch=stable&cur=2.1.0"), "stable");
    EXPECT_EQ(channel_of("http://h/check.php?sw=x&ch=testing"), "testing");
    EXPECT_EQ(channel_of("http://h/check.php?sw=x&ch=&cur=1"), "");
    // A missing ch key is an error, whereas the present but empty one above is a valid empty
    // channel.
    EXPECT_THROW(channel_of("http://h/check.php?sw=x&cur=1"), std::runtime_error);
    // The channel is sent as a query value, so the text names it as it was before encoding.
    EXPECT_EQ(channel_of("http://h/check.php?sw=x&ch=a%26b%20c%23d%2B%25&cur=1"), "a&b c#d+%");
    EXPECT_EQ(channel_of("http://h/check.php?sw=x&ch=50%&cur=1"), "50%") << "not an escape";
}

TEST(UpdateInstall, Md5OfFilesInLowerCaseHex) {
    ovu_test::TempDir dir;
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string(2049, 'a'), "d54e88c05d45574da5ef9d955fe9f833"},
    };
    for (const auto& [content, digest] : cases) {
        // Each round overwrites the same file, so a digest must come from its present content.
        ovu_test::write_file(dir / "f", content);
        EXPECT_EQ(md5_file(dir / "f"), digest) << content.size();
    }
    EXPECT_THROW(md5_file(dir / "missing"), std::runtime_error);
}

TEST(UpdateInstall, SignatureMustBeTheSignersOverTheseBytes) {
    ovu_test::TempDir dir;
    // Two separate signers: a well-formed signature by the stranger must fail against the first
    // signer's key.
    ovu_test::TestSigner signer, stranger;
    signer.write_public_key(dir / "signer.pem");
    const std::string bytes = "#!/bin/sh\necho hi\n";
    ovu_test::write_file(dir / "installer", bytes);

    EXPECT_NO_THROW(verify_signature(dir / "installer", signer.sign(bytes), dir / "signer.pem"));
    EXPECT_THROW(verify_signature(dir / "installer", stranger.sign(bytes), dir / "signer.pem"),
                 SignatureError);
    // One added blank in the signed bytes is enough to break the match.
    EXPECT_THROW(verify_signature(dir / "installer", signer.sign(bytes + " "), dir / "signer.pem"),
                 SignatureError);
    // A signature of the wrong length, a missing key file and an unreadable key all end in the
    // same exception type as a mismatch, so callers need a single handler.
    EXPECT_THROW(verify_signature(dir / "installer", "short", dir / "signer.pem"), SignatureError);
    EXPECT_THROW(verify_signature(dir / "installer", signer.sign(bytes), dir / "none.pem"),
                 SignatureError);
    ovu_test::write_file(dir / "junk.pem", "-----BEGIN PUBLIC KEY-----\nAAAA\n");
    EXPECT_THROW(verify_signature(dir / "installer", signer.sign(bytes), dir / "junk.pem"),
                 SignatureError);

    ovu_test::write_file(dir / "empty", "");
    EXPECT_NO_THROW(verify_signature(dir / "empty", signer.sign(""), dir / "signer.pem"));
}

TEST(UpdateInstall, PrivateFolderAndExecutableFile) {
    ovu_test::TempDir dir;
    const fs::path made = make_private_dir(dir.path());
    EXPECT_EQ(made.parent_path(), dir.path());
    // The mask leaves just the nine permission bits, so a set-group-ID bit inherited from the
    // parent directory does not disturb the comparison.
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(make_private_dir(dir.path()), made);
    ovu_test::write_file(made / "x", "x");
    make_executable(made / "x");
    EXPECT_NE(fs::status(made / "x").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(made / "x").permissions() & fs::perms::others_all, fs::perms::none);
}

TEST(UpdateInstall, DownloadFolderGoesWithItsFileUnlessKept) {
    ovu_test::TempDir dir;
    fs::path gone, kept;
    {
        DownloadFolder folder(dir.path());
        gone = folder.path();
        EXPECT_EQ(gone.parent_path(), dir.path());
        EXPECT_EQ(fs::status(gone).permissions() & fs::perms::all, fs::perms::owner_all);
        ovu_test::write_file(gone / "ovu_installer.exe", "x");
    }
    {
        DownloadFolder folder(dir.path());
        kept = folder.path();
        ovu_test::write_file(kept / "ovu_installer.exe", "x");
        // Without this call the destructor removes the folder together with the file in it.
        folder.keep();
    }
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(kept / "ovu_installer.exe"));
}

}  // namespace

namespace {

TEST(UpdateInstall, ShippedSignerKeyIsAnEd25519PublicKey) {
    ovu_test::TempDir dir;
    ovu_test::write_file(dir / "installer", "x");
    try {
        // The signature has the 64 bytes Ed25519 requires, so it is refused by the verification
        // itself. The message checked below tells that refusal from a key that could not be
        // loaded, which would throw the same type.
        helpers::update_install::verify_signature(
            dir / "installer", std::string(64, '\0'),
            ovu_test::source_dir() / "res" / "update_signer.pem");
        FAIL() << "a zero signature was accepted";
    } catch (const helpers::update_install::SignatureError& e) {
        EXPECT_NE(std::string(e.what()).find("does not match"), std::string::npos) << e.what();
    }
}

}  // namespace
