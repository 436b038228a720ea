/*
 * Reads whole files up to a byte limit and replaces files by way of a temporary sibling, with
 * failures thrown as ReadError or WriteError. Replacing keeps a fixed order: resolve a link, check
 * the target, create the sibling, set its mode, write, sync, close, rename. The target's content
 * is untouched until the rename.
 */
#include "helpers/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace helpers::atomic_file {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& file, const std::string& why) {
    throw WriteError("Cannot write " + file.string() + ": " + why + ".", why);
}

std::string errno_text() { return std::strerror(errno); }

[[noreturn]] void fail_read(const fs::path& file, const std::string& why, std::error_code code) {
    throw ReadError("Cannot read " + file.string() + ": " + why + ".", why, code);
}

[[noreturn]] void fail_read(const fs::path& file, int error) {
    fail_read(file, std::strerror(error), std::error_code(error, std::generic_category()));
}

// Closes the descriptor on return and on throw alike. A copy would close it twice, so it stays a
// local guard.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

std::string read_file(const fs::path& file, std::uintmax_t max_bytes) {
    // Non-blocking, so that a named pipe in the file's place is refused instead of waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail_read(file, errno);
    const Descriptor guard{fd};
    struct stat info {};
    // Asks the open descriptor, not the path, so the checks apply to the very file that is read
    // below.
    if (::fstat(fd, &info) != 0) fail_read(file, errno);
    // A folder opens and reads as nothing; it must not pass for an empty file.
    if (S_ISDIR(info.st_mode)) fail_read(file, EISDIR);
    if (!S_ISREG(info.st_mode)) {
        fail_read(file, "it is not a regular file",
                  std::make_error_code(std::errc::invalid_argument));
    }
    const auto too_large = [&] {
        fail_read(file, "it is larger than " + std::to_string(max_bytes) + " bytes",
                  std::make_error_code(std::errc::file_too_large));
    };
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) too_large();

    // The size is only a hint: some files report none, and a file can grow while it is read.
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_read(file, errno);
        if (n == 0) break;
        // Tested before appending, so the content never exceeds the limit: with a limit of 100 and
        // 60 bytes held, 40 more pass and 41 are refused.
        if (content.size() + static_cast<std::size_t>(n) > max_bytes) too_large();
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

void replace_file(const fs::path& file, std::string_view content, std::optional<unsigned> mode) {
    std::error_code ec;
    fs::path target = file;
    // A rename onto a link would replace the link itself, so the file behind it becomes the
    // target.
    if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
    if (ec) target = file;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) fail(file, "it exists but is not a file");
    // Renaming needs write permission on the folder only; without this check a read-only file
    // would be replaced.
    if (exists && ::access(target.c_str(), W_OK) != 0) fail(file, errno_text());

    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = folder / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                        "_" + std::to_string(counter++));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode.value_or(0666));
        // A taken name leads to the next counter value; another error would only repeat, so it
        // ends the search.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail(file, errno_text());

    auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(file, why);
    };
    // The umask trims the mode given to open, so fchmod sets the exact bits. A new file without a
    // mode keeps the trimmed ones: 0666 under umask 022 gives 0644.
    if (mode) {
        if (::fchmod(fd, *mode) != 0) abandon(errno_text());
    } else if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
        abandon(errno_text());
    }
    std::size_t done = 0;
    while (done < content.size()) {
        // A write may take only part of the data; the loop continues from there.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) abandon(errno_text());
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) abandon(errno_text());
    if (::close(fd) != 0) {
        // The descriptor is gone after close, so abandon, which closes it, cannot be used. The
        // reason is saved before unlink can change errno.
        const std::string why = errno_text();
        ::unlink(tmp.c_str());
        fail(file, why);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const std::string why = errno_text();
        ::unlink(tmp.c_str());
        fail(file, why);
    }
}

}  // namespace helpers::atomic_file
