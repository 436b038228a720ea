#pragma once
// Starting another program on its own. A start through the toolkit forks and reports success
// before exec is even tried, so a program that cannot run (no execute permission, a folder
// mounted noexec, a missing file) would count as started; this start reports exec's failure.
#include <sys/types.h>

#include <string>
#include <system_error>
#include <vector>

namespace helpers::spawn {

// The program could not be started; code() holds the reason (exec's errno).
class SpawnError : public std::system_error {
  public:
    using std::system_error::system_error;
};

// Starts the program `argv[0]` (a path, not looked up in PATH) with the arguments `argv`,
// without a shell, with this process's working folder and environment, as the leader of a
// process group of its own, with the default signal handling and no signal blocked, and with no
// open file beyond standard input, output and error. Returns its process id once exec has
// succeeded, without waiting for the program: it goes on when this process ends (the caller
// that ends at once needs nothing more; one that lives on reaps it). A file that is not a
// program (a text without an interpreter line) is an error, never handed to /bin/sh. Throws
// SpawnError naming the program and the reason.
pid_t spawn_detached(const std::vector<std::string>& argv);

}  // namespace helpers::spawn
