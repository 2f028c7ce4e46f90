/*
 * Hands the arguments and standard streams to app::Main, whose result becomes the exit status.
 */
#include <iostream>

#include "app/command_line.h"

int main(int argc, char** argv) {
    return app::Main(argc, argv, std::cout, std::cerr);
}
