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

}  // namespace

void replace_file(const fs::path& file, std::string_view content) {
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
    if (ec) target = file;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) fail(file, "it exists but is not a file");
    if (exists && ::access(target.c_str(), W_OK) != 0) fail(file, errno_text());

    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = folder / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                        "_" + std::to_string(counter++));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail(file, errno_text());

    auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(file, why);
    };
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) abandon(errno_text());
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) abandon(errno_text());
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) abandon(errno_text());
    if (::close(fd) != 0) {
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
