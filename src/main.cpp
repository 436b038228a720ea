// Entry point of the client.
#include <csignal>

#include "ovu/main_script.h"

int main(int argc, char** argv) {
    // A closed console pipe or a peer that hung up must give a write error, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    return ovu::run_main(argc, argv);
}
