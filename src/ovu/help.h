#pragma once
// The "Help" item: the user manual, from the documentation server when it offers it, else the
// local copy in the program folder.
#include <chrono>
#include <filesystem>
#include <string>

namespace ovu::help {

// Where the manual is looked for; tests point it at their own server and folder.
struct Source {
    std::string remote;           // address of the remote manual
    std::filesystem::path local;  // path of the local manual
    std::chrono::milliseconds timeout{3000};
};
// The program's own: DOCUMENTATION_REMOTE and DOCUMENTATION().
Source default_source();
// The source in force; empty fields take the defaults when the command runs.
Source& source();

}  // namespace ovu::help

namespace ovu {

// Opens the manual: the remote one in the browser when a HEAD request to it (redirects not
// followed) gets a status below 400; otherwise, after a WARNING, the local copy with its
// default program. A missing local copy is shown in a box, then logged at ERROR.
void open_help();

}  // namespace ovu
