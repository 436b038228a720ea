// Entry point of the client.
#include "ovu/main_script.h"

int main(int argc, char** argv) { return ovu::run_main(argc, argv); }
