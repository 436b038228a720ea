/*
 * Gives tests the folders fixed at build time, file helpers, and guards whose destructors undo
 * what their constructors set up. TempDir and ScopedCwd throw when setup fails; their destructors
 * collect errors in an error_code instead, as an exception leaving a destructor ends the program.
 */
#include "support/test_paths.h"

#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace ovu_test {

std::filesystem::path data_dir() { return OVU_TEST_DATA_DIR; }
std::filesystem::path shared_testdata_dir() { return OVU_SHARED_TESTDATA_DIR; }
std::filesystem::path build_dir() { return OVU_BUILD_DIR; }
std::filesystem::path source_dir() { return OVU_SOURCE_DIR; }

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovu-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer with
    // a closing null.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
        throw std::runtime_error("Cannot create a temporary folder.");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken the owner's rights off this folder; without them its entries could not
    // be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

// The old folder is read before the body changes it. The working folder belongs to the whole
// process, so nested guards must end in reverse order.
ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

NoexecMount::NoexecMount(const std::filesystem::path& dir) : path_(dir) {
    std::filesystem::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV,
                       "size=16m,mode=0700") == 0;
}

NoexecMount::~NoexecMount() {
    // Detached, so a file still open on it cannot keep the mount (and the test's folder) alive.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + path.string());
    out << content;
}

}  // namespace ovu_test
