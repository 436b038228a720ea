#pragma once
// Paths the build supplies to the tests, and a temporary folder that cleans up after itself.
#include <filesystem>
#include <string>

namespace ovu_test {

std::filesystem::path data_dir();             // tests/data of the source tree
std::filesystem::path shared_testdata_dir();  // conformance suites shipped beside the repository
std::filesystem::path build_dir();            // the build folder (program folder of the build)
std::filesystem::path source_dir();

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Makes `dir` the working folder for the lifetime of the object.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::filesystem::path& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    std::filesystem::path old_;
};

// A small tmpfs mounted "noexec" on the folder `dir` (made for it) for the lifetime of the
// object: nothing on it can be executed, whoever owns it. mounted() is false where this test
// may not mount a file system; the caller then skips.
class NoexecMount {
  public:
    explicit NoexecMount(const std::filesystem::path& dir);
    ~NoexecMount();
    NoexecMount(const NoexecMount&) = delete;
    NoexecMount& operator=(const NoexecMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

}  // namespace ovu_test
