// The pumpworks command line.
#pragma once

#include <ostream>

namespace app {
int Main(int argc, char** argv, std::ostream& out, std::ostream& err);
}
