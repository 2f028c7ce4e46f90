// A clean runtime and store, and a fresh folder for a store on disk that goes when the test ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/settings.h"
#include "support/runtime_fixture.h"

namespace pwtest {

// A whole file's bytes (empty when it cannot be read), and a file replaced by these bytes.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

class SettingsTest : public RuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new empty folder under the system's temporary folder.
    std::string MakeFolder();
    // Close and open the same folder, as a restart of the game would.
    bool Restart(const std::string& folder);
    // Real time for the autosave comes from `clockMs` from now on.
    void UseFakeClock(int64_t startMs);

    int64_t clockMs = 0;

private:
    std::string root_;
    int folders_ = 0;
};

}  // namespace pwtest
