#pragma once
// Every file the program rewrites goes through here: the new content is written to a temporary
// file in the same folder, synced and renamed over the old one, so a crash or a full disk never
// leaves a half-written file behind.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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
// writable.
void replace_file(const std::filesystem::path& file, std::string_view content);

}  // namespace helpers::atomic_file
