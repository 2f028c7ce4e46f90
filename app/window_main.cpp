// pumpworks-window: the same command line as pumpworks, with `play` opening the window.
// pumpworks runs it for `play` (see main.cpp); only this executable links the window's libraries.
#include <iostream>

#include "app/command_line.h"

int main(int argc, char** argv) {
    return app::Main(argc, argv, std::cout, std::cerr, app::RunWindow);
}
