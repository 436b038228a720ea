#pragma once
// Every file the program rewrites goes through here: the new content is written to a temporary
// file in the same folder, synced and renamed over the old one, so a crash or a full disk never
// leaves a half-written file behind. Reading goes through here too, so that a file that exists
// but cannot be read is always an error and never passes for an empty one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace helpers::atomic_file {

class WriteError : public std::runtime_error {
public:
    WriteError(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason)) {}
    // Why the write failed, without the file name ("Permission denied").
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Replaces `file` with `content`. A link is followed and the old file's permission bits are
// kept. Throws WriteError ("Cannot write <file>: <reason>.") and leaves the old file as it was
// when anything fails, including a target that exists but is not a regular file or not
// writable. A `mode` gives the new file those permission bits instead of the old file's (a
// file holding passwords is made 0600 from its first byte).
void replace_file(const std::filesystem::path& file, std::string_view content,
                  std::optional<unsigned> mode = std::nullopt);

class ReadError : public std::runtime_error {
public:
    ReadError(const std::string& message, std::string reason, std::error_code code)
        : std::runtime_error(message), reason_(std::move(reason)), code_(code) {}
    // Why the read failed, without the file name ("No such file or directory").
    const std::string& reason() const { return reason_; }
    // The system's code for it (no_such_file_or_directory for a missing file).
    std::error_code code() const { return code_; }

private:
    std::string reason_;
    std::error_code code_;
};

// Largest file the program reads whole unless a caller says otherwise: every file it reads is
// small, and a huge one must not take all memory.
inline constexpr std::uintmax_t MAX_READ_BYTES = 64u * 1024u * 1024u;

// The whole content of `file`. Throws ReadError ("Cannot read <file>: <reason>.") when it is
// missing, not a regular file, cannot be opened, fails part-way or holds more than `max_bytes`.
std::string read_file(const std::filesystem::path& file, std::uintmax_t max_bytes = MAX_READ_BYTES);

}  // namespace helpers::atomic_file
