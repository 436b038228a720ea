#pragma once
// What the self-update needs besides HTTP and a window: the size and progress arithmetic of the
// download, the MD5 digest, the installer's signature check, its private folder, and the texts
// taken from the query address.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace helpers::update_install {

// The installer's signature is missing, malformed or not made by the trusted signer.
class SignatureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The public key (PEM, Ed25519) that installers must be signed with, under res/ of the program
// folder. The matching private key stays with whoever builds the installers.
std::filesystem::path UPDATE_SIGNER_KEY();

// Suffix of the detached signature served beside the installer.
inline constexpr char SIGNATURE_SUFFIX[] = ".sig";

// Size in kB of a Content-Length header value: whole bytes, rounded up to whole KiB. Throws
// std::runtime_error when the value is not a whole number.
std::uint64_t size_in_kb(std::string_view content_length);

// "3 kB / 5 kB".
std::string progress_message(std::uint64_t pieces, std::uint64_t size_kb);

// The progress value shown for `pieces` read of `maximum`: never beyond the maximum (a
// compressed transfer or a short Content-Length can yield more pieces than announced).
int progress_value(std::uint64_t pieces, int maximum);

// The progress dialog's maximum for a size in kB: at least 1, at most what a gauge holds.
int progress_maximum(std::uint64_t size_kb);

// The update channel named in a query address: the text after the first "ch=" up to the next
// "&" or the end, with its percent escapes undone (the channel is sent as a query value).
// Throws std::runtime_error when the address has no "ch=".
std::string channel_of(std::string_view ver_url);

// MD5 of the file, read back 1024 bytes at a time, as 32 lower-case hexadecimal digits.
std::string md5_file(const std::filesystem::path& file);

// Checks that `signature` (64 raw bytes) is the Ed25519 signature of the file's bytes by the
// key in the PEM file `public_key`. Throws SignatureError when it is not, or when the key
// cannot be read.
void verify_signature(const std::filesystem::path& file, std::string_view signature,
                      const std::filesystem::path& public_key);

// A new folder only the current user can enter (mode 0700), under `parent`.
std::filesystem::path make_private_dir(const std::filesystem::path& parent);

// A private folder (see make_private_dir) for one download that goes, with whatever it holds,
// when the object does, unless keep() was called: a failed or refused update leaves nothing
// behind (an installer may be gigabytes), a started installer keeps its file.
class DownloadFolder {
  public:
    explicit DownloadFolder(const std::filesystem::path& parent);
    ~DownloadFolder();
    DownloadFolder(const DownloadFolder&) = delete;
    DownloadFolder& operator=(const DownloadFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void keep() { keep_ = true; }

  private:
    std::filesystem::path path_;
    bool keep_ = false;
};

// Makes the file executable by its owner only.
void make_executable(const std::filesystem::path& file);

}  // namespace helpers::update_install
