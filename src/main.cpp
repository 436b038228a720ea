// Entry point of the client. Start-up grows with the application object and the main window.
#include <iostream>

#include "vorpel_helpers/log.h"

int main() {
    vorpel_helpers::log::get_logger().warning("The main window is not built yet.");
    std::cout << "ZeLVO-OV\n";
    return 0;
}
