#include "helpers/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

namespace helpers::spawn {

namespace {

// Owns a posix_spawn attribute or file-action object.
template <class T, int (*Destroy)(T*)>
class SpawnObject {
  public:
    explicit SpawnObject(int (*init)(T*)) {
        if (const int err = init(&value_); err != 0)
            throw SpawnError(err, std::generic_category(), "A program cannot be started");
    }
    ~SpawnObject() { Destroy(&value_); }
    SpawnObject(const SpawnObject&) = delete;
    SpawnObject& operator=(const SpawnObject&) = delete;
    T* get() { return &value_; }

  private:
    T value_{};
};

void check(int err, const std::string& program) {
    if (err != 0) {
        throw SpawnError(err, std::generic_category(),
                         "The program " + program + " cannot be started");
    }
}

}  // namespace

pid_t spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) {
        throw SpawnError(EINVAL, std::generic_category(), "No program was named to be started");
    }
    const std::string& program = argv.front();
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnObject<posix_spawnattr_t, posix_spawnattr_destroy> attr(posix_spawnattr_init);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Its own process group, as a detached start makes it; signals as a fresh program has
    // them (this process ignores SIGPIPE, and an ignored signal would stay ignored after exec).
    check(posix_spawnattr_setflags(
              attr.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
          program);
    check(posix_spawnattr_setpgroup(attr.get(), 0), program);
    check(posix_spawnattr_setsigmask(attr.get(), &none), program);
    check(posix_spawnattr_setsigdefault(attr.get(), &all), program);

    // Sockets and files this process holds open are not the program's to keep.
    SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_destroy> actions(
        posix_spawn_file_actions_init);
    check(posix_spawn_file_actions_addclosefrom_np(actions.get(), 3), program);

    // posix_spawn (not posix_spawnp) neither searches PATH nor retries a non-program with
    // /bin/sh, and it returns exec's errno when exec fails.
    pid_t pid = -1;
    check(::posix_spawn(&pid, program.c_str(), actions.get(), attr.get(), args.data(), environ),
          program);
    return pid;
}

}  // namespace helpers::spawn
