// Which frame a renderer gets: the full one on a GPU, the light one where the CPU rasterises, and
// what PUMPWORKS_QUALITY and PUMPWORKS_MSAA change.
#include <gtest/gtest.h>

#include <string>

#include "render/world_renderer.h"

namespace {

// Each row gives the driver's renderer name, the two overrides (nullptr when unset), the driver's
// sample limit and the expected result. Without overrides a software renderer gets the light frame
// with 0 samples and the others the full frame with 4, capped by the limit: 4 against 2 gives 2.
// The quality override picks the frame whatever the name says, and a sample count in the other
// override replaces the frame's default. Empty strings count as unset.
TEST(RenderQuality, SoftwareRenderersGetTheLightFrameAndTheOverridesHold) {
    struct Case {
        const char *renderer, *quality, *msaa;
        int maxSamples;
        bool light;
        int samples;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, nullptr, 8, true, 0},
        {"softpipe", nullptr, nullptr, 8, true, 0},
        {"Google SwiftShader", nullptr, nullptr, 4, true, 0},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, nullptr, 16, false, 4},
        {"AMD Radeon RX 580", nullptr, nullptr, 2, false, 2},  // no more than the driver offers
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, "4", 8, true, 4},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", nullptr, "0", 16, false, 0},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", nullptr, "1", 16, false, 0},  // one sample is none
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", "light", nullptr, 16, true, 0},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "full", nullptr, 8, false, 4},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "full", "8", 8, false, 8},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "", "", 8, true, 0},
    };
    for (const Case& c : cases) {
        // Null is swapped for a dash, as a std::string cannot be made from a null pointer.
        SCOPED_TRACE(std::string(c.renderer) + " quality=" + (c.quality ? c.quality : "-") +
                     " msaa=" + (c.msaa ? c.msaa : "-"));
        const render::RenderQuality q = render::QualityFor(c.renderer, c.quality, c.msaa, c.maxSamples);
        EXPECT_EQ(q.light, c.light);
        EXPECT_EQ(q.samples, c.samples);
        // The light frame redraws its shadow map every second frame, at half the side.
        EXPECT_EQ(q.shadowEvery, c.light ? 2 : 1);
        EXPECT_EQ(q.shadowSize, c.light ? 512 : 1024);
        EXPECT_EQ(q.coarseMeshes, c.light);
        EXPECT_EQ(q.cullUnseen, c.light);
        EXPECT_FLOAT_EQ(q.worldScale, c.light ? 0.5f : 1.0f);
    }
}

}  // namespace
