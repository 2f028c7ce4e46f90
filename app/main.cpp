#include <iostream>

#include "app/command_line.h"

int main(int argc, char** argv) {
#if PUMPWORKS_HAS_WINDOW
    return app::Main(argc, argv, std::cout, std::cerr, app::RunWindow);
#else
    return app::Main(argc, argv, std::cout, std::cerr);
#endif
}
