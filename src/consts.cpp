#include "consts.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace consts {

namespace {

// The current user's home folder: HOME when it is set, else the user database.
std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME")) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path DEF_ZELVO_ROOT() { return home_folder() / "zelvo"; }

}  // namespace consts
