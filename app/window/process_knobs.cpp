#include "app/window/process_knobs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <thread>

namespace app {

void LimitSoftwareRendererThreads() {
    // The full frame asked for on a software renderer (screenshots) shades four times the pixels
    // with multisampling: there a few threads hold its frame rate.
    const char* quality = std::getenv("PUMPWORKS_QUALITY");
    const bool full = quality && std::strcmp(quality, "full") == 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    ::setenv("LP_NUM_THREADS", full ? std::to_string(std::min(4u, cores)).c_str() : "0", 0);
}

void KeepFreedHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

}  // namespace app
