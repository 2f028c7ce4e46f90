// Reading or rewriting an existing stored key allocates nothing: the game does it every frame and
// every physics step. Counted by replacing the global operator new for this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/host/settings.h"
#include "support/counting_allocator.h"
#include "support/settings_fixture.h"

namespace {

namespace S = pw::Settings;

class SettingsAllocationTest : public pwtest::SettingsTest {};

TEST_F(SettingsAllocationTest, ReadingAndRewritingExistingKeysAllocatesNothing) {
    const std::string folder = MakeFolder();
    ASSERT_TRUE(S::Open(folder));
    S::SetInt("Total_Money", 300);
    S::SetFloat("UPG_SPEED", 0.2f);
    S::SetInt("IS_GAMEPAUSED", 0);
    ASSERT_TRUE(S::Save());

    const long before = pwtest::Allocations();
    int32_t sum = 0;
    float fsum = 0;
    for (int i = 0; i < 1000; ++i) {
        sum += S::GetInt("Total_Money");
        fsum += S::GetFloat("UPG_SPEED");
        sum += S::GetInt("IS_GAMEPAUSED", 1);
        sum += S::HasKey("Total_Money") ? 1 : 0;
        S::SetInt("IS_GAMEPAUSED", i & 1);  // a change, marked unsaved the first time
        S::SetFloat("UPG_SPEED", 0.2f);     // no change
    }
    const long after = pwtest::Allocations();
    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(sum, 1000 * 301 + 499);  // each round reads the pause flag the round before wrote
    EXPECT_GT(fsum, 0.0f);
}

}  // namespace
