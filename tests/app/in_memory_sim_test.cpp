// A sim given no save folder keeps its store in memory: it makes no folder on disk, neither a
// temporary one nor the player's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim_fixture.h"

namespace {

namespace fs = std::filesystem;

class InMemorySimTest : public pwtest::SimTest {
protected:
    void SetVariable(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        restore_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    void TearDown() override {
        for (auto& [name, value] : restore_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
        SimTest::TearDown();
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> restore_;
};

TEST_F(InMemorySimTest, ASimWithoutASaveFolderWritesNothingToDisk) {
    const std::string tmp = Folder(), own = Folder();
    SetVariable("TMPDIR", tmp);
    SetVariable("PUMPWORKS_SAVE_DIR", own);
    const std::string out = Sim("press", 0.5, 3);
    EXPECT_NE(out.find("summary: "), std::string::npos) << out;
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_TRUE(fs::is_empty(own));
}

}  // namespace
