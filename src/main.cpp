// Entry point of the client. Start-up grows with the application object and the main window.
#include <iostream>

#include "helpers/consts.h"
#include "vorpel_helpers/log.h"

int main() {
    // The program folder, version and resource paths are decided before anything else.
    helpers::consts::init();
    vorpel_helpers::log::get_logger().warning("The main window is not built yet.");
    std::cout << "ZeLVO-OV\n";
    return 0;
}
