// Settings of the whole process that the window makes at its start, for the GL driver and the heap.
#pragma once

namespace app {

// Call before the window (and so the GL driver) opens. Mesa's software renderer starts a
// rasteriser thread per core; with the light frame every hand-off between them costs more CPU
// than the threads save (measured at 60 frames a second, workshop: 4 threads 0.94 cores, none
// 0.67; one thread draws the light frame in about 10 ms). Sets LP_NUM_THREADS=0 (Mesa draws on
// the calling thread), or at most 4 when PUMPWORKS_QUALITY=full asks for the full frame, unless
// the player set it; GPU drivers never read it.
void LimitSoftwareRendererThreads();

// For the light frame: keeps the heap that Mesa's software renderer frees each frame (megabytes
// of vertex and bin data) instead of handing it back to the system, which would zero it anew for
// the next frame. A glibc setting for the whole process; elsewhere nothing.
void KeepFreedHeap();

}  // namespace app
